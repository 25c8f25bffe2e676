/*
 * Runs the compressor inside a real processor graph and compares its output and meters with values
 * worked out by hand from the threshold, ratio, release and mix settings. A rig sets the
 * parameters, prepares the engine, then feeds inputs through the driver, whose run returns one
 * stream per output port. Steady inputs check the static curve, mix and meters, while a stepped
 * input checks timing. One test reads the meters from a second thread during rendering, and the
 * last suite repeats at three sample rates.
 */
#include "engine/effects/Compressor.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr const char* moduleId = "fx1-fx0-Compressor1";

/** One compressor of the real graph, its parameters set before it is prepared. */
struct CompressorRig
{
    // The side chain default is written first so that a test can turn it back on through its own
    // settings. Preparing comes last, once the parameters have their values.
    CompressorRig (double rate, std::initializer_list<std::pair<const char*, float>> settings)
    {
        driver.setParameter ("sidechainon", 0.0f); // on by default: detect from channels 0 and 2
        for (const auto& [name, value] : settings)
            driver.setParameter (name, value);
        engine.prepareAll (rate, 64);
    }

    // Declaration order matters: members initialise from top to bottom, and both the compressor
    // reference and the driver need a constructed engine.
    GraphTestProcessor engine;
    orv::Compressor& compressor = engine.module<orv::Compressor> (moduleId);
    ModuleSignalDriver driver { engine, compressor };
};

// Expects a positive gain: zero gives minus infinity and a negative ratio gives NaN.
float toDb (float gain) { return 20.0f * std::log10 (gain); }
} // namespace

