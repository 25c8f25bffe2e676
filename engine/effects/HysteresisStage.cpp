#include "HysteresisStage.h"

#include "SmoothedTarget.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
/** exp (y) for |y| <= smallExpLimit, to double rounding (its series to the sixth power,
    paired so the chain stays short). */
constexpr double smallExpLimit = 0.01;

forcedinline double expOfSmall (double y) noexcept
{
    const double y2 = y * y;
    const double low = (1.0 + y) + y2 * (0.5 + y * (1.0 / 6.0));
    const double high = (1.0 / 24.0 + y * (1.0 / 120.0)) + y2 * (1.0 / 720.0);
    return low + (y2 * y2) * high;
}

/** 2^(j / 32), j = 0..31. */
constexpr double twoToTheJth32[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0
};

// exp (-2 x) for 0 <= x: -2 x is split as (32 n + j) ln 2 / 32 + r with
// |r| <= ln 2 / 64, giving 2^n 2^(j / 32) exp (r). Inline, without a call, so the
// solver's registers survive it.
forcedinline double expOfMinusTwiceInline (double x) noexcept
{
    const double y = x <= 350.0 ? -2.0 * x : -700.0;    // (a NaN gives exp (-700) too)
    constexpr double thirtyTwoOverLn2 = 0x1.71547652b82fep+5;
    constexpr double ln2Over32High = 0x1.62e42fee00000p-6, ln2Over32Low = 0x1.a39ef35793c76p-38;
    constexpr double roundingShift = 0x1.8p52;    // adding it rounds to an integer
    const double k = (y * thirtyTwoOverLn2 + roundingShift) - roundingShift;
    const double r = (y - k * ln2Over32High) - k * ln2Over32Low;
    const auto ki = static_cast<int64_t> (k);
    const auto scaleBits = static_cast<uint64_t> ((ki >> 5) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return (twoToTheJth32[ki & 31] * scale) * expOfSmall (r);
}
} // namespace

double HysteresisStage::expOfMinusTwice (double x) noexcept
{
    return expOfMinusTwiceInline (x);
}

HysteresisStage::HysteresisStage() noexcept
{
    for (auto* sm : { &driveSm, &satSm, &widthSm, &makeupSm })
    {
        sm->reset (0);
        sm->setCurrentAndTargetValue (0.0);
    }
}

void HysteresisStage::updateConstants() noexcept
{
    const auto d = static_cast<double> (static_cast<float> (driveSm.getCurrentValue()));
    const auto s = static_cast<double> (static_cast<float> (satSm.getCurrentValue()));
    const auto w = static_cast<double> (static_cast<float> (widthSm.getCurrentValue()));

    ms = 0.5 + 1.5 * (1.0 - s);
    a = ms / (0.01 + 6.0 * d);
    invA = 1.0 / a;
    c = std::sqrt (1.0 - w) - 0.01;
    k = 0.47875;
    nc = 1.0 - c;
    msOa = ms / a;
    msOaAlpha = msOa * alpha;
    msOaC = c * msOa;
    msOaCAlpha = msOaC * alpha;
    msOa2CAlpha = msOaCAlpha / a;
    msOa2CAlpha2 = msOa2CAlpha * alpha;
    twoAlphaInvA = 2.0 * alpha * invA;
    alphaMs = alpha * ms;
    slopePrevStale = true;
}

void HysteresisStage::prepare (double sampleRate) noexcept
{
    fs = sampleRate;
    t = 1.0 / fs;
    tAlpha = t / 1.9;
    hdScale = 1.9 / t;

    const int steps = static_cast<int> (std::floor (0.01 * fs));
    for (auto* sm : { &driveSm, &satSm, &widthSm, &makeupSm })
    {
        sm->reset (steps);
        sm->setCurrentAndTargetValue (sm->getTargetValue());
    }
    updateConstants();
    mPrev = hPrev = hdPrev = slopePrev = 0.0;
    slopePrevStale = true;
    highPass.design (35.0f, fs);
}

