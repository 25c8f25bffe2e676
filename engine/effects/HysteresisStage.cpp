#include "HysteresisStage.h"

#include "SmoothedTarget.h"

#include <cmath>
#include <limits>

namespace
{
/** coth (q) and 1 / q for |q| >= 0.001. Below 0.25 coth is its Taylor series (where
    (1 + e) / (1 - e) would lose digits to cancellation), above it one exp, and both
    quotients come from one division: as precise as 1 / tanh (q) and several times
    cheaper. */
forcedinline void cothAndInverse (double q, double& coth, double& invQ) noexcept
{
    const double x = std::abs (q);
    if (x < 0.25)
    {
        invQ = 1.0 / q;
        const double q2 = q * q;
        coth = invQ
             + q * (1.0 / 3.0 + q2 * (-1.0 / 45.0 + q2 * (2.0 / 945.0 + q2 * (-1.0 / 4725.0 + q2 * (2.0 / 93555.0
             + q2 * (-1382.0 / 638512875.0 + q2 * (4.0 / 18243225.0 + q2 * (-3617.0 / 162820783125.0
             + q2 * (87734.0 / 38979295480125.0)))))))));
        return;
    }
    const double e = std::exp (-2.0 * x);
    const double oneMinusE = 1.0 - e;
    const double inverse = 1.0 / (q * oneMinusE);    // 1 / (q (1 - e))
    invQ = oneMinusE * inverse;
    const double r = (1.0 + e) * (q * inverse);       // (1 + e) / (1 - e)
    coth = q < 0.0 ? -r : r;
}
} // namespace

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
    mPrev = hPrev = hdPrev = 0.0;
    highPass.design (35.0f, fs);
}

forcedinline HysteresisStage::Slope HysteresisStage::slope (double m, double h, double hd) const noexcept
{
    Slope d;
    d.q = (h + alpha * m) * invA;
    d.nearZero = std::abs (d.q) < 0.001;

    double langevin;
    if (d.nearZero)
    {
        d.invQ = d.invQ2 = d.cothQ = 0.0;
        langevin = d.q / 3.0;
        d.lPrime = 1.0 / 3.0;
    }
    else
    {
        cothAndInverse (d.q, d.cothQ, d.invQ);
        d.invQ2 = d.invQ * d.invQ;
        langevin = d.cothQ - d.invQ;
        d.lPrime = d.invQ2 - d.cothQ * d.cothQ + 1.0;
    }
    d.mDiff = ms * langevin - m;

    const double delta = hd >= 0.0 ? 1.0 : -1.0;
    const double signDiff = d.mDiff > 0.0 ? 1.0 : (d.mDiff < 0.0 ? -1.0 : 0.0);
    d.deltaM = signDiff == delta ? 1.0 : 0.0;

    // dM/dt = hd (f1 + f2) / f3 with f1 = nc deltaM mDiff / d1: kept as the fraction
    // numerator / (d1 d3) so the solver can put its whole step over one division.
    d.d1 = nc * delta * k - alpha * d.mDiff;
    d.d3 = 1.0 - msOaCAlpha * d.lPrime;
    d.numerator = hd * (nc * d.deltaM * d.mDiff + msOaC * d.lPrime * d.d1);
    return d;
}

template <size_t N>
void HysteresisStage::magnetiseLanes (HysteresisStage* const* stages, const double* h, double* result) noexcept
{
    // Lane by lane inside every step, so the lanes' long dependency chains interleave
    // (all in locals: a store and reload per step would lengthen the chain).
    double hd[N], gPrev[N], m[N];
    for (size_t l = 0; l < N; ++l)
    {
        const auto& s = *stages[l];
        hd[l] = s.hdScale * (h[l] - s.hPrev) - 0.9 * s.hdPrev;
        m[l] = s.mPrev;
        const Slope d = s.slope (s.mPrev, s.hPrev, s.hdPrev);
        gPrev[l] = d.numerator / (d.d1 * d.d3);
    }

    for (int i = 0; i < iterations; ++i)
    {
        for (size_t l = 0; l < N; ++l)
        {
            const auto& s = *stages[l];
            const Slope d = s.slope (m[l], h[l], hd[l]);
            const double lSecond = d.nearZero ? -d.q * 0.13333333333333333 : -2.0 * d.invQ2 * d.invQ + 2.0 * d.cothQ * (d.cothQ * d.cothQ - 1.0);
            const double p = s.msOaAlpha * d.lPrime - 1.0;

            // The Newton step residual / (1 - tAlpha dg/dM), with g = G / P (P = d1 d3) and
            // dg/dM = X / P^2, multiplied out to (S P - tAlpha G) P / (P^2 - tAlpha X):
            // one division instead of three on the solver's critical path.
            const double product = d.d1 * d.d3;
            const double x = hd[l] * s.msOa2CAlpha * lSecond * d.d1 * product
                           + hd[l] * s.nc * d.deltaM * p * (d.d1 + alpha * d.mDiff) * d.d3
                           + d.numerator * s.msOa2CAlpha2 * lSecond * d.d1;
            const double start = (m[l] - s.mPrev) - s.tAlpha * gPrev[l];
            m[l] -= (start * product - s.tAlpha * d.numerator) * product / (product * product - s.tAlpha * x);
        }
    }

    for (size_t l = 0; l < N; ++l)
    {
        auto& s = *stages[l];
        // A diverged solve (not finite, or beyond the model's range either way) restarts from 0.
        if (! std::isfinite (m[l]) || std::abs (m[l]) > upperLimit)
            m[l] = 0.0;

        // Keep the history finite even when the field itself is not.
        s.mPrev = m[l];
        s.hPrev = std::isfinite (h[l]) ? h[l] : 0.0;
        s.hdPrev = std::isfinite (hd[l]) ? hd[l] : 0.0;
        result[l] = m[l];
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
