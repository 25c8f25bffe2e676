/*
 * Drives the master limiter and the widener with synthetic signals and checks level, delay,
 * reduction timing, bypass and numerical behaviour. LimiterRig supplies a freshly prepared graph,
 * and its driver feeds named inputs, runs blocks and returns one sample stream per output port.
 * Expected output is counted from the fixed look-ahead, so output sample i comes from input sample
 * i - 239. The last two tests render the same signals twice through renderLimiter, with wide
 * vectors forbidden and then allowed, and expectTheSameSamples demands identical results.
 */
#include "engine/voice/Limiter.h"
#include "engine/voice/Widener.h"
#include "shared/dsp/CpuFeatures.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
// The float 0.005f lies slightly below 0.005, so the product is just under 240 and truncates to
// 239. The delay expectations below are built on this count; a look-ahead rounded to 240 would
// shift the exact comparisons by one sample.
constexpr size_t lookahead = 239; // trunc(0.005f x 48000)

/** The master limiter (the maximizer) of a fresh graph at 48 kHz. */
struct LimiterRig
{
    // Parameters go in before prepareAll, and reset comes last so that no threshold ramp from an
    // earlier value colours the first samples.
    explicit LimiterRig (float threshold, float width = 0.0f)
    {
        driver.setParameter ("threshold", threshold);
        driver.setParameter ("width", width);
        engine.prepareAll (rate, 64);
        limiter.reset(); // thresholds at the parameter at once
    }

    // Declaration order matters: limiter is a reference into engine and driver uses both, so
    // engine has to be constructed first and destroyed last.
    GraphTestProcessor engine;
    orv::Limiter& limiter = engine.module<orv::Limiter> ("master2-master0-Limiter1");
    ModuleSignalDriver driver { engine, limiter };
};

TEST (Limiter, SettlesAtTheHysteresisLevelOnALoudConstant)
{
    LimiterRig rig (0.0f);
    rig.driver.setConstantInput ("in0", 2.0f);
    rig.driver.setConstantInput ("in1", 2.0f);
    auto s = rig.driver.run (9600);
    // An input of 2.0 is +6.02 dB; with 8.10 dB of reduction it leaves at -2.08 dB, which is
    // 10^(-2.08 / 20) = 0.787. The three expectations state one result in different forms, so a
    // changed reduction has to be carried into the others.
    EXPECT_NEAR (rig.limiter.getValue ("gainR_ch0"), -8.10f, 0.01f);
    EXPECT_NEAR (s["out0"].back(), 0.787f, 0.001f);
    EXPECT_NEAR (20.0 * std::log10 (s["out1"].back()), -2.08, 0.01);
    // A name the limiter does not publish reads as 0 rather than failing.
    EXPECT_EQ (rig.limiter.getValue ("somethingElse"), 0.0f);
}

TEST (Limiter, FadedOutAtTheTopOfItsRangeItOnlyDelays)
{
    LimiterRig rig (3.0f);
    rig.driver.setInput ("in0", [] (juce::int64 i) { return 1.7f * (float) std::sin (0.013 * (double) i); });
    auto s = rig.driver.run (4096);
    // The comparison is exact although the signal peaks at 1.7, above full scale: at this
    // threshold not even a gain that rounds may touch the samples. The first 239 outputs are
    // skipped because they precede the delayed input.
    for (size_t i = lookahead; i < 4096; ++i)
        ASSERT_EQ (s["out0"][i], 1.7f * (float) std::sin (0.013 * (double) (i - lookahead))) << i;
}

TEST (Limiter, LowThresholdRaisesAQuietSignalByTheSameDecibels)
{
    LimiterRig rig (-6.0f);
    rig.driver.setInput ("in0", [] (juce::int64 i) { return 0.4f * (float) std::sin (0.01 * (double) i); });
    auto s = rig.driver.run (4096);
    // The make-up for -6 dB is 10^(6 / 20) = 1.995, which lifts the 0.4 peak to 0.798. That stays
    // below full scale, so the reduction has to remain exactly 0.
    const float makeup = std::pow (10.0f, 6.0f / 20.0f);
    for (size_t i = lookahead; i < 4096; i += 7)
        ASSERT_NEAR (s["out0"][i], makeup * 0.4f * (float) std::sin (0.01 * (double) (i - lookahead)), 1.0e-5f) << i;
    EXPECT_EQ (rig.limiter.getValue ("gainR_ch0"), 0.0f);
}

