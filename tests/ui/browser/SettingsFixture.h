#pragma once

#include "support/GuiFixture.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

/** The GUI fixture for the settings pages: the real processor and editor, and the
    "GlobalSettings" tree as it was before the test, put back (and applied to the
    engine) when the test ends, so later tests see the usual settings. */
class SettingsFixture : public rumblix::test::GuiFixture
{
protected:
    SettingsFixture() : saved (processor().getSettingsManager().state.createCopy()) {}

    void TearDown() override
    {
        if (!restored)
        {
            restored = true;
            auto& manager = processor().getSettingsManager();
            manager.state.copyPropertiesFrom (saved, nullptr);
            manager.applySettings();
        }
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed (float zoom = 1.0f)
    {
        return dynamic_cast<RumblixAudioProcessorEditor&> (editor (zoom));
    }
    juce::ValueTree settings() { return processor().getSettingsManager().state; }

private:
    juce::ValueTree saved;
    bool restored = false;
};
