#pragma once

#include "ui/browser/SettingsTabs.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The settings page (page 2 of the main window): the window background with the
    "Settings" / "About" tabs at (40, 56, 1040, 620). The main window listens to its
    action broadcaster; the pages send nothing through it. Message thread only.
*/
class SettingsPanel : public juce::Component, public juce::ActionBroadcaster
{
public:
    explicit SettingsPanel (RumblixAudioProcessorEditor& editor);
    ~SettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SettingsTabs& getTabs() noexcept { return tabs; }

private:
    RumblixAudioProcessorEditor& editor;
    SettingsTabs tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
