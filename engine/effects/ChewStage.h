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
    /** Two stages over their own n samples in one loop, so their recursions overlap;
        the result is exactly that of two process calls. */
    static void processPair (ChewStage& first, float* firstSamples, ChewStage& second, float* secondSamples, int numSamples) noexcept;

    /** The cutoff in force now, Hz. */
    float getCutoff() const noexcept { return cutoff.current; }

    static constexpr float highestCutoffHz = 22000.0f;

private:
    void updateCoefficients() noexcept;
    void setTarget() noexcept;
    /** One sample through the filter (gliding the cutoff first). */
    float processSample (float x) noexcept
    {
        if (cutoff.isGliding())
        {
            cutoff.next();
            updateCoefficients();
        }
        const float y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    ExponentialGlide cutoff { 20000.0f, 20000.0f, 1.0f, 0, 200 };
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, state = 0.0f;
    float sampleRate = 48000.0f;
};
