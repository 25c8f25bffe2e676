#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The loaded sample on a zoomable waveform with markers and root note. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class SampleEditor : public juce::Component
{
public:
    SampleEditor (RumblixAudioProcessorEditor&);
    ~SampleEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};
