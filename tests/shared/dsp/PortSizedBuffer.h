#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One cleared channel of 128 samples: the size of a module port, for filter tests. */
struct PortSizedBuffer : juce::AudioBuffer<float>
{
    PortSizedBuffer() : juce::AudioBuffer<float> (1, 128) { clear(); }
};
