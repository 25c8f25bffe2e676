#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The sample metadata dialog, laid over the whole main window. The sample GUI makes a
    new one each time it is opened and the main window shows it through its dialog
    stack. For now a plain panel.

    Message thread only.
*/
class EditSampleDialog : public juce::Component
{
public:
    explicit EditSampleDialog (RumblixAudioProcessorEditor& editor);
    ~EditSampleDialog() override;

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSampleDialog)
};