forcedinline HysteresisStage::Langevin HysteresisStage::langevin (double q, double e) noexcept
{
    const double absQ = std::abs (q);
    if (absQ < nearZero)
        return { 1.0, q / 3.0, 1.0 / 3.0, -q * 0.13333333333333333 };

    const double q2 = q * q;
    if (absQ < expRegion)
    {
        // coth (q) = 1 / q + q s (q^2) (Taylor; (1 + e) / (1 - e) would lose digits to
        // cancellation here), with u = q.
        const double r = -1.0 / 45.0 + q2 * (2.0 / 945.0 + q2 * (-1.0 / 4725.0 + q2 * (2.0 / 93555.0
                       + q2 * (-1382.0 / 638512875.0 + q2 * (4.0 / 18243225.0 + q2 * (-3617.0 / 162820783125.0
                       + q2 * (87734.0 / 38979295480125.0)))))));
        const double series = 1.0 / 3.0 + q2 * r;
        const double qCoth = 1.0 + q2 * series;
        const double threeSeriesMinusOne = 3.0 * q2 * r;
        return { q, q2 * series, q2 * (1.0 - 2.0 * series - q2 * series * series),
                 2.0 * q2 * (threeSeriesMinusOne * qCoth + q2 * q2 * series * series * series) };
    }

    // coth (q) = sgn (q) (1 + e) / (1 - e), 1 / q = (1 - e) / u with u = q (1 - e), so
    // u coth = |q| (1 + e); the difference (u coth)^2 - u^2 that L' and L'' need is
    // 4 q^2 e, formed directly rather than by cancellation.
    const double oneMinusE = 1.0 - e;
    const double qCoth = absQ * (1.0 + e);
    const double fourQ2E = 4.0 * q2 * e;
    return { q * oneMinusE, qCoth - oneMinusE, oneMinusE * oneMinusE - fourQ2E,
             2.0 * (qCoth * fourQ2E - oneMinusE * oneMinusE * oneMinusE) };
}

forcedinline HysteresisStage::Rate HysteresisStage::rate (const Langevin& lt, const Lane& lane) const noexcept
{
    // dM/dt = hd (f1 + f2) / f3 with f1 = nc deltaM mDiff / d1, kept as the fraction
    // numerator / (d1 d3); every term below is the plain one times a power of u, and
    // the numerator carries the trapezoidal rule's tAlpha. Grouped for a short chain.
    Rate r;
    const double mDiff = ms * lt.l - lane.m * lt.u;
    const double signedDiff = mDiff * lt.u;    // the sign of the plain mDiff
    const double signDiff = signedDiff > 0.0 ? 1.0 : (signedDiff < 0.0 ? -1.0 : 0.0);
    r.deltaM = signDiff == lane.delta ? 1.0 : 0.0;
    r.d1 = (lane.ncDeltaK + alpha * lane.m) * lt.u - alphaMs * lt.l;    // nc delta k u - alpha mDiff
    r.d3 = lt.u * lt.u - msOaCAlpha * lt.lPrime;
    r.product = r.d1 * r.d3;
    r.numerator = (lane.hdNcT * r.deltaM * (lt.u * lt.u)) * mDiff + (lane.hdMsOaCT * lt.lPrime) * r.d1;
    return r;
}

double HysteresisStage::rateAtState() const noexcept
{
    Lane lane;
    setField (lane, hPrev, hdPrev);
    lane.m = mPrev;
    lane.q = (hPrev + alpha * mPrev) * invA;
    const double absQ = std::abs (lane.q);
    lane.e = absQ >= expRegion ? expOfMinusTwiceInline (absQ) : 0.0;
    const Rate r = rate (langevin (lane.q, lane.e), lane);
    return r.numerator / r.product;
}

forcedinline void HysteresisStage::setField (Lane& lane, double h, double hd) const noexcept
{
    lane.h = h;
    lane.hd = hd;
    lane.delta = hd >= 0.0 ? 1.0 : -1.0;
    lane.ncDeltaK = nc * lane.delta * k;
    lane.hdNcT = tAlpha * hd * nc;
    lane.hdMsOaCT = tAlpha * hd * msOaC;
    lane.jacobianP = tAlpha * hd * msOa2CAlpha;
    lane.jacobianU = tAlpha * hd * nc * lane.ncDeltaK;
}

