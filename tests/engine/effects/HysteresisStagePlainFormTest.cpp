/*
 * Compares the stage under test with a plainer form of the same hysteresis solver, feeding both
 * the same stored settings and the same samples. In the plain form, process() glides the settings,
 * magnetise() solves for one sample by Newton steps, and make-up gain and a high-pass follow. The
 * solver carries magnetisation, field and field slope from one sample to the next, so samples must
 * arrive in order and each combination of rate, setting and input starts with new stages. A
 * separate test holds the stage's own exponential against std::exp.
 */
#include "engine/effects/HysteresisStage.h"
#include "engine/effects/SmoothedTarget.h"
#include "engine/effects/TapeHighPass.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** The stage as it was before its solver was reworked for speed: each Newton step
    evaluates coth and 1 / q through std::exp and one division, then divides again
    for the step. Same settings, glides, make-up gain and high-pass; one lane. */
class PlainHysteresisStage
{
public:
    // The glides start from 0 whatever the settings are and take 10 ms, which is 480 steps at 48
    // kHz. The settings become targets only when process() is first called.
    PlainHysteresisStage (float driveSetting, float satSetting, float widthSetting, double rate)
        : drive (driveSetting), sat (satSetting), width (widthSetting)
    {
        for (auto* sm : { &driveSm, &satSm, &widthSm, &makeupSm })
        {
            sm->reset (static_cast<int> (std::floor (0.01 * rate)));
            sm->setCurrentAndTargetValue (0.0);
        }
        t = 1.0 / rate;
        tAlpha = t / 1.9;
        hdScale = 1.9 / t;
        updateConstants();
        highPass.design (35.0f, rate);
    }

    void process (float* samples, int numSamples)
    {
        const float widthTarget = 1.0f - width;
        const auto satTarget = static_cast<double> (sat);
        setTargetIfChanged (driveSm, static_cast<double> (drive));
        setTargetIfChanged (satSm, satTarget);
        setTargetIfChanged (widthSm, static_cast<double> (widthTarget));
        // The divisor is the saturation level at the target sat, so a lower level gets more gain.
        // Width 0.8 and sat 0.5 give (1 + 0.6 * 0.2) / 1.25 = 0.896.
        const auto makeup = static_cast<float> ((1.0 + static_cast<double> (0.6f) * static_cast<double> (widthTarget)) / (0.5 + 1.5 * (1.0 - satTarget)));
        setTargetIfChanged (makeupSm, static_cast<double> (makeup));
        // Decided once per block. A glide that ends inside the block goes on recomputing from
        // values that no longer change, and the constants of its last step stay in force once this
        // is false.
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
            const float x = samples[i];
            // NaN has to be caught before the clip: its comparisons are false, so jlimit would
            // hand it on to the solver. Infinities simply end at +-8.
            const auto h = static_cast<double> (std::isnan (x) ? 0.0f : juce::jlimit (-8.0f, 8.0f, x));
            samples[i] = static_cast<float> (static_cast<float> (magnetise (h)) * makeupSm.getNextValue());
        }
        highPass.process (samples, numSamples);
    }

    float drive, sat, width;

