#include "engine/effects/Crusher.h"
#include "engine/effects/DryWet.h"
#include "support/SignalMeasures.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr const char* moduleId = "fx1-fx0-Crusher1";

/** One crusher of the real graph, its parameters set before it is prepared. */
struct CrusherRig
{
    CrusherRig (double rate, std::initializer_list<std::pair<const char*, float>> settings)
    {
        for (const auto& [name, value] : settings)
            driver.setParameter (name, value);
        engine.prepareAll (rate, 64);
    }

    GraphTestProcessor engine;
    orv::Crusher& crusher = engine.module<orv::Crusher> (moduleId);
    ModuleSignalDriver driver { engine, crusher };
};

/** A work signal as the module's filter stage treats it: low cuts, then the high cut. */
std::vector<float> throughCuts (const std::vector<float>& work, double rate, float low, float high, int lowCuts)
{
    std::vector<ButterworthFilter> filters;
    for (int k = 0; k < lowCuts; ++k)
        filters.emplace_back (ButterworthFilter::highPass);
    filters.emplace_back (ButterworthFilter::lowPass);

    orv::AudioBuffer buffer;
    std::vector<float> out (work.size());
    for (auto& f : filters)
    {
        f.prepare (rate);
        f.snapCutoff (&f == &filters.back() ? high : low);
    }
    for (size_t start = 0; start < work.size(); start += 64)
    {
        const int n = static_cast<int> (juce::jmin<size_t> (64, work.size() - start));
        std::copy (work.begin() + static_cast<long> (start), work.begin() + static_cast<long> (start) + n, buffer.getWritePointer (0));
        for (auto& f : filters)
            f.process (buffer.getArrayOfReadPointers(), buffer, n, false, f.getCurrentCutoff());
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + static_cast<long> (start));
    }
    return out;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = juce::jmax (worst, std::abs (a[i] - b[i]));
    return worst;
}

float ramp (juce::int64 i) { return -0.9f + 0.0007f * static_cast<float> (i % 2500); }
} // namespace

TEST (Crusher, BitModesScrambleTheSixteenBitValue)
{
    struct Case { float x; int mode; int expected; };
    const float one = 1.5f / 32767.0f; // s = 1
    for (const auto& c : { Case { 1.0f, 0, 32767 }, Case { 2.0f, 0, 32767 }, Case { -3.0f, 0, -32767 },
                           Case { 0.5f, 0, 16383 }, Case { one, 1, 2 }, Case { one, 2, 16 },
                           Case { 0x5555 / 32767.0f + 0.5f / 32767.0f, 1, -21846 }, // 0xAAAA read as signed
                           Case { -0.5f, 6, 0x5555 } })                            // negative c: 0x5555, bit 15 from c's (even) bit 0
        EXPECT_EQ (orv::Crusher::crush (c.x, c.mode), static_cast<float> (c.expected) / 32767.0f) << c.x << " mode " << c.mode;

    EXPECT_EQ (orv::Crusher::crush (std::nanf (""), 3), 0.0f);
}

TEST (Crusher, HardcoreHoldsGroupsOfThreeAtHalfTheFirstValue)
{
    // Fully wet, no cutoff glide: the output is the work signal through two low cuts and a high cut.
    const double rate = 48000.0;
    CrusherRig rig (rate, { { "type", 0.0f }, { "bitmode", 0.0f }, { "decimation", 0.1f }, { "low", 10.0f }, { "high", 20000.0f }, { "drywetCh0", 1.0f } });
    rig.driver.setInput ("in0", ramp);
    rig.driver.setInput ("in1", [] (juce::int64 i) { return 0.25f * ramp (i); });

    const auto out = rig.driver.run (2000, 64);

    std::vector<float> work (2000);
    for (size_t j = 0; j < work.size(); ++j)
    {
        const size_t inBlock = j % 64, offset = inBlock % 3; // groups restart with every block
        work[j] = offset == 0 ? 0.25f * orv::Crusher::crush (1.25f * ramp (static_cast<juce::int64> (j)), 0) : 0.5f * work[j - offset];
    }
    const auto expected = throughCuts (work, rate, 10.0f, 20000.0f, 2);
    EXPECT_LT (maxDifference (out.at ("out0"), expected), 1e-5f);
    EXPECT_LT (maxDifference (out.at ("out1"), expected), 1e-5f); // both channels of the pair carry the sum
}

