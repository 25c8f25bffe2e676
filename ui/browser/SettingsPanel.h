#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The settings page (page 2) with its "Settings" and "About" tabs; it sends action
    strings to the main window. For now a plain page.

    Message thread only.
*/
class SettingsPanel : public juce::Component,
                      public juce::ActionBroadcaster
{
public:
    explicit SettingsPanel (RumblixAudioProcessorEditor& editor);
    ~SettingsPanel() override;

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
