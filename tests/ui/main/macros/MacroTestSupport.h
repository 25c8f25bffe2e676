#pragma once

#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

#include <vector>

namespace rumblix::test
{
/** A GUI fixture whose tests make macro assignments: the parameters they name are
    taken off both macros again when the test ends. */
struct MacroFixture : public GuiFixture
{
    inline static const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MainWindow& window() { return ed().getMainWindow(); }
    MacroManager& macros() { return processor().getMacroManager(); }

    /** Up to count parameter identifiers a macro may drive, cutoffID left out. */
    std::vector<juce::String> otherParameters (int count)
    {
        std::vector<juce::String> ids;
        for (auto* p : processor().getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (! withID->getParameterID().startsWith ("macro") && withID->getParameterID() != cutoffID
                    && (int) ids.size() < count)
                    ids.push_back (withID->getParameterID());
        touched.insert (touched.end(), ids.begin(), ids.end());
        return ids;
    }

    void TearDown() override
    {
        touched.push_back (cutoffID);
        for (const auto& id : touched)
            for (auto* macro : { "macroA", "macroB" })
                macros().removeParameterFromMacro (id, macro);
        GuiFixture::TearDown();
    }

    std::vector<juce::String> touched;
};
} // namespace rumblix::test
