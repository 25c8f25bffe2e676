#include "AudioBuffer.h"

namespace orv
{
AudioBuffer::AudioBuffer() : AudioBuffer (1, portLength)
{
}

AudioBuffer::AudioBuffer (const juce::String&, const juce::String& typeText) : AudioBuffer (1, portLength)
{
    type = typeText;
}

AudioBuffer::AudioBuffer (int numChannels, int numSamples) : juce::AudioBuffer<float> (numChannels, numSamples)
{
    // A fresh JUCE buffer holds uninitialised memory and is not marked clear, so this
    // zeroes it and marks it clear.
    clear();
}
} // namespace orv
