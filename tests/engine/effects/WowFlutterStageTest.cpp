/*
 * Checks the stage's delay behaviour against figures worked out by hand: the delay at rest, the
 * pitch swing of wow and of flutter, the limits at full settings, the removal of DC and the delay
 * formula itself. Pitch is measured from the zero crossings of a delayed sine, since a changing
 * delay bends its frequency. Each test applies its settings before prepare and then processes in
 * blocks, and reads delay and phases from the stage where the output alone would not show them.
 */
#include "engine/effects/WowFlutterStage.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Settings
{
    float rate, depth, wowRate, wowDepth;
};

void apply (WowFlutterStage& stage, const Settings& s)
{
    stage.rate.set (s.rate);
    stage.depth.set (s.depth);
    stage.wowRate.set (s.wowRate);
    stage.wowDepth.set (s.wowDepth);
}

// Takes x by value, processes it in place and returns it, so the caller's signal survives. The
// last block is shorter when the length is not a multiple of block.
std::vector<float> run (WowFlutterStage& stage, std::vector<float> x, int block = 64)
{
    for (size_t start = 0; start < x.size(); start += static_cast<size_t> (block))
        stage.process (x.data() + start, static_cast<int> (std::min<size_t> (static_cast<size_t> (block), x.size() - start)));
    return x;
}

/** Frequency of every full cycle (rising zero crossing to the next), Hz. */
std::vector<double> cycleFrequencies (const std::vector<float>& x, double rate, size_t skip)
{
    std::vector<double> crossings, f;
    // The crossing is placed between samples by a straight line: with -0.25 before and 0.75 after,
    // it lies 0.25 past the earlier sample. Whole-sample positions would be too coarse, as a 1000
    // Hz cycle at 48000 Hz is just 48 samples long.
    for (size_t i = skip + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + x[i - 1] / static_cast<double> (x[i - 1] - x[i]));
    // Every frequency needs two crossings, so fewer than two give an empty result.
    for (size_t k = 1; k < crossings.size(); ++k)
        f.push_back (rate / (crossings[k] - crossings[k - 1]));
    return f;
}
} // namespace

TEST (WowFlutterStage, DelaysByAboutThreeHundredFiftyTwoSamplesAtRest)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        WowFlutterStage stage;
        apply (stage, { 0.0f, 0.0f, 0.0f, 0.0f });
        stage.prepare (rate);
        std::vector<float> x (1024, 0.0f);
        // The impulse sits at index 0, so the index of the output peak is the delay itself.
        x[0] = 1.0f;
        const auto y = run (stage, x);
        const auto peakAt = std::max_element (y.begin(), y.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - y.begin();
        // Both depths sit at their floor of 0.001: 350 + 1000 x 0.001 x 2 = 352, less about 0.27
        // for the flutter at its starting phases, leaves 351.7.
        EXPECT_NEAR (static_cast<double> (peakAt), 351.7, 1.0) << rate;
        EXPECT_NEAR (stage.getLastDelay(), 351.7f, 0.5f) << rate;
    }
}

TEST (WowFlutterStage, WowBendsASineByTheExpectedPitchAtEveryRate)
{
    // Aw = 0.5^3; the delay swings 1000 Aw (1 + cos) samples at 4.5^0.5 - 1 Hz, so the
    // pitch moves by +-f x 1000 Aw x 2 pi fw / rate: fixed samples, so less at higher rates.
    const double tone = 1000.0, wowHz = std::sqrt (4.5) - 1.0, aw = 0.125;
    for (double rate : { 48000.0, 96000.0 })
    {
        WowFlutterStage stage;
        apply (stage, { 0.0f, 0.0f, 0.5f, 0.5f });
        stage.prepare (rate);
        // Three seconds cover more than three wow cycles at 1.12 Hz, so both extremes of the pitch
        // occur.
        const auto length = static_cast<size_t> (3.0 * rate);
        std::vector<float> x (length);
        for (size_t i = 0; i < length; ++i)
            x[i] = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * tone * static_cast<double> (i) / rate));
        // Skips the first 0.2 s, while the depth is still gliding up from its floor.
        const auto f = cycleFrequencies (run (stage, x), rate, static_cast<size_t> (0.2 * rate));

        // About 18.4 Hz at 48000 Hz and half of that at 96000 Hz.
        const double expected = tone * 1000.0 * aw * 2.0 * juce::MathConstants<double>::pi * wowHz / rate;
        EXPECT_NEAR (*std::max_element (f.begin(), f.end()) - tone, expected, 0.1 * expected) << rate;
        EXPECT_NEAR (tone - *std::min_element (f.begin(), f.end()), expected, 0.1 * expected) << rate;
    }
}

