#include "HysteresisStage.h"

#include <cmath>
#include <limits>

namespace
{
/** coth (q) for |q| >= 0.001, invQ = 1 / q. Below 0.25 its Taylor series (where
    (1 + e) / (1 - e) would lose digits to cancellation), above it one exp: both as
    precise as 1 / tanh (q) and several times cheaper. */
inline double coth (double q, double invQ) noexcept
{
    const double x = std::abs (q);
    if (x < 0.25)
    {
        const double q2 = q * q;
        return invQ
             + q * (1.0 / 3.0 + q2 * (-1.0 / 45.0 + q2 * (2.0 / 945.0 + q2 * (-1.0 / 4725.0 + q2 * (2.0 / 93555.0
             + q2 * (-1382.0 / 638512875.0 + q2 * (4.0 / 18243225.0 + q2 * (-3617.0 / 162820783125.0
             + q2 * (87734.0 / 38979295480125.0)))))))));
    }
    const double e = std::exp (-2.0 * x);
    const double r = (1.0 + e) / (1.0 - e);
    return q < 0.0 ? -r : r;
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

void HysteresisStage::setTarget (juce::SmoothedValue<double>& sm, double target) noexcept
{
    const double current = sm.getTargetValue();
    const double difference = std::abs (target - current);
    if (difference <= std::numeric_limits<double>::min()
        || difference <= std::numeric_limits<double>::epsilon() * std::fmax (std::abs (target), std::abs (current)))
        return;
    sm.setTargetValue (target);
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

double HysteresisStage::derivative (double m, double h, double hd) noexcept
{
    q = (h + alpha * m) * invA;
    nearZero = std::abs (q) < 0.001;

    double langevin;
    if (nearZero)
    {
        langevin = q / 3.0;
        lPrime = 1.0 / 3.0;
    }
    else
    {
        invQ = 1.0 / q;
        cothQ = coth (q, invQ);
        invQ2 = invQ * invQ;
        langevin = cothQ - invQ;
        lPrime = invQ2 - cothQ * cothQ + 1.0;
    }
    mDiff = ms * langevin - m;

    delta = hd >= 0.0 ? 1.0 : -1.0;
    const double signDiff = mDiff > 0.0 ? 1.0 : (mDiff < 0.0 ? -1.0 : 0.0);
    deltaM = signDiff == delta ? 1.0 : 0.0;

    f1Denominator = nc * delta * k - alpha * mDiff;
    f3 = 1.0 - msOaCAlpha * lPrime;
    invF1 = 1.0 / f1Denominator;
    invF3 = 1.0 / f3;
    const double f1 = nc * deltaM * mDiff * invF1;
    const double f2 = msOaC * lPrime;
    return hd * (f1 + f2) * invF3;
}

double HysteresisStage::magnetise (double h) noexcept
{
    const double hd = hdScale * (h - hPrev) - 0.9 * hdPrev;

    double m = mPrev;
    const double gPrev = derivative (mPrev, hPrev, hdPrev);
    for (int i = 0; i < iterations; ++i)
    {
        const double g = derivative (m, h, hd);
        const double lSecond = nearZero ? -q * 0.13333333333333333 : -2.0 * invQ2 * invQ + 2.0 * cothQ * (cothQ * cothQ - 1.0);
        const double p = msOaAlpha * lPrime - 1.0;
        const double pOverD = p * invF1;
        const double df1 = nc * deltaM * (pOverD + alpha * mDiff * pOverD * invF1);
        const double dfdM = (hd * (msOa2CAlpha * lSecond + df1) + g * msOa2CAlpha2 * lSecond) * invF3;
        const double residual = (m - mPrev) - tAlpha * (g + gPrev);
        m -= residual / (1.0 - tAlpha * dfdM);
    }

    // A diverged solve (not finite, or beyond the model's range either way) restarts from 0.
    if (! std::isfinite (m) || std::abs (m) > upperLimit)
        m = 0.0;

    // Keep the history finite even when the field itself is not.
    mPrev = m;
    hPrev = std::isfinite (h) ? h : 0.0;
    hdPrev = std::isfinite (hd) ? hd : 0.0;
    return m;
}

void HysteresisStage::process (float* samples, int numSamples) noexcept
{
    const float widthTarget = 1.0f - width.get();
    const auto satTarget = static_cast<double> (sat.get());
    setTarget (driveSm, static_cast<double> (drive.get()));
    setTarget (satSm, satTarget);
    setTarget (widthSm, static_cast<double> (widthTarget));
    const auto makeup = static_cast<float> ((1.0 + static_cast<double> (0.6f) * static_cast<double> (widthTarget)) / (0.5 + 1.5 * (1.0 - satTarget)));
    setTarget (makeupSm, static_cast<double> (makeup));

    const bool moving = driveSm.isSmoothing() || widthSm.isSmoothing() || satSm.isSmoothing();

    for (int i = 0; i < numSamples; ++i)
    {
        if (moving)
        {
            driveSm.getNextValue();
            widthSm.getNextValue();
            satSm.getNextValue();
            updateConstants();
        }

        float x = samples[i];
        x = std::isnan (x) ? 0.0f : juce::jlimit (-inputLimit, inputLimit, x);
        const double m = magnetise (static_cast<double> (x));
        samples[i] = static_cast<float> (static_cast<float> (m) * makeupSm.getNextValue());
    }

    highPass.process (samples, numSamples);
}