forcedinline void HysteresisStage::beginSolve (Lane& lane, double h) noexcept
{
    if (slopePrevStale)
    {
        slopePrev = rateAtState();
        slopePrevStale = false;
    }
    setField (lane, h, hdScale * (h - hPrev) - 0.9 * hdPrev);
    lane.m = mPrev;
    lane.q = (h + alpha * mPrev) * invA;
    const double absQ = std::abs (lane.q);
    lane.e = absQ >= expRegion ? expOfMinusTwiceInline (absQ) : 0.0;
}

forcedinline bool HysteresisStage::newtonStep (Lane& lane) const noexcept
{
    const Langevin lt = langevin (lane.q, lane.e);
    const Rate r = rate (lt, lane);

    // The Newton step residual / (1 - tAlpha dg/dM), with g = G / P and dg/dM = X / P^2,
    // multiplied out to (S P - tAlpha G) P / (P^2 - tAlpha X); with G, P scaled by u^3
    // and X by u^7 that is (S P - tAlpha G) P u / (P^2 u - tAlpha X): one division.
    // (G and X here already carry tAlpha.)
    const double u = lt.u;
    const double p = msOaAlpha * lt.lPrime - u * u;
    const double x = (((lt.lSecond * lane.jacobianP) * r.d1) * r.product + ((lt.lSecond * msOa2CAlpha2) * r.d1) * r.numerator)
                   + (lane.jacobianU * r.deltaM * (u * u * u)) * (p * r.d3);
    const double productU = r.product * u;
    const double numerator = (((lane.m - mPrev) - slopePrev) * r.product - r.numerator) * productU;
    const double denominator = r.product * productU - x;
    const double step = numerator / denominator;
    // The change of -2 |q| the step makes, over the same division.
    const double y = ((lane.q > 0.0 ? twoAlphaInvA : -twoAlphaInvA) * numerator) / denominator;
    lane.m -= step;

    // Keep e = exp (-2 |q|) for the new q: the small change's series while q stays on
    // one side in the exp region, the whole exp otherwise.
    const double qNew = (lane.h + alpha * lane.m) * invA;
    const double absQNew = std::abs (qNew);
    if (absQNew >= expRegion)
    {
        // Newton's steps shrink fast, so the series is cut as short as each step allows
        // (the later steps' y are far below 1e-8, where exp (y) = 1 + y to double rounding).
        const double absY = std::abs (y);
        if (std::abs (lane.q) >= expRegion && (qNew > 0.0) == (lane.q > 0.0) && absY <= smallExpLimit)
        {
            if (absY <= 0x1p-27)
                lane.e *= 1.0 + y;
            else if (absY <= 2.0e-6)
                lane.e *= (1.0 + y) + y * (0.5 * y);
            else
                lane.e *= expOfSmall (y);
        }
        else
        {
            lane.e = expOfMinusTwiceInline (absQNew);
        }
    }
    lane.q = qNew;
    // (A non-finite step never settles: the solve then runs all its steps, as before.)
    return std::abs (step) <= settledStep * (std::abs (lane.m) + settledFloor);
}

forcedinline double HysteresisStage::endSolve (const Lane& lane) noexcept
{
    // dM/dt at the solution: the next solve's starting slope.
    const Rate r = rate (langevin (lane.q, lane.e), lane);
    slopePrev = r.numerator / r.product;

    double m = lane.m;
    // A diverged solve (not finite, or beyond the model's range either way) restarts from 0.
    if (! std::isfinite (m) || std::abs (m) > upperLimit)
    {
        m = 0.0;
        slopePrevStale = true;
    }

    // Keep the history finite even when the field itself is not.
    mPrev = m;
    hPrev = lane.h;
    hdPrev = lane.hd;
    if (! std::isfinite (lane.h) || ! std::isfinite (lane.hd) || ! std::isfinite (slopePrev))
    {
        hPrev = std::isfinite (lane.h) ? lane.h : 0.0;
        hdPrev = std::isfinite (lane.hd) ? lane.hd : 0.0;
        slopePrevStale = true;
    }
    return m;
}

