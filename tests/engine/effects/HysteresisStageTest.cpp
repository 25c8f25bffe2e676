/*
 * Checks the hysteresis stage by what can be measured from outside: silence, the lagging loop,
 * saturation, clipping, finite output, the start-up glide, agreement with a fully written-out
 * model, and pair processing. Tests that call magnetise() drive the bare model one field value at
 * a time; those that call process() also go through the clip and the make-up gain. The stage
 * remembers its path, so tests that compare two runs give each its own stage, and settledStage()
 * first feeds silence so that gliding settings do not blur the measurement.
 */
#include "engine/effects/HysteresisStage.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** A stage at 48 kHz whose settings have finished gliding. */
HysteresisStage settledStage (float drive, float sat, double rate = 48000.0)
{
    HysteresisStage stage;
    stage.drive.set (drive);
    stage.sat.set (sat);
    stage.prepare (rate);
    // 2048 samples outlast the 10 ms glide at the highest rate used here, where it takes 0.01 *
    // 96000 = 960. Silence moves the settings on without magnetising the model.
    std::vector<float> silence (2048, 0.0f);
    stage.process (silence.data(), static_cast<int> (silence.size()));
    return stage;
}

// The phase is computed in double from the index and rounded only at the end, so long signals do
// not drift.
std::vector<float> sine (double hz, double rate, float amplitude, size_t length)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (HysteresisStage, SilenceStaysExactlySilent)
{
    auto stage = settledStage (1.0f, 0.5f);
    std::vector<float> x (4096, 0.0f);
    stage.process (x.data(), static_cast<int> (x.size()));
    for (float v : x)
        ASSERT_EQ (v, 0.0f);
}

// A model without memory would give M = 0 whenever H = 0. Here the two zero crossings of one cycle
// must leave clearly different values, equal in size and opposite in sign.
TEST (HysteresisStage, MagnetisationLagsTheFieldInALoop)
{
    auto stage = settledStage (1.0f, 0.0f);
    const double rate = 48000.0, hz = 50.0, amplitude = 1.0;
    // 48000 / 50 = 960 samples, so the zero crossings and peaks of the field fall on whole
    // samples: 0, 240, 480 and 720.
    const auto period = static_cast<size_t> (rate / hz);

    // Two periods to reach the steady loop, then one measured period.
    std::vector<double> h, m;
    for (size_t i = 0; i < 3 * period; ++i)
    {
        const double field = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate);
        // Called for the first two periods as well, although their results are dropped, because
        // each call moves the loop on.
        const double mag = stage.magnetise (field);
        if (i >= 2 * period)
        {
            h.push_back (field);
            m.push_back (mag);
        }
    }

    // M at H = 0: negative on the rising branch (start of the period), positive on the falling one.
    const double risingRemanence = m.front();
    // Half a period in, at sample 480, the field passes 0 on its way down.
    const double fallingRemanence = m[period / 2];
    EXPECT_LT (risingRemanence, -0.02);
    EXPECT_GT (fallingRemanence, 0.02);
    EXPECT_NEAR (risingRemanence, -fallingRemanence, 0.05 * fallingRemanence);

    // Over the loop M follows H: largest at the positive peak, smallest at the negative peak.
    EXPECT_NEAR (m[period / 4], *std::max_element (m.begin(), m.end()), 0.02);
    EXPECT_NEAR (m[3 * period / 4], *std::min_element (m.begin(), m.end()), 0.02);
}