/** The output never rises above 0 dBFS while the limiter is engaged, whatever the signal. */
TEST (Limiter, NeverExceedsFullScale)
{
    using Signal = ModuleSignalDriver::Signal;
    juce::Random random (9);
    std::vector<float> noise (48000);
    for (auto& v : noise)
        v = (random.nextFloat() * 2.0f - 1.0f) * 6.0f;
    // The signals stress different moments: loud bursts of 3000 samples after equal silence,
    // single-sample peaks 80 times above their surroundings, dense random peaks, and a jump from
    // 0.01 to 30 that does not fall back.
    const std::vector<std::pair<const char*, Signal>> signals {
        { "burst", [] (juce::int64 i) { return (i / 3000) % 2 == 0 ? 0.0f : 4.0f * (float) std::sin (0.05 * (double) i); } },
        { "clicks", [] (juce::int64 i) { return i % 1777 == 0 ? 8.0f : 0.1f; } },
        { "noise", [noise] (juce::int64 i) { return noise[(size_t) i % noise.size()]; } },
        { "step", [] (juce::int64 i) { return i < 5000 ? 0.01f : 30.0f; } },
    };
    for (float threshold : { 0.0f, -0.5f, -12.0f, -60.0f, 1.0f, 2.0f })
        for (const auto& [name, signal] : signals)
        {
            // A new rig for each pair keeps the reduction left by one signal from hiding an
            // overshoot of the next. The right channel gets the inverted signal at half level, so
            // the two channels do not carry the same peaks.
            LimiterRig rig (threshold);
            rig.driver.setInput ("in0", signal);
            rig.driver.setInput ("in1", [signal] (juce::int64 i) { return -0.5f * signal (i); });
            auto s = rig.driver.run (24000);
            EXPECT_LE (SignalMeasures::peak (s["out0"]), 1.0f + 1.0e-5f) << name << " at " << threshold << " dB";
            EXPECT_LE (SignalMeasures::peak (s["out1"]), 1.0f + 1.0e-5f) << name << " at " << threshold << " dB";
        }
}

TEST (Limiter, ReducesGainBeforeAClickReachesTheOutput)
{
    LimiterRig rig (0.0f);
    rig.driver.setInput ("in0", [] (juce::int64 i) { return i == 2000 ? 4.0f : 0.5f; });
    auto out = rig.driver.run (5000)["out0"];
    const size_t click = 2000 + lookahead;
    EXPECT_LE (out[click], 1.0f + 1.0e-5f);
    EXPECT_LT (out[click - 100], 0.49f);  // already on its way down
    // Output 2001 is one sample after the click entered the look-ahead, so the gain has barely
    // begun to fall.
    EXPECT_NEAR (out[click - 238], 0.5f, 0.01f);
    EXPECT_NEAR (out[click + 1500], 0.5f, 0.001f); // recovered (2 ms release)
}

TEST (Limiter, SilenceGivesSilenceAndNoReduction)
{
    LimiterRig rig (-20.0f, 1.0f);
    auto s = rig.driver.run (9600);
    EXPECT_EQ (SignalMeasures::peak (s["out0"]), 0.0f);
    EXPECT_EQ (SignalMeasures::peak (s["out1"]), 0.0f);
    EXPECT_EQ (rig.limiter.getValue ("gainR_ch0"), 0.0f);
    EXPECT_EQ (rig.limiter.getValue ("gainR_ch1"), 0.0f);
}

TEST (Limiter, BypassedBlocksAreSilentAndEmptyTheDelays)
{
    LimiterRig rig (0.0f);
    // Fills the delays with 0.5 first, so that leftovers would be visible after the bypass.
    rig.driver.setConstantInput ("in0", 0.5f);
    rig.driver.run (1000);
    auto bypassed = rig.driver.run (64, 64, true);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (SignalMeasures::peak (bypassed[port]), 0.0f);
    auto after = rig.driver.run (512)["out0"];
    // Old audio would show up in the first 239 samples; exact zeros prove that the bypassed block
    // discarded it. The input is still 0.5, so it reappears once the look-ahead has refilled,
    // checked at sample 249.
    EXPECT_EQ (SignalMeasures::peak (std::vector<float> (after.begin(), after.begin() + (long) lookahead)), 0.0f);
    EXPECT_NEAR (after[lookahead + 10], 0.5f, 1.0e-4f);
}

