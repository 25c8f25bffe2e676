#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;
class WaveformView;

/** The markers over the waveform: start, end, fades, loop and cross-fade. For now an empty stand-in with the final constructor, so its owner can be
    laid out around it.

    Message thread only.
*/
class SampleEditorOverlay : public juce::Component
{
public:
    SampleEditorOverlay (RumblixAudioProcessorEditor&, juce::String /*startId*/, juce::String /*endId*/, juce::String /*attackId*/, juce::String /*decayId*/, juce::String /*loopOnId*/, juce::String /*loopStartId*/, juce::String /*loopEndId*/, juce::String /*crossFadeId*/, juce::String /*reverseId*/, WaveformView* /*view*/);
    ~SampleEditorOverlay() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditorOverlay)
};