private:
    // The rate of change of m, held as the fraction numerator / (d1 * d3) together with the terms
    // the Newton step reuses, so that its divisions can be merged into one.
    struct Slope
    {
        double numerator, d1, d3, q, invQ, invQ2, cothQ, lPrime, mDiff, deltaM;
        bool nearZero;
    };

    static void cothAndInverse (double q, double& coth, double& invQ)
    {
        const double x = std::abs (q);
        // Near 0 the exponential form would lose digits, because 1 - e subtracts nearly equal
        // numbers. The series does not: q = 0.1 gives 10 + 0.03333 - 0.00002 = 10.0333. q itself
        // must not be 0, which slope() ensures.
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
        // One division serves both results: times oneMinusE it gives 1 / q, times q it gives 1 /
        // oneMinusE. For q = -1, e is 0.1353 and r is 1.1353 / 0.8647 = 1.313; coth is odd, so the
        // sign is put back afterwards.
        const double inverse = 1.0 / (q * oneMinusE);
        invQ = oneMinusE * inverse;
        const double r = (1.0 + e) * (q * inverse);
        coth = q < 0.0 ? -r : r;
    }

    void updateConstants()
    {
        const auto d = static_cast<double> (static_cast<float> (driveSm.getCurrentValue()));
        const auto s = static_cast<double> (static_cast<float> (satSm.getCurrentValue()));
        const auto w = static_cast<double> (static_cast<float> (widthSm.getCurrentValue()));
        ms = 0.5 + 1.5 * (1.0 - s);
        a = ms / (0.01 + 6.0 * d);
        invA = 1.0 / a;
        // The smoother holds 1 - width, so width 1 gives c = 0.99 and width 0 gives c = -0.01. A
        // value of w above 1 would make the root NaN.
        c = std::sqrt (1.0 - w) - 0.01;
        nc = 1.0 - c;
        msOa = ms / a;
        msOaAlpha = msOa * alpha;
        msOaC = c * msOa;
        msOaCAlpha = msOaC * alpha;
        msOa2CAlpha = msOaCAlpha / a;
        msOa2CAlpha2 = msOa2CAlpha * alpha;
    }

    Slope slope (double m, double h, double hd) const
    {
        Slope d;
        d.q = (h + alpha * m) * invA;
        // Below 0.001 the start of the series, q / 3 with slope 1 / 3, replaces coth(q) - 1 / q,
        // which would cancel badly and divide by zero at q = 0.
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
        // This is 1 only if m still has to move the way the field is moving. A falling field
        // (delta -1) with mDiff = 0.2 gives 0, and so does an mDiff of exactly 0.
        d.deltaM = signDiff == delta ? 1.0 : 0.0;
        d.d1 = nc * delta * k - alpha * d.mDiff;
        d.d3 = 1.0 - msOaCAlpha * d.lPrime;
        d.numerator = hd * (nc * d.deltaM * d.mDiff + msOaC * d.lPrime * d.d1);
        return d;
    }

    // Advances the model by one sample: finds the m for which m - mPrev equals tAlpha times the
    // sum of the slopes at the new and the previous state.
    double magnetise (double h)
    {
        // Field slope from the change in h and the slope before it. At 48 kHz hdScale is 1.9 *
        // 48000 = 91200, so a step of 0.01 from rest gives 912.
        const double hd = hdScale * (h - hPrev) - 0.9 * hdPrev;
        double m = mPrev;
        // The old state's slope is worked out again with the present constants instead of being
        // stored, so during a glide both ends of the step use the same settings.
        const Slope previous = slope (mPrev, hPrev, hdPrev);
        const double gPrev = previous.numerator / (previous.d1 * previous.d3);
        for (int i = 0; i < HysteresisStage::iterations; ++i)
        {
            const Slope d = slope (m, h, hd);
            // Second derivative of coth(q) - 1 / q; near zero its series starts with -2q / 15,
            // hence the factor 0.1333.
            const double lSecond = d.nearZero ? -d.q * 0.13333333333333333 : -2.0 * d.invQ2 * d.invQ + 2.0 * d.cothQ * (d.cothQ * d.cothQ - 1.0);
            const double p = msOaAlpha * d.lPrime - 1.0;
            const double product = d.d1 * d.d3;
            // The slope's derivative with respect to m, multiplied by product squared so that no
            // quotient is needed here.
            const double x = hd * msOa2CAlpha * lSecond * d.d1 * product
                           + hd * nc * d.deltaM * p * (d.d1 + alpha * d.mDiff) * d.d3
                           + d.numerator * msOa2CAlpha2 * lSecond * d.d1;
            const double start = (m - mPrev) - tAlpha * gPrev;
            // The usual Newton step, residual over derivative, with both multiplied by product
            // squared. That leaves a single division where the separate quotients would need
            // several.
            m -= (start * product - tAlpha * d.numerator) * product / (product * product - tAlpha * x);
        }
        // A diverged solution would otherwise feed every later sample through mPrev, so the
        // magnetisation restarts from 0.
        if (! std::isfinite (m) || std::abs (m) > HysteresisStage::upperLimit)
            m = 0.0;
        mPrev = m;
        hPrev = std::isfinite (h) ? h : 0.0;
        hdPrev = std::isfinite (hd) ? hd : 0.0;
        return m;
    }

    juce::SmoothedValue<double> driveSm, satSm, widthSm, makeupSm;
    double t = 0.0, tAlpha = 0.0, hdScale = 0.0;
    double ms = 1.0, a = 0.25, invA = 4.0, c = 0.17, nc = 0.83;
    static constexpr double alpha = 0.0016, k = 0.47875;
    double msOa = 0.0, msOaAlpha = 0.0, msOaC = 0.0, msOaCAlpha = 0.0, msOa2CAlpha = 0.0, msOa2CAlpha2 = 0.0;
    double mPrev = 0.0, hPrev = 0.0, hdPrev = 0.0;
    TapeHighPass highPass;
};