TEST (Crusher, DecimationModulationOfOneCancelsTheHold)
{
    const double rate = 48000.0;
    CrusherRig rig (rate, { { "type", 0.0f }, { "bitmode", 0.0f }, { "decimation", 1.0f }, { "low", 10.0f }, { "high", 20000.0f }, { "drywetCh1", 1.0f } });
    rig.driver.setInput ("in2", ramp);
    rig.driver.setConstantInput ("decimationModIn", 1.0f);

    const auto out = rig.driver.run (1000);
    std::vector<float> work (1000);
    for (size_t j = 0; j < work.size(); ++j)
        work[j] = 0.25f * orv::Crusher::crush (ramp (static_cast<juce::int64> (j)), 0);
    EXPECT_LT (maxDifference (out.at ("out2"), throughCuts (work, rate, 10.0f, 20000.0f, 1)), 1e-5f);
}

TEST (Crusher, FizzTakesANewValueAtTheDecimationRate)
{
    // Without jitter (decimation 0) and without the quantiser, a ramp comes out as a
    // staircase whose steps follow the sample-and-hold period.
    struct Case { double rate; double period; };
    for (const auto& c : { Case { 44100.0, 3.5 }, Case { 88200.0, 6.0 } })
    {
        CrusherRig rig (c.rate, { { "type", 1.0f }, { "bitmode", 0.0f }, { "decimation", 0.0f }, { "low", 10.0f }, { "high", 20000.0f }, { "drywetCh0", 1.0f } });
        rig.driver.setInput ("in0", ramp);
        const auto out = rig.driver.run (2100);

        const auto a = 0.05f, drive = 0.73249996f * a + 1.0f;
        const float inc = 1.0f / ((static_cast<float> (c.rate) / 44100.0f) * 50.0f * a + 1.0f);
        std::vector<float> work (2100);
        float phase = 0.0f, held = 0.0f;
        int takes = 0;
        for (size_t j = 0; j < work.size(); ++j)
        {
            phase += inc;
            if (phase >= 1.0f)
            {
                held = std::tanh (ramp (static_cast<juce::int64> (j)));
                phase -= 1.0f;
                ++takes;
            }
            work[j] = std::tanh (held * drive * drive) / (a + 1.0f);
        }
        EXPECT_NEAR (static_cast<double> (takes), 2100.0 / c.period, 1.0) << c.rate;
        EXPECT_LT (maxDifference (out.at ("out0"), throughCuts (work, c.rate, 10.0f, 20000.0f, 1)), 1e-4f) << c.rate;
    }
}

TEST (Crusher, FizzQuantiserAtFullBitModeRoundsAwayFromZeroOnAThirtySecondGrid)
{
    // A constant input settles to one held value: tanh(q x 1.5) / 1.5 with q on the 1/32 grid.
    CrusherRig rig (48000.0, { { "type", 1.0f }, { "bitmode", 6.0f }, { "decimation", 0.0f }, { "low", 10.0f }, { "high", 20000.0f }, { "drywetCh1", 1.0f } });
    rig.driver.setConstantInput ("in2", 0.3f);
    rig.driver.setConstantInput ("in3", 0.01f); // smaller than one step: rounds up to the first one
    const auto out = rig.driver.run (64);

    const float a = 0.05f, drive = 0.73249996f * a + 1.0f;
    const float t = std::tanh (std::tanh (std::tanh (0.3f) * drive * drive) / (a + 1.0f));
    const float level = std::tanh (std::ceil (t / 0.03125f) * 0.03125f * 1.5f) / 1.5f;
    const float smallest = std::tanh (0.03125f * 1.5f) / 1.5f;
    // Both channels take their values at the same samples and pass the same cuts, so
    // their ratio is that of the two grid levels; the 10 Hz low cut only lets the
    // levels sag a little this early.
    for (size_t i : { 20u, 40u, 63u })
        EXPECT_NEAR (out.at ("out2")[i] / out.at ("out3")[i], level / smallest, 1e-4f) << i;
    EXPECT_NEAR (out.at ("out3")[20], smallest, 0.05f * smallest);
}

