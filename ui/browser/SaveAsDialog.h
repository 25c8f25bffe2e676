#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The save-preset dialog, laid over the whole main window; it sends
    "hide saveas dialog" when it closes itself. For now a plain panel.

    Message thread only.
*/
class SaveAsDialog : public juce::Component,
                     public juce::ActionBroadcaster
{
public:
    explicit SaveAsDialog (RumblixAudioProcessorEditor& editor);
    ~SaveAsDialog() override;

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsDialog)
};
