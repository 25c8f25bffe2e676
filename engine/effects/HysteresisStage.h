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
    double derivative (double m, double h, double hd) noexcept;
    void updateConstants() noexcept;
    static void setTarget (juce::SmoothedValue<double>& sm, double target) noexcept;

    juce::SmoothedValue<double> driveSm, satSm, widthSm, makeupSm;

    double fs = 48000.0, t = 1.0 / 48000.0, tAlpha = 1.0 / 91200.0, hdScale = 91200.0;
    double ms = 1.0, a = 0.25, invA = 4.0, k = 0.47875, c = 0.17, nc = 0.83;
    static constexpr double alpha = 0.0016;
    double msOa = 4.0, msOaAlpha = 0.0064, msOaC = 0.68, msOaCAlpha = 0.001088, msOa2CAlpha = 0.004352, msOa2CAlpha2 = 6.9632e-6;
    double mPrev = 0.0, hPrev = 0.0, hdPrev = 0.0;

    // Cached by derivative() for the solver (invQ, invQ2 and cothQ only when not nearZero).
    double q = 0.0, invQ = 0.0, invQ2 = 0.0, cothQ = 0.0, invF1 = 1.0, invF3 = 1.0, mDiff = 0.0, delta = 1.0, deltaM = 0.0, lPrime = 0.0, f1Denominator = 1.0, f3 = 1.0;
    bool nearZero = true;

    TapeHighPass highPass;
};