TEST (Limiter, WidthSplitsAMonoSignalOnlyAboveItsFloor)
{
    // Reseeding with 1 in each call gives both widths the same noise, and feeding it to both
    // inputs means that a left-right difference can only come from the widening.
    auto render = [] (float width) {
        LimiterRig rig (0.0f, width);
        juce::Random random (1);
        std::vector<float> noise (9600);
        for (auto& v : noise)
            v = (random.nextFloat() - 0.5f) * 0.5f;
        rig.driver.setInput ("in0", noise);
        rig.driver.setInput ("in1", noise);
        return rig.driver.run (9600);
    };
    auto narrow = render (0.0111f);
    EXPECT_EQ (narrow["out0"], narrow["out1"]);
    auto wide = render (1.0f);
    double difference = 0.0;
    for (size_t i = 2000; i < 9600; ++i)
        difference = std::max (difference, (double) std::abs (wide["out0"][i] - wide["out1"][i]));
    EXPECT_GT (difference, 0.01);
}

TEST (Limiter, StaysFiniteAndDoesNotAllocateAtParameterCorners)
{
    LimiterRig rig (0.0f);
    juce::Random random (2);
    // The generator is captured by reference and also draws the parameters and block sizes, so
    // adding or moving a draw changes the whole sequence. Channel 0 reaches about 5000 in
    // magnitude while channel 1 stays at 1e-7 or 0.
    rig.driver.setInput ("in0", [&random] (juce::int64) { return (random.nextFloat() - 0.5f) * 1.0e4f; });
    rig.driver.setInput ("in1", [] (juce::int64 i) { return i % 2 == 0 ? 1.0e-7f : 0.0f; });
    for (int round = 0; round < 60; ++round)
    {
        rig.driver.setParameter ("threshold", random.nextBool() ? -60.0f : 3.0f);
        rig.driver.setParameter ("width", random.nextBool() ? 0.0f : 1.0f);
        auto s = rig.driver.run (640, 1 + random.nextInt (64));
        for (const auto& [port, samples] : s)
            ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port;
    }
    EXPECT_EQ (rig.driver.processAllocations, 0u);
}

TEST (Widener, SilenceStaysSilentAndAMonoSignalLeavesAsTwo)
{
    orvdsp::Widener widener;
    widener.prepare ({ 44100.0, 44100, 1 });
    widener.updateFilters();
    std::vector<float> zero (64, 0.0f), left (64), right (64);
    widener.process (zero.data(), zero.data(), left.data(), right.data(), 64, 0.9f);
    EXPECT_EQ (SignalMeasures::peak (left), 0.0f);

    // A 500 Hz tone: band 1 reaches the right output undelayed and the left only 0.03 s later.
    std::vector<float> tone (64);
    double maxDifference = 0.0;
    // Twenty blocks are 1280 samples, fewer than the 1323 that 0.03 s takes at 44.1 kHz, so the
    // delayed band has not yet reached the left output when the loop ends.
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 64; ++i)
            tone[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 500.0 * (block * 64 + i) / 44100.0);
        widener.process (tone.data(), tone.data(), left.data(), right.data(), 64, 0.9f);
        for (int i = 0; i < 64; ++i)
            maxDifference = std::max (maxDifference, (double) std::abs (left[(size_t) i] - right[(size_t) i]));
    }
    EXPECT_GT (maxDifference, 0.1);
}

/** Both outputs of the master limiter over `left` and `right`, on the wide or the portable path. */
ModuleSignalDriver::Streams renderLimiter (bool wide, const std::vector<float>& left, const std::vector<float>& right,
                                           std::initializer_list<float> thresholds, int block)
{
    // The setting has to be in force while LimiterRig prepares the engine, since the path is
    // chosen there. It goes back to true right after, so that later rigs are not left on the
    // portable path.
    orvnn::cpu::setWideVectorsAllowed (wide);
    LimiterRig rig (*thresholds.begin());
    orvnn::cpu::setWideVectorsAllowed (true);
    rig.driver.setInput ("in0", left);
    rig.driver.setInput ("in1", right);
    ModuleSignalDriver::Streams out;
    for (float threshold : thresholds)
    {
        rig.driver.setParameter ("threshold", threshold);
        // The thresholds share the length equally: 24000 samples and three thresholds give 8000
        // each. The division truncates, so a length that is no multiple of the count would lose
        // its tail.
        for (const auto& [port, samples] : rig.driver.run ((int) left.size() / (int) thresholds.size(), block))
            out[port].insert (out[port].end(), samples.begin(), samples.end());
    }
    return out;
}