TEST (HysteresisStage, SaturatesAtTheSaturationMagnetisation)
{
    for (float sat : { 0.0f, 0.5f, 1.0f })
    {
        auto stage = settledStage (1.0f, sat);
        // Sat 0, 0.5 and 1 give saturation levels of 2, 1.25 and 0.5.
        const double ms = 0.5 + 1.5 * (1.0 - static_cast<double> (sat));
        EXPECT_NEAR (stage.getSaturation(), ms, 1e-6);

        double peak = 0.0;
        for (int i = 0; i < 4800; ++i)
            peak = std::max (peak, std::abs (stage.magnetise (8.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 48000.0))));
        EXPECT_LE (peak, ms * 1.001) << sat;
        // The model approaches its limit slowly. With drive 1 and sat 0, a is 2 / 6.01 = 0.333, so
        // a field of 8 gives q = 24 and coth(q) - 1 / q = 0.958 of the limit, hence a lower bound
        // under 1.
        EXPECT_GT (peak, ms * 0.85) << sat;

        // The make-up gain puts the saturated output near 1.12 whatever the setting.
        EXPECT_NEAR (stage.getMakeupGain(), 1.12 / ms, 1e-5) << sat;
    }
}

// Eight times the amplitude is 18.06 dB more, and twice the peak is 6.02 dB more, so the factors 8
// and 2 below express the two figures in the name.
TEST (HysteresisStage, EighteenDecibelsMoreInputGiveLessThanSixMoreOutput)
{
    for (float sat : { 0.0f, 0.6f, 1.2f })
    {
        float peaks[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            // Built anew for each level, so magnetisation left by the quieter run cannot colour
            // the louder one.
            auto stage = settledStage (1.1f, sat);
            auto x = sine (200.0, 48000.0, k == 0 ? 1.0f : 8.0f, 9600);
            stage.process (x.data(), static_cast<int> (x.size()));
            // The second half of the run is measured, after the start of the sine has died away.
            peaks[k] = SignalMeasures::peak (x, 4800);
        }
        EXPECT_GT (peaks[0], 0.5f) << sat;
        EXPECT_LT (peaks[1], 2.0f * peaks[0]) << sat;
        EXPECT_LT (peaks[1], 2.5f) << sat;
    }
}

TEST (HysteresisStage, InputIsClippedToEight)
{
    auto a = settledStage (1.0f, 0.3f);
    auto b = settledStage (1.0f, 0.3f);
    auto x8 = sine (100.0, 48000.0, 8.0f, 2000);
    std::vector<float> x100 (x8.size());
    // Must run before x8 is overwritten below. Both signals then come from the same products: a
    // sample of 0.5 becomes 6.25 in each, while 1.0 becomes 12.5 here and 8 there.
    for (size_t i = 0; i < x8.size(); ++i)
        x100[i] = x8[i] * 12.5f;
    for (auto& v : x8)
        v = juce::jlimit (-8.0f, 8.0f, v * 12.5f);
    a.process (x8.data(), 2000);
    b.process (x100.data(), 2000);
    // Compared without tolerance, as the solver should see the same field in both runs.
    EXPECT_EQ (x8, x100);
}

TEST (HysteresisStage, OutputStaysFiniteForExtremeInputsAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto stage = settledStage (1.2f, 1.2f, rate);
        std::vector<float> x (4096);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (i / 7) % 2 == 0 ? 1.0f : -1.0f;
        // The bad values sit a hundred samples apart within a square wave, so the check also
        // covers how the stage carries on after each of them.
        x[100] = std::numeric_limits<float>::infinity();
        x[200] = -std::numeric_limits<float>::infinity();
        x[300] = std::nanf ("");
        x[400] = 1.0e30f;
        stage.process (x.data(), static_cast<int> (x.size()));
        EXPECT_TRUE (SignalMeasures::allFinite (x)) << rate;
    }
}

// The gain rises in a straight line, so after 48 of its 480 steps it has reached a tenth of its
// target. Those 48 samples are also one full cycle at 1 kHz, so the early window does contain a
// peak.
TEST (HysteresisStage, FirstBlockAfterPrepareGlidesUpFromSilence)
{
    HysteresisStage stage;
    stage.prepare (48000.0);
    auto x = sine (1000.0, 48000.0, 0.5f, 960);
    stage.process (x.data(), 960);

    // Make-up gain starts at 0 and reaches its target after 480 samples.
    EXPECT_LT (SignalMeasures::peak (std::vector<float> (x.begin(), x.begin() + 48)), 0.1f * SignalMeasures::peak (x, 480));
}

