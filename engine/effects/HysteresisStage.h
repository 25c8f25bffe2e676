#pragma once

#include "InternalSetting.h"
#include "TapeHighPass.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Magnetic tape saturation: each input sample is the field H of a Jiles-Atherton
    hysteresis model, whose magnetisation M is solved per sample by five
    Newton-Raphson steps of the trapezoidal rule, scaled by a make-up gain and
    passed through a 35 Hz high-pass. Mono, in place, at the rate it is prepared with.

    Settings (0.01 grid): drive (0..1.2, sets the anhysteretic width), sat (0..1.2,
    lowers the saturation level), width (0..1, sets the reversibility). Changes glide
    over 10 ms. prepare where the owner prepares; process on the audio thread, no
    allocation.
*/
class HysteresisStage
{
public:
    HysteresisStage() noexcept;

    void prepare (double sampleRate) noexcept;
    /** Runs the model over n samples of channel 0 in place (input clipped to +-8). */
    void process (float* samples, int numSamples) noexcept;
    /** Runs two independent stages over their own n samples, sample by sample side by
        side so the two solves overlap; the result is exactly that of two process calls. */
    static void processPair (HysteresisStage& first, float* firstSamples, HysteresisStage& second, float* secondSamples,
                             int numSamples) noexcept;

    /** One model step for the field h: returns M (0 for a diverged solve) and keeps
        it as the state. No make-up gain, no high-pass. */
    double magnetise (double h) noexcept;

    /** Make-up gain reached once the settings have settled. */
    double getMakeupGain() const noexcept { return makeupSm.getTargetValue(); }
    /** Saturation magnetisation of the model's present constants. */
    double getSaturation() const noexcept { return ms; }

    InternalSetting drive { 0.0f, 1.2f, 1.0f };
    InternalSetting sat { 0.0f, 1.2f, 1.0f };
    InternalSetting width { 0.0f, 1.0f, 0.8f };

    static constexpr int iterations = 5;
    static constexpr double upperLimit = 20.0;
    static constexpr float inputLimit = 8.0f;

private:
    /** dM/dt at (m, h, hd) as numerator / (d1 d3), with the intermediate terms the
        solver's Jacobian reuses (invQ, invQ2 and cothQ only when not nearZero). */
    struct Slope
    {
        double numerator, d1, d3, q, invQ, invQ2, cothQ, lPrime, mDiff, deltaM;
        bool nearZero;
    };

    Slope slope (double m, double h, double hd) const noexcept;
    /** One model step for each of N stages (fields h), written to m. */
    template <size_t N>
    static void magnetiseLanes (HysteresisStage* const* stages, const double* h, double* m) noexcept;
    template <size_t N>
    static void processLanes (HysteresisStage* const* stages, float* const* samples, int numSamples) noexcept;
    void updateConstants() noexcept;

    juce::SmoothedValue<double> driveSm, satSm, widthSm, makeupSm;

    double fs = 48000.0, t = 1.0 / 48000.0, tAlpha = 1.0 / 91200.0, hdScale = 91200.0;
    double ms = 1.0, a = 0.25, invA = 4.0, k = 0.47875, c = 0.17, nc = 0.83;
    static constexpr double alpha = 0.0016;
    double msOa = 4.0, msOaAlpha = 0.0064, msOaC = 0.68, msOaCAlpha = 0.001088, msOa2CAlpha = 0.004352, msOa2CAlpha2 = 6.9632e-6;
    double mPrev = 0.0, hPrev = 0.0, hdPrev = 0.0;

    TapeHighPass highPass;
};
