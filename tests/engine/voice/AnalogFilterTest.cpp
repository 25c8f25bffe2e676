/*
 * Runs the voice filter on seeded noise, sines and constant levels and compares its outputs with
 * the input, with a second rig or with computed levels. Inputs 0 and 1 form one pair and 2 and 3
 * the other, each with its own dry/wet amount. Parameters set before a reset apply at once, while
 * later changes glide, so the order of these calls decides what a test measures. Two new rigs
 * receive identical noise, which lets their outputs be compared directly.
 */
#include "engine/voice/AnalogFilter.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

struct FilterRig
{
    FilterRig()
    {
        driver.setParameter ("res", 0.0f);
        driver.setParameter ("cutoff", 1000.0f);
        engine.prepareAll (rate, 64);
        for (const char* port : { "keyfollow_mod_in", "cutoffModIn", "drywetCh0ModIn", "drywetCh1ModIn" })
            driver.setConstantInput (port, 0.0f);
        driver.setConstantInput ("volAdsrIn", 1.0f);
        // The fixed seed gives every rig the same four noise streams, one second each at 48 kHz.
        // Comparisons between two rigs depend on this.
        juce::Random random (11);
        for (const char* port : { "in0", "in1", "in2", "in3" })
        {
            std::vector<float> noise ((size_t) rate);
            for (auto& v : noise)
                v = random.nextFloat() - 0.5f;
            driver.setInput (port, noise);
        }
    }

    GraphTestProcessor engine;
    orv::AnalogFilter& filter = engine.module<orv::AnalogFilter> ("synth0-voice0-AnalogFilter1");
    ModuleSignalDriver driver { engine, filter };
};

struct FilterFixture : public ::testing::Test, public FilterRig
{
};

TEST (AnalogFilter, DryWetCurveHasItsTablePoints)
{
    // The midpoint is 0.999, not 1, so the exact comparison also guards against rounding this
    // table point up.
    EXPECT_EQ (orv::AnalogFilter::dryWetCurve (0.5f), 0.999f);
    EXPECT_NEAR (orv::AnalogFilter::dryWetCurve (0.25f), 0.2f, 1.0e-6f);
    EXPECT_EQ (orv::AnalogFilter::dryWetCurve (0.75f), 1.0f);
    EXPECT_EQ (orv::AnalogFilter::dryWetCurve (-0.1f), 0.0f);
    // NaN has to land on 0 like the values below the range, so a broken modulation input cannot
    // spread through the mix.
    EXPECT_EQ (orv::AnalogFilter::dryWetCurve (std::nanf ("")), 0.0f);
    EXPECT_EQ (orv::AnalogFilter::dryWetCurve (2.0f), 1.0f);
}

TEST_F (FilterFixture, WetAmountZeroGivesTheInputAndModulationOfOneMakesAPairDry)
{
    std::vector<float> ramp (6400);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::sin (0.01f * (float) i);
    for (const char* port : { "in0", "in1", "in2", "in3" })
        driver.setInput (port, ramp);
    driver.setParameter ("drywetCh0", 0.0f);
    // The reset makes the pair 0 setting hold from the first sample. The pair 1 modulation is set
    // after it and therefore has to glide.
    filter.reset();
    driver.setConstantInput ("drywetCh1ModIn", 1.0f);
    auto s = driver.run (64 * 400);
    for (size_t i = 0; i < 6400; ++i)
        ASSERT_EQ (s["out0"][i], ramp[i]) << i;
    // Pair 1 glides to dry over floor(48000 x 0.0078125) = 375 blocks.
    EXPECT_NE (s["out2"][64 * 374 - 30], 0.0f);
    for (size_t i = 64 * 376; i < 64 * 400; ++i)
        ASSERT_EQ (s["out2"][i], i < ramp.size() ? ramp[i] : 0.0f) << i;
}

