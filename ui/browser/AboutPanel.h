#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The about page (page 3): shows only the program's build date.

    Message thread only.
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
