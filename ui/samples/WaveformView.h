#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The loaded sample's waveform, zoomable and scrollable, with the play position. For now an empty stand-in with the final constructor, so its owner can be
    laid out around it.

    Message thread only.
*/
class WaveformView : public juce::Component
{
public:
    WaveformView (RumblixAudioProcessorEditor&);
    ~WaveformView() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};