TEST (Compressor, StaticCurveReducesByOverTimesOneOverRatioMinusOne)
{
    // 12 dB over a -20 dB threshold, fully wet.
    struct Case { float ratio; float reductionDb; };
    // The input sits at -8 dB, 12 dB over the threshold, so ratio 16 gives 12 * (1/16 - 1) =
    // -11.25 dB and ratio 1 gives none.
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 2.0f, -6.0f }, Case { 4.0f, -9.0f }, Case { 16.0f, -11.25f } })
    {
        CompressorRig rig (48000.0, { { "threshold", -20.0f }, { "ratio", c.ratio }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
        const float input = std::pow (10.0f, -8.0f / 20.0f);
        rig.driver.setConstantInput ("in0", input);
        rig.driver.setConstantInput ("in3", 0.5f); // every channel gets the same gain
        const auto out = rig.driver.run (2048);
        EXPECT_NEAR (toDb (out.at ("out0").back() / input), c.reductionDb, 0.01f) << c.ratio;
        EXPECT_NEAR (toDb (out.at ("out3").back() / 0.5f), c.reductionDb, 0.01f) << c.ratio;
        EXPECT_EQ (rig.driver.processAllocations, 0u);
    }
}

TEST (Compressor, ReductionStartsOneLookaheadAheadAndReleasesWithTheReleaseTime)
{
    const double rate = 48000.0;
    const float release = 0.1f;
    CompressorRig rig (rate, { { "threshold", -20.0f }, { "ratio", 16.0f }, { "release", release }, { "drywetCh0", 1.0f } });
    const juce::int64 onset = 2000, offset = 6000;
    // The loud part is 0 dB, 20 dB over the threshold, so its reduction settles at 20 * (1/16 - 1)
    // = -18.75 dB. The quiet part is -60 dB and asks for no reduction.
    rig.driver.setInput ("in0", [=] (juce::int64 i) { return i >= onset && i < offset ? 1.0f : 0.001f; });
    const auto out = rig.driver.run (20000).at ("out0");
    // Dividing by the input at the same index works only because the output lines up with the
    // undelayed input.
    auto gainDb = [&] (juce::int64 i) { return toDb (out[(size_t) i] / (i >= onset && i < offset ? 1.0f : 0.001f)); };

    // A linear ramp over the 240 samples before the detector's onset (the inputs are not delayed).
    EXPECT_NEAR (gainDb (onset - 241), 0.0f, 1e-3f);
    EXPECT_NEAR (gainDb (onset - 120), 0.5f * gainDb (onset), 0.2f);
    EXPECT_NEAR (gainDb (offset - 1), -18.75f, 0.01f);

    // After the loud part the reduction falls to 1/e of its depth one release time
    // later, seen one lookahead late.
    const float depth = gainDb (offset - 1);
    // If the gain never recovers this stays -1, and the difference of -6001 fails the check below.
    juce::int64 crossing = -1;
    for (juce::int64 i = offset; i < (juce::int64) out.size(); ++i)
        if (gainDb (i) > depth / std::exp (1.0f))
        {
            crossing = i;
            break;
        }
    // Expected is 4800 + 240 = 5040 samples, give or take 96.
    EXPECT_NEAR ((double) (crossing - offset), release * rate + 240.0, 0.02 * release * rate);
}

TEST (Compressor, KneeAttackAndSilentOrMissingDetectorLeaveTheSignalAlone)
{
    auto render = [] (std::initializer_list<std::pair<const char*, float>> settings, float in2) {
        CompressorRig rig (48000.0, settings);
        rig.driver.setConstantInput ("in0", 0.9f);
        rig.driver.setConstantInput ("in1", 0.9f);
        rig.driver.setConstantInput ("in2", in2);
        return rig.driver.run (1024);
    };
    // Both renders use a fresh rig and the same inputs, so the outputs can be compared sample for
    // sample: changing knee and attack must not alter a single value.
    const auto base = render ({ { "threshold", -30.0f }, { "ratio", 8.0f }, { "drywetCh0", 1.0f } }, 0.0f);
    const auto changed = render ({ { "threshold", -30.0f }, { "ratio", 8.0f }, { "drywetCh0", 1.0f }, { "knee", 30.0f }, { "attack", 0.2f } }, 0.0f);
    EXPECT_EQ (base.at ("out0"), changed.at ("out0"));
    EXPECT_LT (base.at ("out0").back(), 0.5f); // it does compress

    // Side chain on with nothing on channel 2: no reduction at all.
    const auto sidechain = render ({ { "threshold", -60.0f }, { "ratio", 16.0f }, { "drywetCh0", 1.0f }, { "sidechainon", 1.0f } }, 0.0f);
    for (float v : sidechain.at ("out1"))
        ASSERT_EQ (v, 0.9f);
}

TEST (Compressor, DryWetAndOutputGainActOnTheWetPathOnly)
{
    // At mix 0 the 10 dB output gain must leave the dry 0.5 untouched. At mix 0.5 the dry and wet
    // signals add to nearly twice the input, 0.5 * 2 * 0.999 = 0.4995 * 2 = 0.999, instead of
    // averaging.
    struct Case { float mix; float outGain; float expected; };
    // Ratio 1: the wet signal is the input times the output gain.
    for (const auto& c : { Case { 0.0f, 10.0f, 0.5f }, Case { 1.0f, -10.0f, 0.5f * std::pow (10.0f, -0.5f) },
                           Case { 0.5f, 0.0f, 0.5f * 2.0f * 0.999f } })
    {
        CompressorRig rig (48000.0, { { "ratio", 1.0f }, { "outGain", c.outGain }, { "drywetCh1", c.mix } });
        rig.driver.setConstantInput ("in2", 0.5f);
        EXPECT_NEAR (rig.driver.run (256).at ("out2").back(), c.expected, 1e-5f) << c.mix;
    }
}

TEST (Compressor, MetersStartSilentAndBypassPassesTheSynthPair)
{
    CompressorRig rig (48000.0, {});
    EXPECT_EQ (rig.compressor.getValue ("maxRMS"), -100.0f);
    EXPECT_EQ (rig.compressor.getValue ("maxGR"), 0.0f);
    // A name the compressor does not know reads as 0.
    EXPECT_EQ (rig.compressor.getValue ("other"), 0.0f);

    for (int c = 0; c < 4; ++c)
        rig.driver.setConstantInput ("in" + juce::String (c), 0.1f * static_cast<float> (c + 1));
    const auto out = rig.driver.run (64, 64, true);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (out.at ("out" + juce::String (c))[10], 0.1f * static_cast<float> (c + 1)) << c;
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (out.at ("out" + juce::String (c))[10], 0.0f) << c; // the sampler pair keeps what it held

    rig.driver.run (64);
    EXPECT_NEAR (rig.compressor.getValue ("maxRMS"), 20.0f * std::log10 (0.3f), 1e-3f); // 0.1 + 0.2
}

TEST (Compressor, ConcurrentMeterReadsSeeOnlyPublishedBlockValues)
{
    CompressorRig rig (48000.0, { { "threshold", -30.0f }, { "ratio", 8.0f } });
    for (int c = 0; c < 4; ++c)
        rig.driver.setConstantInput ("in" + juce::String (c), 0.8f);

    // Cleared after the last block, so the polling loop below ends on its own. Nothing before the
    // join may return early, because destroying a joinable std::thread terminates the process.
    std::atomic<bool> rendering { true };
    std::thread renderThread ([&] {
        for (int b = 0; b < 300; ++b)
            rig.driver.run (64);
        rendering = false;
    });

    bool sane = true, sawReduction = false;
    while (rendering.load())
    {
        const float gr = rig.compressor.getValue ("maxGR");
        const float rms = rig.compressor.getValue ("maxRMS");
        // Gain reduction may never be positive, and the level must lie between the -100 dB floor
        // and 10 dB; the steady level here is about 4.1 dB.
        sane = sane && std::isfinite (gr) && gr <= 0.0f && std::isfinite (rms) && rms >= -100.0f && rms <= 10.0f;
        sawReduction = sawReduction || gr < -1.0f;
        std::this_thread::yield();
    }
    renderThread.join();

    EXPECT_TRUE (sane);
    // Rendering may finish before the loop catches a reduced block, so the final meter value
    // counts as well.
    EXPECT_TRUE (sawReduction || rig.compressor.getValue ("maxGR") < -1.0f);
    EXPECT_NEAR (rig.compressor.getValue ("maxRMS"), 20.0f * std::log10 (1.6f), 0.1f); // 0.8 + 0.8
}

class CompressorConformance : public ::testing::TestWithParam<double>
{
};

TEST_P (CompressorConformance, FiniteForSilenceAndFullScaleWithoutAllocating)
{
    // The 10 dB output gain alone would raise full scale to about 3.16, so the peak limit of 4
    // leaves little room above the wet path.
    CompressorRig rig (GetParam(), { { "threshold", -60.0f }, { "ratio", 16.0f }, { "outGain", 10.0f }, { "drywetCh0", 0.7f }, { "drywetCh1", 1.0f } });
    for (float level : { 0.0f, 1.0f, -1.0f })
    {
        for (int c = 0; c < 4; ++c)
            rig.driver.setConstantInput ("in" + juce::String (c), level);
        // The rig is kept across levels, so each run starts from the state the previous level
        // left, including the jump from 1 to -1.
        for (const auto& [port, stream] : rig.driver.run (2000, 37))
        {
            EXPECT_TRUE (SignalMeasures::allFinite (stream)) << port;
            EXPECT_LT (SignalMeasures::peak (stream), 4.0f) << port;
        }
    }
    EXPECT_EQ (rig.driver.processAllocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (Rates, CompressorConformance, ::testing::Values (44100.0, 48000.0, 96000.0));