template <size_t N>
forcedinline void HysteresisStage::magnetiseLanes (HysteresisStage* const* stages, const double* h, double* result) noexcept
{
    // Lane by lane inside every step, so the lanes' long dependency chains interleave
    // (fully unrolled, all in registers: a store and reload per step would lengthen the chain).
    // The lanes step together until every one has settled.
    Lane lanes[N] {};
#pragma GCC unroll 4
    for (size_t l = 0; l < N; ++l)
        stages[l]->beginSolve (lanes[l], h[l]);

#pragma GCC unroll 8
    for (int i = 0; i < iterations; ++i)
    {
        bool settled = true;
#pragma GCC unroll 4
        for (size_t l = 0; l < N; ++l)
            settled &= stages[l]->newtonStep (lanes[l]);
        if (settled)
            break;
    }

#pragma GCC unroll 4
    for (size_t l = 0; l < N; ++l)
        result[l] = stages[l]->endSolve (lanes[l]);
}

template <size_t N>
forcedinline void HysteresisStage::runLanes (HysteresisStage* const* stages, float* const* samples, int numSamples, const bool* moving) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double h[N], m[N];
        for (size_t l = 0; l < N; ++l)
        {
            if (moving[l])
            {
                auto& s = *stages[l];
                s.driveSm.getNextValue();
                s.widthSm.getNextValue();
                s.satSm.getNextValue();
                s.updateConstants();
            }
            const float x = samples[l][i];
            h[l] = static_cast<double> (std::isnan (x) ? 0.0f : juce::jlimit (-inputLimit, inputLimit, x));
        }

        magnetiseLanes<N> (stages, h, m);

        for (size_t l = 0; l < N; ++l)
            samples[l][i] = static_cast<float> (static_cast<float> (m[l]) * stages[l]->makeupSm.getNextValue());
    }
}

double HysteresisStage::magnetise (double h) noexcept
{
    HysteresisStage* const stages[1] = { this };
    double m[1];
    magnetiseLanes<1> (stages, &h, m);
    return m[0];
}

template <size_t N>
void HysteresisStage::processLanes (HysteresisStage* const* stages, float* const* samples, int numSamples) noexcept
{
    bool moving[N];
    for (size_t l = 0; l < N; ++l)
    {
        auto& s = *stages[l];
        const float widthTarget = 1.0f - s.width.get();
        const auto satTarget = static_cast<double> (s.sat.get());
        setTargetIfChanged (s.driveSm, static_cast<double> (s.drive.get()));
        setTargetIfChanged (s.satSm, satTarget);
        setTargetIfChanged (s.widthSm, static_cast<double> (widthTarget));
        const auto makeup = static_cast<float> ((1.0 + static_cast<double> (0.6f) * static_cast<double> (widthTarget)) / (0.5 + 1.5 * (1.0 - satTarget)));
        setTargetIfChanged (s.makeupSm, static_cast<double> (makeup));
        moving[l] = s.driveSm.isSmoothing() || s.widthSm.isSmoothing() || s.satSm.isSmoothing();
    }

    runLanes<N> (stages, samples, numSamples, moving);

    if constexpr (N == 2)
        TapeHighPass::processPair (stages[0]->highPass, samples[0], stages[1]->highPass, samples[1], numSamples);
    else
        for (size_t l = 0; l < N; ++l)
            stages[l]->highPass.process (samples[l], numSamples);
}

void HysteresisStage::process (float* samples, int numSamples) noexcept
{
    HysteresisStage* const stages[1] = { this };
    float* const channels[1] = { samples };
    processLanes<1> (stages, channels, numSamples);
}

void HysteresisStage::processPair (HysteresisStage& first, float* firstSamples, HysteresisStage& second, float* secondSamples,
                                   int numSamples) noexcept
{
    HysteresisStage* const stages[2] = { &first, &second };
    float* const channels[2] = { firstSamples, secondSamples };
    processLanes<2> (stages, channels, numSamples);
}
