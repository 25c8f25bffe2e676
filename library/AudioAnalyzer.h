#pragma once

#include <juce_core/juce_core.h>

namespace orv
{
class Sample;
}

/** Finds the fundamental of a loaded sample by autocorrelation and gives the sample
    its root note and a new uuid.

    Looks at the first power-of-two run of channel 0 (at most 32768 samples, padded
    with zeros to 32768), takes the circular autocorrelation through a real FFT, and
    picks the first autocorrelation peak after the first zero crossing that reaches
    87% of the highest. Writes the descriptor's detected pitch (Hz), MIDI note text
    and uuid, and the sample's root note, root frequency (Hz) and no-pitch flag. When
    no pitch above 25 Hz is found the sample falls back to 16.35 Hz, note 12.

    Keeps no state: any thread but the audio thread (it allocates about 1 MB per
    call); concurrent calls on different samples are independent.
*/
class AudioAnalyzer
{
public:
    AudioAnalyzer() = default;
    virtual ~AudioAnalyzer() = default;

    static constexpr int transformSize = 32768;
    static constexpr double fallbackPitch = 16.35;
    static constexpr int fallbackNote = 12;
    static constexpr float lowestPitch = 25.0f;

    void analyze (orv::Sample& sample) const;

    /** The pitch in Hz found in the first samples of x (rate in Hz), or 0 when none. */
    static float findPitch (const float* x, int numSamples, double sampleRate);

    /** The MIDI note of a frequency (nearest, halves up; 1 for anything not above note 0). */
    static int noteForFrequency (float frequency);

    /** A new random version-4 uuid, lowercase hex in the groups 8-4-4-4-12. */
    static juce::String createUuid();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioAnalyzer)
};
