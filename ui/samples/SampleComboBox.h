#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The sampler's sample chooser, its popup the sample library menu. For now an empty stand-in with the final constructor, so its owner can be
    laid out around it.

    Message thread only.
*/
class SampleComboBox : public juce::ComboBox
{
public:
    SampleComboBox (RumblixAudioProcessorEditor&, const juce::String& componentName);
    ~SampleComboBox() override;

    /** Brings the menu up to date with the library (nothing yet in the stand-in). */
    void refreshMenu() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleComboBox)
};