namespace
{
/** The model written out plainly (1 / tanh, every quotient as written), to check the
    stage's cheaper arithmetic against. */
struct ReferenceModel
{
    // The initialiser of a reads ms, so ms has to stay declared before a in the member list. The
    // third argument is 1 - width, not the width setting.
    ReferenceModel (double drive, double sat, double widthTarget, double rate)
        : ms (0.5 + 1.5 * (1.0 - sat)), a (ms / (0.01 + 6.0 * drive)), c (std::sqrt (1.0 - widthTarget) - 0.01), t (1.0 / rate)
    {
    }

    // Returns dM/dt at the given state. It also hands out its derivative with respect to m, for
    // the Newton step, and the second derivative used on the way.
    double derivative (double m, double h, double hd, double& dfdMPart, double& lSecond) const
    {
        const double q = (h + alpha * m) / a;
        const bool nearZero = std::abs (q) < 0.001;
        // At q = 0 this is infinite, which does no harm because the near-zero branches below do
        // not use it.
        const double coth = 1.0 / std::tanh (q);
        const double langevin = nearZero ? q / 3.0 : coth - 1.0 / q;
        const double lPrime = nearZero ? 1.0 / 3.0 : 1.0 / (q * q) - coth * coth + 1.0;
        lSecond = nearZero ? -q * 0.13333333333333333 : -2.0 / (q * q * q) + 2.0 * coth * (coth * coth - 1.0);
        const double mDiff = ms * langevin - m;
        const double delta = hd >= 0.0 ? 1.0 : -1.0;
        const double deltaM = (mDiff > 0.0 ? 1.0 : (mDiff < 0.0 ? -1.0 : 0.0)) == delta ? 1.0 : 0.0;
        const double nc = 1.0 - c, denominator = nc * delta * k - alpha * mDiff;
        const double f3 = 1.0 - c * ms / a * alpha * lPrime;
        const double g = hd * (nc * deltaM * mDiff / denominator + c * ms / a * lPrime) / f3;
        const double p = ms / a * alpha * lPrime - 1.0;
        // Quotient rule on mDiff / denominator: mDiff changes with m at rate p and the denominator
        // at rate -alpha * p, which gives the second term its plus sign.
        const double df1 = nc * deltaM * (p / denominator + alpha * mDiff * p / (denominator * denominator));
        dfdMPart = (hd * (c * ms / a * alpha / a * lSecond + df1) + g * c * ms / a * alpha / a * alpha * lSecond) / f3;
        return g;
    }

    double magnetise (double h)
    {
        const double hd = (1.9 / t) * (h - hPrev) - 0.9 * hdPrev;
        double unused = 0.0, lSecond = 0.0, dfdM = 0.0, m = mPrev;
        // Evaluated at the stored state before the loop; its derivative by m is not needed, as
        // this term stays constant while m is being solved for.
        const double gPrev = derivative (mPrev, hPrev, hdPrev, unused, lSecond);
        for (int i = 0; i < HysteresisStage::iterations; ++i)
        {
            const double g = derivative (m, h, hd, dfdM, lSecond);
            // Newton step on m - mPrev - (t / 1.9) * (g + gPrev) = 0, whose derivative by m is the
            // divisor.
            m -= ((m - mPrev) - t / 1.9 * (g + gPrev)) / (1.0 - t / 1.9 * dfdM);
        }
        if (! std::isfinite (m) || std::abs (m) > HysteresisStage::upperLimit)
            m = 0.0;
        mPrev = m;
        hPrev = h;
        hdPrev = hd;
        return m;
    }

    static constexpr double alpha = 0.0016, k = 0.47875;
    double ms, a, c, t, mPrev = 0.0, hPrev = 0.0, hdPrev = 0.0;
};
} // namespace