TEST (WowFlutterStage, FlutterAloneModulatesFasterAndLess)
{
    // Flutter at 0.1 x 1000^0.5 = 3.16 Hz, depth sqrt (0.125 x 81 / 625) = 0.127; wow off.
    const double rate = 48000.0, tone = 1000.0;
    WowFlutterStage stage;
    apply (stage, { 0.5f, 0.5f, 0.0f, 0.0f });
    stage.prepare (rate);
    std::vector<float> x (static_cast<size_t> (2.0 * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * tone * static_cast<double> (i) / rate));
    const auto f = cycleFrequencies (run (stage, x), rate, 4800);
    const double deviation = *std::max_element (f.begin(), f.end()) - tone;

    // Largest delay slope: 0.127 x 2 pi x 3.16 x (230 + 2 x 80 + 3 x 99) samples/s at most.
    const double bound = tone * 0.127 * 2.0 * juce::MathConstants<double>::pi * 3.1623 * (230.0 + 160.0 + 297.0) / rate;
    EXPECT_GT (deviation, 0.2 * bound);
    EXPECT_LT (deviation, 1.05 * bound);
}

TEST (WowFlutterStage, DelayAndPhasesStayInRangeAtTheLargestSettings)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        WowFlutterStage stage;
        apply (stage, { 1.0f, 1.0f, 1.0f, 1.0f });
        stage.prepare (rate);
        float longest = 0.0f;
        std::vector<float> block (64, 1.0f);
        for (int b = 0; b < 3000; ++b)
        {
            stage.process (block.data(), 64);
            ASSERT_TRUE (SignalMeasures::allFinite (block));
            longest = std::max (longest, stage.getLastDelay());
            for (int p = 0; p < 4; ++p)
            {
                ASSERT_GE (stage.getPhase (p), 0.0f);
                ASSERT_LT (stage.getPhase (p), 6.2831855f);
            }
            // process overwrote the block with its output, so it is filled again, with the sign
            // changing from block to block.
            std::fill (block.begin(), block.end(), (b % 2) == 0 ? -1.0f : 1.0f);
        }
        // Wow gives at most 1000 x (1 + 1), flutter 0.36 x (230 + 80 + 99), and 350 is fixed,
        // about 2497 samples together.
        EXPECT_LT (longest, 2000.0f + 0.36f * 409.0f + 350.0f) << rate;
        // Shows that the run really came near long delays, so the upper limit was put to the test.
        EXPECT_GT (longest, 1500.0f) << rate;
    }
}

TEST (WowFlutterStage, RemovesDcThroughItsHighPass)
{
    WowFlutterStage stage;
    apply (stage, { 0.2f, 0.6f, 0.2f, 0.6f });
    stage.prepare (48000.0);
    const auto y = run (stage, std::vector<float> (48000, 0.5f));
    // Looks at the second half only, after the delay line has filled and the high-pass has settled
    // on the constant input.
    EXPECT_LT (SignalMeasures::peak (y, 24000), 1.0e-3f);
}

TEST (WowFlutterStage, DelayFollowsTheCosinesOfItsPhasesAtEveryBlockSize)
{
    // The delay written out with a cosine per oscillator, from the phases the stage reports.
    auto expectedDelay = [] (const WowFlutterStage& stage)
    {
        const auto cube = [] (float v) { return static_cast<double> (v) * v * v; };
        // The same floor of 0.001 as in the stage; without it the two would part at small depths.
        const double aw = std::max (0.001, cube (stage.wowDepth.get()));
        const double af = std::max (0.001, std::sqrt (cube (stage.depth.get()) * 81.0 / 625.0));
        // After a block the reported phase belongs to its last sample, the same one that
        // getLastDelay describes, so the two can be compared directly.
        auto phase = [&] (int p) { return static_cast<double> (stage.getPhase (p)); };
        const double flutter = -230.0 * std::cos (phase (1)) - 80.0 * std::cos (phase (2) + 10.2101765) - 99.0 * std::cos (phase (3) - 0.31415927);
        return 1000.0 * aw * (1.0 + std::cos (phase (0))) + af * flutter + 350.0;
    };

    for (const Settings& s : { Settings { 0.5f, 0.3f, 0.3f, 0.6f }, Settings { 1.0f, 1.0f, 1.0f, 1.0f } })
        for (int block : { 1, 64, 512 })
        {
            WowFlutterStage stage;
            apply (stage, s);
            stage.prepare (48000.0);
            double worst = 0.0;
            std::vector<float> x (static_cast<size_t> (block), 0.0f);
            // Whole blocks only: a block of 512 gives 39 passes and 19968 samples.
            for (int k = 0; k < 20000 / block; ++k)
            {
                stage.process (x.data(), block);
                if (k * block >= 4800) // glides settled
                    worst = std::max (worst, std::abs (static_cast<double> (stage.getLastDelay()) - expectedDelay (stage)));
            }
            // The stage's float phases round by up to 2.4e-7 rad a step, so within a block its
            // exact oscillators and their cosines part by that much per sample of the block,
            // times at most 1400 samples of cosine amplitude; plus the float delay's own rounding.
            EXPECT_LT (worst, 0.001 + block * 2.4e-7 * 1400.0) << block << " " << s.rate;
        }
}