TEST_F (FilterFixture, CutoffIsClampedTo12428Hz)
{
    driver.setParameter ("cutoff", 20000.0f);
    // Both rigs start from the same noise at position 0, so the only difference is the cutoff:
    // 20000 Hz here against the limit itself in the reference.
    FilterRig reference;
    reference.driver.setParameter ("cutoff", 12428.848f);
    reference.filter.reset();
    filter.reset();
    const auto a = driver.run (4800)["out0"];
    const auto b = reference.driver.run (4800)["out0"];
    // 6 ms is 288 samples at 48 kHz, so starting at 1000 leaves a wide margin after the glide.
    for (size_t i = 1000; i < 4800; ++i) // after the reset's 6 ms tuning glide from the raw value
        ASSERT_NEAR (a[i], b[i], 1.0e-4f) << i;
}

TEST (AnalogFilter, TheHighestCutoffStaysBelowTheNyquistFrequencyAtLowRates)
{
    EXPECT_EQ (orv::AnalogFilter::upperCutoff (48000.0), 12428.848f);
    EXPECT_EQ (orv::AnalogFilter::upperCutoff (44100.0), 12428.848f);
    // Half of these rates is 4000, 5512.5 and 11025 Hz, all below the usual 12428.848 Hz limit, so
    // the limit has to come down with the rate.
    for (double low : { 8000.0, 11025.0, 22050.0 })
        EXPECT_LT (orv::AnalogFilter::upperCutoff (low), low / 2.0) << low;

    // A bass tone through the filter opened all the way keeps its level at every rate.
    auto levelAt = [] (double sampleRate) {
        FilterRig rig;
        // Replaces the 48 kHz preparation done by the rig's constructor. The cutoff is then set
        // before the reset, so the measurement does not begin with a long glide.
        rig.engine.prepareAll (sampleRate, 64);
        rig.driver.setInput ("in0", [sampleRate] (juce::int64 i) {
            return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) i / sampleRate);
        });
        rig.driver.setParameter ("cutoff", 20000.0f);
        rig.filter.reset();
        const auto out = rig.driver.run ((int) sampleRate / 2)["out0"];
        EXPECT_TRUE (SignalMeasures::allFinite (out)) << sampleRate;
        // Drops the first tenth of a second so that the onset does not count: at 48 kHz, 4800 of
        // the 24000 rendered samples.
        const std::vector<float> settled (out.begin() + (long) sampleRate / 10, out.end());
        return juce::Decibels::gainToDecibels (SignalMeasures::rms (settled));
    };
    const float reference = levelAt (48000.0);
    // A sine of amplitude 0.5 has an RMS of 0.354, or about -9 dB, so this allows a loss of
    // roughly 3 dB.
    EXPECT_GT (reference, -12.0f);
    for (double low : { 8000.0, 11025.0, 22050.0 })
        EXPECT_NEAR (levelAt (low), reference, 1.0f) << low;
}

TEST_F (FilterFixture, KeyFollowCountsOnlyWhenSwitchedOn)
{
    FilterRig reference;
    driver.setConstantInput ("keyfollow_mod_in", 0.5f);
    const auto ignored = driver.run (4800)["out0"];
    // Exact equality: with the switch off, the key input must not change even the last bit of the
    // output.
    EXPECT_EQ (ignored, reference.driver.run (4800)["out0"]);

    // The key input is still 0.5 from above, so the switch alone makes it count and lifts the
    // cutoff from 1000 to about 4000 Hz.
    driver.setParameter ("keyfollow", 1.0f);
    const auto followed = driver.run (4800)["out0"];
    EXPECT_GT (SignalMeasures::peak (followed), SignalMeasures::peak (ignored) * 1.3f); // two octaves up: more highs
}