struct Knobs
{
    float drive, sat, width;
};

/** Test inputs by name; n samples at the given rate. */
struct Input
{
    const char* name;
    // Depends on nothing but index and rate, so a sample can be asked for in any order and comes
    // out the same.
    std::function<float (size_t i, double rate)> sample;
};

const std::vector<Input>& inputs()
{
    static const std::vector<Input> table {
        // The tape drive benchmark's summed pairs: a 40 Hz sine at full scale plus a 120 Hz one at 0.4.
        { "bench", [] (size_t i, double rate) {
              const double t = static_cast<double> (i) / rate;
              return static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * t)
                                         + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t));
          } },
        { "silence", [] (size_t, double) { return 0.0f; } },
        { "full-scale square", [] (size_t i, double) { return (i / 37) % 2 == 0 ? 1.0f : -1.0f; } },
        // Past the +-8 clip, fast: the solver's largest steps.
        { "clipped 3 kHz", [] (size_t i, double rate) {
              return static_cast<float> (20.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * static_cast<double> (i) / rate));
          } },
        // Quiet, through the series region around 0, then a burst and silence again.
        { "quiet then burst", [] (size_t i, double rate) {
              const double t = static_cast<double> (i) / rate;
              const double level = i < 3000 ? 0.002 : (i < 6000 ? 4.0 : 0.0);
              return static_cast<float> (level * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
          } },
        { "noise", [] (size_t i, double) {
              // Seeding a new generator from the index keeps the noise a pure function of i, with
              // no state carried between runs.
              std::minstd_rand random (static_cast<unsigned> (i * 2654435761u + 1u));
              return std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
          } },
        { "non-finite samples", [] (size_t i, double) {
              // Each kind of bad sample comes once in 997, so the 9000-sample run meets nine of
              // each, with ordinary signal between them to show whether the state recovers.
              if (i % 997 == 100)
                  return std::numeric_limits<float>::infinity();
              if (i % 997 == 200)
                  return -std::numeric_limits<float>::infinity();
              if (i % 997 == 300)
                  return std::nanf ("");
              return 0.7f * static_cast<float> (std::sin (0.01 * static_cast<double> (i)));
          } },
    };
    return table;
}
} // namespace

