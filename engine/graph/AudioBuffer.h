#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orv
{
/** A float audio buffer that also carries a type text: "generic" for audio,
    "modSource" for outputs offered as modulation sources.

    Port buffers (module outputs and input nodes) are one channel of 128 samples,
    allocated when the module is built and never resized afterwards.
*/
class AudioBuffer : public juce::AudioBuffer<float>
{
public:
    static constexpr int portLength = 128;

    /** One channel of portLength samples, type "generic". */
    AudioBuffer();
    /** One channel of portLength samples with the given type; the port name is not kept. */
    AudioBuffer (const juce::String& portName, const juce::String& typeText);
    /** A block buffer of the given size, type "generic". */
    AudioBuffer (int numChannels, int numSamples);
    virtual ~AudioBuffer() = default;

    juce::String type { "generic" };
};
} // namespace orv
