#pragma once

#include "ExponentialGlide.h"

/** The tape's loss low-pass: a one-pole low-pass whose cutoff glides (exponentially,
    over 20 ms) to min (0.49 x rate, 22000 Hz). Mono, in place.

    prepare where the owner prepares; process on the audio thread, no allocation.
*/
class ChewStage
{
public:
    void prepare (double sampleRate) noexcept;
    void process (float* samples, int numSamples) noexcept;

    /** The cutoff in force now, Hz. */
    float getCutoff() const noexcept { return cutoff.current; }

    static constexpr float highestCutoffHz = 22000.0f;

private:
    void updateCoefficients() noexcept;

    ExponentialGlide cutoff { 20000.0f, 20000.0f, 1.0f, 0, 200 };
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, state = 0.0f;
    float sampleRate = 48000.0f;
};
