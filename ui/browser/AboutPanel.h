#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The placeholder page 3 of the main window: shows only the program's build date
    (Book 30, light grey) in a 120 x 20 box a little left of the centre; what does not
    fit is cut off. No button opens it. Message thread only.
*/
class AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (RumblixAudioProcessorEditor& editor);
    ~AboutPanel() override;

    void paint (juce::Graphics& g) override;

    RumblixAudioProcessorEditor& editor;
    /** The compilation date and time as text. */
    juce::String buildDate;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