TEST (Crusher, MixGainsFollowTheCrossfadeCurveAndRampOverBlocks)
{
    struct Case { float mix; float dry; float wet; };
    for (const auto& c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 1.0f, 0.2f }, Case { 0.5f, 0.999f, 0.999f }, Case { 1.0f, 0.0f, 1.0f } })
    {
        // Pair B is not DC-blocked, so mix = dry x in + wet x work there; solve for the
        // wet part with two runs (in and 0 elsewhere) - here: the wet signal's absence.
        CrusherRig wetOnly (48000.0, { { "type", 0.0f }, { "drywetCh1", 1.0f } });
        CrusherRig mixed (48000.0, { { "type", 0.0f }, { "drywetCh1", c.mix } });
        for (auto* rig : { &wetOnly, &mixed })
            rig->driver.setInput ("in2", [] (juce::int64 i) { return 0.5f * std::sin (0.05f * static_cast<float> (i)); });

        const auto wet = wetOnly.driver.run (640).at ("out2");
        const auto out = mixed.driver.run (640).at ("out2");
        float worst = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float in = 0.5f * std::sin (0.05f * static_cast<float> (i));
            worst = juce::jmax (worst, std::abs (out[i] - (c.dry * in + c.wet * wet[i])));
        }
        EXPECT_LT (worst, 2e-6f) << c.mix;
    }

    // A change of "drywetCh1" moves one smoother step per block: floor(0.0015625 x 48000) = 75 blocks.
    // in2 + in3 = 0 leaves no wet signal, so out2 shows the dry gain alone.
    CrusherRig rig (48000.0, { { "type", 0.0f }, { "drywetCh1", 0.0f } });
    rig.driver.setConstantInput ("in2", 0.5f);
    rig.driver.setConstantInput ("in3", -0.5f);
    rig.driver.run (64);
    rig.driver.setParameter ("drywetCh1", 1.0f);
    for (int block = 1; block <= 77; ++block)
    {
        const auto out = rig.driver.run (64).at ("out2");
        const float m = juce::jmin (1.0f, static_cast<float> (block - 1) / 75.0f);
        ASSERT_NEAR (out[0], 0.5f * dryWetCurve (1.0f - m), 1e-4f) << block;
    }
}

TEST (Crusher, BypassPassesTheSynthPairAndLeavesTheSamplerPair)
{
    CrusherRig rig (48000.0, {});
    for (int c = 0; c < 4; ++c)
        rig.driver.setInput ("in" + juce::String (c), [c] (juce::int64 i) { return 0.1f * static_cast<float> (c + 1) + 0.001f * static_cast<float> (i); });
    const auto out = rig.driver.run (128, 64, true);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (out.at ("out" + juce::String (c))[100], 0.1f * static_cast<float> (c + 1) + 0.001f * 100.0f) << c;
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (out.at ("out" + juce::String (c))[100], 0.0f) << c;
}

class CrusherConformance : public ::testing::TestWithParam<double>
{
};

TEST_P (CrusherConformance, FiniteForSilenceAndFullScaleInEveryTypeAndModeWithoutAllocating)
{
    for (float type : { 0.0f, 1.0f })
        for (float bitmode : { 0.0f, 3.0f, 6.0f })
            for (float decimation : { 0.0f, 1.0f })
            {
                CrusherRig rig (GetParam(), { { "type", type }, { "bitmode", bitmode }, { "decimation", decimation }, { "drywetCh0", 0.5f }, { "drywetCh1", 1.0f } });
                for (float level : { 0.0f, 1.0f, -1.0f })
                {
                    for (int c = 0; c < 4; ++c)
                        rig.driver.setConstantInput ("in" + juce::String (c), level);
                    rig.driver.setConstantInput ("lowModIn", 1.0f);
                    for (const auto& [port, stream] : rig.driver.run (1000, 37))
                    {
                        EXPECT_TRUE (SignalMeasures::allFinite (stream)) << port << " type " << type << " mode " << bitmode;
                        EXPECT_LT (SignalMeasures::peak (stream), 4.0f) << port;
                    }
                }
                EXPECT_EQ (rig.driver.processAllocations, 0u);
            }
}

INSTANTIATE_TEST_SUITE_P (Rates, CrusherConformance, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (Crusher, OwnTanhStaysWithinOneUlpOfTheDoublePrecisionTanh)
{
    // A dense geometric sweep of both signs, from the series region to saturation,
    // against tanh in double precision rounded once (the float library tanh itself
    // strays by up to two ulps).
    int worstUlps = 0;
    for (float magnitude = 1.0e-7f; magnitude < 40.0f; magnitude *= 1.0001f)
        for (float x : { magnitude, -magnitude })
        {
            const auto expected = static_cast<float> (std::tanh (static_cast<double> (x)));
            const float actual = orv::Crusher::tanh (x);
            ASSERT_EQ (std::signbit (actual), std::signbit (expected)) << x;
            int32_t a, e;
            std::memcpy (&a, &actual, 4);
            std::memcpy (&e, &expected, 4);
            worstUlps = std::max (worstUlps, std::abs (a - e));
        }
    EXPECT_LE (worstUlps, 1);

    EXPECT_EQ (orv::Crusher::tanh (0.0f), 0.0f);
    EXPECT_EQ (orv::Crusher::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (orv::Crusher::tanh (-1.0e30f), -1.0f);
    EXPECT_TRUE (std::isnan (orv::Crusher::tanh (std::numeric_limits<float>::quiet_NaN())));
}
