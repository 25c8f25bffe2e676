#pragma once

#include "InternalSetting.h"
#include "TapeHighPass.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Magnetic tape saturation: each input sample is the field H of a Jiles-Atherton
    hysteresis model, whose magnetisation M is solved per sample by up to five
    Newton-Raphson steps of the trapezoidal rule (one division each), scaled by a
    make-up gain and passed through a 35 Hz high-pass. Mono, in place, at the rate
    it is prepared with. The solve stops early once a step has settled M (Newton's
    steps shrink quadratically, so the steps left would change it far below the float
    output's resolution).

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

    /** exp (-2 x) for x >= 0 as the solver computes it: within a few ulp of std::exp;
        beyond 350 (and for a NaN) it gives exp (-700), which no term of the model tells
        from 0. */
    static double expOfMinusTwice (double x) noexcept;

    InternalSetting drive { 0.0f, 1.2f, 1.0f };
    InternalSetting sat { 0.0f, 1.2f, 1.0f };
    InternalSetting width { 0.0f, 1.0f, 0.8f };

    static constexpr int iterations = 5;
    /** A step that moves M by no more than this, relative to |M| + settledFloor, settles
        the solve: the next would move it by about the square of that, some 1e-12 of M,
        far below what the float output can show. */
    static constexpr double settledStep = 1.0e-6, settledFloor = 1.0e-6;
    static constexpr double upperLimit = 20.0;
    static constexpr float inputLimit = 8.0f;

private:
    /** The Langevin function L at q and its first two derivatives, each multiplied by a
        power of one shared denominator u (l = L u, lPrime = L' u^2, lSecond = L'' u^3),
        so the solver needs no division to form them. */
    struct Langevin
    {
        double u, l, lPrime, lSecond;
    };
    /** e = exp (-2 |q|), read only where |q| >= expRegion. */
    static Langevin langevin (double q, double e) noexcept;
    /** One lane's solve in progress: the field, its derivative and direction (with
        the per-sample products of them the solver uses), the present M with its
        q = (h + alpha M) / a and e = exp (-2 |q|). */
    struct Lane
    {
        double h, hd, delta, ncDeltaK, hdNcT, hdMsOaCT, jacobianP, jacobianU, m, q, e;
    };
    /** tAlpha dM/dt as numerator / product (both scaled by u^3), with the terms the
        Newton step reuses. */
    struct Rate
    {
        double numerator, product, d1, d3, deltaM;
    };
    Rate rate (const Langevin& lt, const Lane& lane) const noexcept;
    /** tAlpha dM/dt at the kept state (mPrev, hPrev, hdPrev), computed from scratch. */
    double rateAtState() const noexcept;

    void setField (Lane& lane, double h, double hd) const noexcept;
    void beginSolve (Lane& lane, double h) noexcept;
    /** One Newton-Raphson step of the lane, keeping q and e with the new M; true when
        the step was small enough that the next could no longer change the output. */
    bool newtonStep (Lane& lane) const noexcept;
    /** Keeps the lane's result as the state; returns M. */
    double endSolve (const Lane& lane) noexcept;

    /** One model step for each of N stages (fields h), written to m. */
    template <size_t N>
    static void magnetiseLanes (HysteresisStage* const* stages, const double* h, double* m) noexcept;
    template <size_t N>
    static void processLanes (HysteresisStage* const* stages, float* const* samples, int numSamples) noexcept;
    template <size_t N>
    static void runLanes (HysteresisStage* const* stages, float* const* samples, int numSamples, const bool* moving) noexcept;
    void updateConstants() noexcept;

    juce::SmoothedValue<double> driveSm, satSm, widthSm, makeupSm;

    double fs = 48000.0, t = 1.0 / 48000.0, tAlpha = 1.0 / 91200.0, hdScale = 91200.0;
    double ms = 1.0, a = 0.25, invA = 4.0, k = 0.47875, c = 0.17, nc = 0.83;
    static constexpr double alpha = 0.0016;
    double twoAlphaInvA = 0.0128, alphaMs = 0.0016;
    double msOa = 4.0, msOaAlpha = 0.0064, msOaC = 0.68, msOaCAlpha = 0.001088, msOa2CAlpha = 0.004352, msOa2CAlpha2 = 6.9632e-6;
    double mPrev = 0.0, hPrev = 0.0, hdPrev = 0.0;
    /** tAlpha dM/dt at the kept state, carried from the last solve; recomputed when
        stale (the constants moved, or the state was reset or sanitised). */
    double slopePrev = 0.0;
    bool slopePrevStale = true;

    /** Below this |q| L uses its series (or, below nearZero, its linear term), above it exp. */
    static constexpr double expRegion = 0.25, nearZero = 0.001;

    TapeHighPass highPass;
};