TEST (HysteresisStage, MatchesThePlainlyWrittenModelFarBelowFloatResolution)
{
    // Amplitudes from the series region near zero (|q| < 0.25) to deep saturation.
    for (float drive : { 1.0f, 1.2f })
        for (float sat : { 0.0f, 0.9f })
            for (double amplitude : { 1.0e-4, 0.01, 0.2, 1.0, 8.0 })
                for (double rate : { 44100.0, 96000.0 })
                {
                    auto stage = settledStage (drive, sat, rate);
                    // Takes the stored parameter values, so the reference is not thrown off by how
                    // the stage holds its settings.
                    ReferenceModel reference (static_cast<double> (stage.drive.get()), static_cast<double> (stage.sat.get()),
                                              static_cast<double> (1.0f - stage.width.get()), rate);
                    double worst = 0.0, peak = 0.0;
                    for (int i = 0; i < 4000; ++i)
                    {
                        // The second, faster tone makes small reversals on top of the slow swing,
                        // so minor loops are compared too. With drive 1 and sat 0, a is 0.333:
                        // amplitude 1e-4 stays near q = 0.0003, while 8 reaches about 24.
                        const double field = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate)
                                           + 0.3 * amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1700.0 * i / rate);
                        const double expected = reference.magnetise (field);
                        worst = std::max (worst, std::abs (stage.magnetise (field) - expected));
                        peak = std::max (peak, std::abs (expected));
                    }
                    // The solver itself moves this much when the field changes by one ulp, so
                    // allow that, a hundred times finer than the float output's resolution.
                    EXPECT_LT (worst, 1.0e-9 * peak) << drive << " " << sat << " " << amplitude << " " << rate;
                }
}

TEST (HysteresisStage, APairProcessedSideBySideEqualsEachStageAlone)
{
    // Different settings per stage (one still gliding after a change), different
    // signals, one of them silent for a while; block lengths as the graph hands them.
    HysteresisStage pairFirst, pairSecond, aloneFirst, aloneSecond;
    for (auto* s : { &pairFirst, &aloneFirst })
    {
        s->drive.set (1.0f);
        s->sat.set (0.3f);
        s->prepare (44100.0);
    }
    // The pair stages and the lone ones must get the same calls in the same order, or their state
    // would differ before the comparison starts.
    for (auto* s : { &pairSecond, &aloneSecond })
    {
        s->drive.set (0.4f);
        s->sat.set (0.9f);
        s->prepare (44100.0);
    }

    auto first = sine (110.0, 44100.0, 2.0f, 6000);
    auto second = sine (1700.0, 44100.0, 0.3f, 6000);
    std::fill (second.begin(), second.begin() + 1000, 0.0f);
    auto firstAlone = first, secondAlone = second;

    size_t done = 0;
    for (int block : { 64, 7, 1, 64, 33 })
        for (int repeat = 0; repeat < 20 && done + (size_t) block <= first.size(); ++repeat, done += (size_t) block)
        {
            if (done == 2048)
                for (auto* s : { &pairSecond, &aloneSecond })
                    s->drive.set (1.2f);
            // Both stages advance by the same block, and the buffers are changed in place, which
            // is why the lone stages work on copies.
            HysteresisStage::processPair (pairFirst, first.data() + done, pairSecond, second.data() + done, block);
            aloneFirst.process (firstAlone.data() + done, block);
            aloneSecond.process (secondAlone.data() + done, block);
        }

    // Twenty blocks of each length come to 20 * (64 + 7 + 1 + 64 + 33) = 3380 samples, well past
    // the silent first 1000 of the second signal.
    ASSERT_GT (done, 3000u);
    for (size_t i = 0; i < done; ++i)
    {
        ASSERT_EQ (first[i], firstAlone[i]) << i;
        ASSERT_EQ (second[i], secondAlone[i]) << i;
    }
    // Guards against an empty success in which the second stage gave silence in both runs.
    EXPECT_GT (SignalMeasures::peak (std::vector<float> (second.begin(), second.begin() + (long) done), 1000), 0.05f);
}
