#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The empty sample state with the sample selector. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class LoadSampleDialog : public juce::Component
{
public:
    LoadSampleDialog (RumblixAudioProcessorEditor&);
    ~LoadSampleDialog() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSampleDialog)
};
