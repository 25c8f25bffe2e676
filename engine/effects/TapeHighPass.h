#pragma once

/** A fixed second-order high-pass (Q 0.707) in single precision, transposed direct
    form II, designed with a rational tangent approximation: the DC blocker after
    the tape's hysteresis (35 Hz) and wow and flutter (30 Hz) stages.

    Passes the signal unchanged until designed. design runs where the owner
    prepares; process on the audio thread, in place.
*/
class TapeHighPass
{
public:
    /** Sets the coefficients for a cutoff (Hz) at a rate and clears the state. */
    void design (float cutoffHz, double sampleRate) noexcept;
    void process (float* samples, int numSamples) noexcept;
    /** Two filters over their own n samples in one loop, so their recursions overlap;
        the result is exactly that of two process calls. */
    static void processPair (TapeHighPass& first, float* firstSamples, TapeHighPass& second, float* secondSamples,
                             int numSamples) noexcept;

    /** tan (t) by the [7/6] rational approximation used by the tape stages. */
    static float fastTan (float t) noexcept;

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
