#include "SampleEditorOverlay.h"

SampleEditorOverlay::SampleEditorOverlay (RumblixAudioProcessorEditor&, juce::String /*startId*/, juce::String /*endId*/, juce::String /*attackId*/, juce::String /*decayId*/, juce::String /*loopOnId*/, juce::String /*loopStartId*/, juce::String /*loopEndId*/, juce::String /*crossFadeId*/, juce::String /*reverseId*/, WaveformView* /*view*/)
{
}

SampleEditorOverlay::~SampleEditorOverlay() = default;