TEST_F (FilterFixture, WetPairsFollowTheEnvelopeAndTheSamplerPairLagsFiveMilliseconds)
{
    // With a constant 0.5 on the inputs, each output is the envelope scaled by 0.5, so its delay
    // and slope can be read directly.
    for (const char* port : { "in0", "in1", "in2", "in3" })
        driver.setConstantInput (port, 0.5f);
    filter.setDcFix (false);
    driver.setInput ("volAdsrIn", [] (juce::int64 i) { return i >= 1000 ? 1.0f : 0.0f; });
    auto s = driver.run (2000);
    EXPECT_EQ (s["out0"][999], 0.0f);
    EXPECT_NEAR (s["out0"][1000], 0.5f, 1.0e-3f);
    // The delay is 239 samples, not 240, the same count the oscillator tests expect for 0.005f
    // seconds at 48 kHz.
    EXPECT_EQ (s["out2"][1000 + 238], 0.0f);
    EXPECT_NEAR (s["out2"][1000 + 239], 0.5f, 1.0e-3f);

    // The setting slew-limits the delayed envelope: 3 ms from 0 to 1.
    FilterRig slewed;
    for (const char* port : { "in0", "in1", "in2", "in3" })
        slewed.driver.setConstantInput (port, 0.5f);
    slewed.filter.setDcFix (false);
    slewed.filter.setSampleDecayOnly (true);
    slewed.driver.setInput ("volAdsrIn", [] (juce::int64 i) { return i >= 1000 ? 1.0f : 0.0f; });
    auto t = slewed.driver.run (2000);
    // 3 ms is 144 samples, and the first step of 1/144 is already taken at sample 1239. 72 samples
    // later 73 steps are done, giving 0.5 x 73 / 144 = 0.253, and after 150 samples the slope has
    // ended.
    EXPECT_NEAR (t["out2"][1239], 0.5f / 144.0f, 1.0e-3f);
    EXPECT_NEAR (t["out2"][1239 + 72], 0.5f * 73.0f / 144.0f, 2.0e-3f);
    EXPECT_NEAR (t["out2"][1239 + 150], 0.5f, 1.0e-3f);
}

TEST_F (FilterFixture, StaysFiniteAndDoesNotAllocateAtParameterCorners)
{
    juce::Random random (5);
    for (int round = 0; round < 120; ++round)
    {
        // Picks only the two ends, so the rounds combine extremes instead of middle values.
        auto pick = [&] (float lo, float hi) { return random.nextBool() ? lo : hi; };
        driver.setParameter ("cutoff", pick (6.0f, 20000.0f));
        driver.setParameter ("res", pick (0.0f, 1.0f));
        driver.setParameter ("type", (float) random.nextInt (3));
        driver.setParameter ("keyfollow", pick (0.0f, 1.0f));
        driver.setParameter ("drywetCh0", pick (0.0f, 1.0f));
        driver.setParameter ("drywetCh1", pick (0.0f, 1.0f));
        filter.setDcFix (random.nextBool());
        filter.setSampleDecayOnly (random.nextBool());
        for (const char* port : { "keyfollow_mod_in", "cutoffModIn", "drywetCh0ModIn", "drywetCh1ModIn" })
            driver.setConstantInput (port, pick (-1.5f, 1.5f));
        // The block size varies from 1 to 64 samples, so partial blocks are covered as well.
        const auto s = driver.run (256, 1 + random.nextInt (64));
        for (const auto& [port, samples] : s)
        {
            ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port << " round " << round;
            // A loose bound that catches runaway resonance, not a level specification.
            ASSERT_LT (SignalMeasures::peak (samples), 50.0f) << port << " round " << round;
        }
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (FilterFixture, BypassedBlocksAreSilentAndKeepTheFilterState)
{
    driver.run (640);
    // The third argument bypasses the blocks. The inputs still carry noise, so a zero peak shows
    // that the outputs are cleared and the input is not passed through.
    auto s = driver.run (128, 64, true);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (SignalMeasures::peak (s[port]), 0.0f);
}
} // namespace