/** Every sample of both outputs the same on both paths (not-a-number where both have one). */
void expectTheSameSamples (const ModuleSignalDriver::Streams& portable, const ModuleSignalDriver::Streams& wide, int block)
{
    for (const char* port : { "out0", "out1" })
    {
        const auto& a = portable.at (port);
        const auto& b = wide.at (port);
        ASSERT_EQ (a.size(), b.size());
        // Two silent streams would match trivially, so a real signal has to be present.
        EXPECT_GT (SignalMeasures::peak (a), 0.5f);
        for (size_t i = 0; i < a.size(); ++i)
        {
            // A not-a-number compares unequal even to itself, so a pair of them is skipped; one on
            // a single side still reaches the comparison and fails.
            if (! (std::isnan (a[i]) && std::isnan (b[i])))
            {
                ASSERT_EQ (a[i], b[i]) << port << " sample " << i << " block " << block;
            }
        }
    }
}
} // namespace

TEST (Limiter, EightSampleGroupsGiveTheSamplesOfTheFourSampleGroups)
{
    // The wide path (chosen in prepare where the processor has it) only takes resting
    // groups eight at a time: every sample must match the portable path, through quiet
    // and loud stretches, bursts, a not-a-number, and threshold moves that ramp the make-up.
    juce::Random random (9);
    std::vector<float> left (24000), right (24000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float level = (i / 2000) % 3 == 0 ? 0.00002f : ((i / 2000) % 3 == 1 ? 0.3f : 1.5f);
        left[i] = level * (std::sin (0.02f * (float) i) + 0.2f * (random.nextFloat() - 0.5f));
        right[i] = i % 4000 < 90 ? 2.0f * (random.nextFloat() - 0.5f) : 0.0f;
    }
    // Index 7001 lies in a quiet stretch, as 7001 / 2000 = 3 and 3 % 3 = 0.
    left[7001] = std::numeric_limits<float>::quiet_NaN();

    // 64 divides evenly into groups of eight, 37 leaves five samples over, and 5 is shorter than
    // one group.
    for (int block : { 64, 37, 5 })
        expectTheSameSamples (renderLimiter (false, left, right, { -6.0f, -1.0f, -12.0f }, block),
                              renderLimiter (true, left, right, { -6.0f, -1.0f, -12.0f }, block), block);
}

TEST (Limiter, AtAThresholdOf0dBTheWidePathGivesThePortableSamples)
{
    // At 0 dB the make-up is exactly 1 and the limit is full scale, which the wide path
    // checks with float comparisons: samples right at the comparison limits (full scale,
    // 1e-6, 0.01, the quiet floor), the quiet band in between, overs, a not-a-number,
    // and a move away from 0 dB and back must all give the portable path's samples.
    const float edges[] = { 1.0f, std::nextafter (1.0f, 2.0f), 0.000001f, std::nextafter (0.000001f, 0.0f), 0.01f,
                            std::nextafter (0.01f, 0.0f), 0.00001f, 0.003f, -0.0000005f, -1.0f };
    std::vector<float> left (24000), right (24000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float level = (i / 1500) % 4 == 0 ? 0.004f : ((i / 1500) % 4 == 1 ? 0.6f : ((i / 1500) % 4 == 2 ? 0.0000008f : 1.2f));
        left[i] = level * std::sin (0.013f * (float) i);
        // Ten values set against groups of eight: the same value lands on four different positions
        // modulo eight, so a comparison limit is met in several places of a group.
        right[i] = edges[i % std::size (edges)];
    }
    left[9003] = std::numeric_limits<float>::quiet_NaN();

    for (int block : { 64, 29 })
        expectTheSameSamples (renderLimiter (false, left, right, { 0.0f, -2.0f, 0.0f }, block),
                              renderLimiter (true, left, right, { 0.0f, -2.0f, 0.0f }, block), block);
}