TEST (HysteresisStage, ExpMatchesStdExpToAFewUlp)
{
    double worst = 0.0;
    // Starts where the series region ends. The step grows with x, which gives about 69000 points
    // spread evenly in ratio rather than in distance.
    for (double x = 0.25; x < 350.0; x = x * 1.0001 + 1.0e-5)
    {
        const double expected = std::exp (-2.0 * x);
        worst = std::max (worst, std::abs (HysteresisStage::expOfMinusTwice (x) - expected) / expected);
    }
    EXPECT_LT (worst, 1.0e-15);
    // Arguments past 350 are held there, so the result stops at exp(-700) instead of running into
    // denormals or zero.
    EXPECT_EQ (HysteresisStage::expOfMinusTwice (1000.0), std::exp (-700.0));
    EXPECT_EQ (HysteresisStage::expOfMinusTwice (std::numeric_limits<double>::infinity()), std::exp (-700.0));
}

TEST (HysteresisStage, MatchesThePlainFormOnEveryInputSettingAndRate)
{
    // The model remembers its path (hysteresis), so a rounding difference anywhere can
    // shift the rest of the output a little: the plain form itself moves by up to about
    // 1e-3 when one input sample changes by one ulp. So the bound is the one for
    // solver feedback: the same level within 0.1 dB and the difference 60 dB below the
    // signal (RMS over the run); silence must stay exactly silent.
    const Knobs knobs[] = { { 1.2f, 1.05f, 0.8f }, { 1.0f, 0.0f, 0.8f }, { 0.0f, 0.0f, 0.0f }, { 1.2f, 1.2f, 1.0f }, { 0.0f, 1.2f, 0.0f }, { 0.6f, 0.5f, 0.3f } };
    constexpr size_t length = 9000;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& setting : knobs)
            for (const auto& input : inputs())
            {
                HysteresisStage fast;
                fast.drive.set (setting.drive);
                fast.sat.set (setting.sat);
                fast.width.set (setting.width);
                fast.prepare (rate);
                // The settings are read back from the fast stage, so both forms use the values its
                // parameters really hold.
                PlainHysteresisStage plain (fast.drive.get(), fast.sat.get(), fast.width.get(), rate);

                std::vector<float> x (length), y (length);
                for (size_t i = 0; i < length; ++i)
                    x[i] = y[i] = input.sample (i, rate);

                for (size_t start = 0; start < length; start += 64)
                {
                    // One setting change mid-way, so gliding constants are compared too.
                    if (start == 4480)
                    {
                        // Sample 4480 is 70 blocks of 64, so the test above does hit it. A drive
                        // of 1.2 drops to 0 here and a drive of 0 rises to 1.2.
                        fast.drive.set (1.2f - setting.drive);
                        plain.drive = fast.drive.get();
                    }
                    const int n = static_cast<int> (std::min<size_t> (64, length - start));
                    fast.process (x.data() + start, n);
                    plain.process (y.data() + start, n);
                }

                ASSERT_TRUE (SignalMeasures::allFinite (x)) << input.name;
                double error = 0.0, level = 0.0, fastLevel = 0.0;
                for (size_t i = 0; i < length; ++i)
                {
                    const auto difference = static_cast<double> (x[i]) - static_cast<double> (y[i]);
                    error += difference * difference;
                    level += static_cast<double> (y[i]) * static_cast<double> (y[i]);
                    fastLevel += static_cast<double> (x[i]) * static_cast<double> (x[i]);
                }
                const auto where = ::testing::Message() << input.name << " at " << rate << " Hz, drive " << setting.drive
                                                        << " sat " << setting.sat << " width " << setting.width;
                // Silence has no level to divide by, so it is held to exact zeros instead of a
                // ratio.
                if (level == 0.0)
                {
                    EXPECT_EQ (fastLevel, 0.0) << where;
                    continue;
                }
                EXPECT_NEAR (10.0 * std::log10 (fastLevel / level), 0.0, 0.1) << where;
                // The sums are of squares, so -60 dB means a ratio below 1e-6. Identical outputs
                // give minus infinity and pass.
                EXPECT_LT (10.0 * std::log10 (error / level), -60.0) << where;
            }
}
