#pragma once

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
    float getCutoff() const noexcept { return current; }

    static constexpr float highestCutoffHz = 22000.0f;

private:
    void setTarget (float hz) noexcept;
    void advance() noexcept;
    void updateCoefficients() noexcept;

    float current = 20000.0f, target = 20000.0f, ratio = 1.0f;
    int countdown = 0, steps = 200;
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, state = 0.0f;
    float sampleRate = 48000.0f;
};
