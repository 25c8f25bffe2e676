#pragma once

#include <array>

namespace orvdsp
{
/** The band-limited correction tables shared by every MultiOscil.

    Step table: 4608 (value, delta) pairs, 64 sub-steps per sample over 72 samples:
    the residual of a band-limited unit step (minimum-phase, Blackman-windowed sinc
    at 0.45 x the sample rate, centre of mass at sub-step 256) against the ideal
    step that jumps at sub-step 256 (four samples). Ramp table: 4545 residuals of
    the band-limited unit ramp, derived from the step table.

    Both are also kept "phase-major" (one contiguous run of taps per sub-step
    offset) so the correction loops are plain vector multiply-adds.

    Built once, on first use, by get(); the oscillator cores touch it when they
    are constructed (message thread), so the audio thread only ever reads it.
*/
class StepCorrectionTable
{
public:
    static constexpr int subSteps = 64;
    static constexpr int stepLength = 4608;           // 72 samples
    static constexpr int stepTaps = stepLength / subSteps;
    static constexpr int rampLength = 4545;           // 71 samples x 64 + 1
    static constexpr int rampTaps = (rampLength - 1) / subSteps;
    static constexpr int idealJump = 256;             // sub-step where the ideal step jumps
    static constexpr int firstNonZero = 38;           // sub-steps before it are exactly 0

    /** The shared instance; built on the first call. */
    static const StepCorrectionTable& get();

    std::array<float, stepLength> value {};
    std::array<float, stepLength> delta {};
    std::array<float, rampLength> ramp {};

    /** stepValue[e][k] = value[e + 64 k], stepDelta likewise. */
    std::array<std::array<float, stepTaps>, subSteps> stepValue {};
    std::array<std::array<float, stepTaps>, subSteps> stepDelta {};
    /** rampValue[e][k] = ramp[e + 64 k], rampSlope[e][k] = ramp[e + 64 k + 1] - ramp[e + 64 k]. */
    std::array<std::array<float, rampTaps>, subSteps> rampValue {};
    std::array<std::array<float, rampTaps>, subSteps> rampSlope {};

private:
    StepCorrectionTable();
};
} // namespace orvdsp
