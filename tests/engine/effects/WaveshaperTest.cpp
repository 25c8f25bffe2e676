/*
 * Tests the waveshaper in two ways: its fold curves directly as a static function, and the whole
 * module through a driver that feeds signals and collects the outputs. The wet path is compared
 * with referenceWet, which rebuilds it from the fold function and two separate filters. Inputs are
 * functions of the sample index, so a test that replays or recomputes a signal must bring the
 * driver's position and the reference to the same start. Parameters set through settle take effect
 * at once, while those set directly on the driver glide.
 */
#include "engine/effects/Waveshaper.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

float sineAt (double hz, double rate, juce::int64 i, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
}

struct WaveshaperFixture : ::testing::Test
{
    void SetUp() override { prepare (48000.0); }

    void prepare (double newRate)
    {
        rate = newRate;
        module.prepare (rate, 64);
    }

    /** Sets parameters, then snaps the smoothers to them as a graph reset does. */
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        // Keeps the value that setParameter returns, since the references must use what the module
        // really received and not the number asked for.
        for (const auto& [name, value] : values)
            actual[name] = driver.setParameter (name, value);
        // The reset comes after all parameters are set; a smoother snapped earlier would still
        // glide towards a later value.
        module.reset();
    }

    std::map<juce::String, float> actual;

    // Feeds two pairs, in0 with in1 and in2 with in3, each made of two different sines so that a
    // missing half of a sum is noticed. With 110 and 220 the four inputs run at 110, 275, 220 and
    // 110 Hz.
    void feedPairs (double rate0, double rate1)
    {
        // A local copy, so the signals keep the rate of this call even if the fixture is prepared
        // again at another one.
        const double r = rate;
        driver.setInput ("in0", [=] (juce::int64 i) { return sineAt (rate0, r, i, 0.3f); });
        driver.setInput ("in1", [=] (juce::int64 i) { return sineAt (rate0 * 2.5, r, i, 0.2f); });
        driver.setInput ("in2", [=] (juce::int64 i) { return sineAt (rate1, r, i, 0.4f); });
        driver.setInput ("in3", [=] (juce::int64 i) { return sineAt (rate1 * 0.5, r, i, 0.1f); });
    }

    double rate = 48000.0;
    // Members are initialised in this order: module needs the engine, and driver needs both.
    GraphTestProcessor engine;
    orv::Waveshaper& module = engine.module<orv::Waveshaper> ("fx1-fx0-Waveshaper1");
    ModuleSignalDriver driver { engine, module };
};

/** The wet path as described: fold, low-pass at the high cut, high-pass at the low cut,
    gain; cutoffs given per 64-sample block. */
std::vector<float> referenceWet (const std::vector<float>& summed, int type, float drive, float gain, double rate,
                                 const std::function<float (int)>& lowCutOfBlock, float highCut)
{
    // Both filters live outside the block loop because their history must run on from block to
    // block, as it does in the module.
    ButterworthFilter lowPass { ButterworthFilter::lowPass }, highPass { ButterworthFilter::highPass };
    lowPass.prepare (rate);
    highPass.prepare (rate);
    orv::AudioBuffer buffer;
    std::vector<float> out;
    // Each pass reads a full 64 samples, so the length of summed must be a multiple of 64. The
    // callers pass 4096 and 6400.
    for (size_t start = 0, block = 0; start < summed.size(); start += 64, ++block)
    {
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, orv::Waveshaper::foldSample (type, summed[start + (size_t) i], drive));
        // The filters take their input from the same buffer they write to, so the high-pass works
        // on the low-pass result.
        const float* channels[] = { buffer.getReadPointer (0) };
        lowPass.process (channels, buffer, 64, true, highCut);
        highPass.process (channels, buffer, 64, true, lowCutOfBlock ((int) block));
        for (int i = 0; i < 64; ++i)
            out.push_back (buffer.getSample (0, i) * gain);
    }
    return out;
}

// Takes its length from a, so b must be at least as long.
std::vector<float> sum (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> s (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + b[i];
    return s;
}

// Starts at index 0, so the result lines up with a driver run that begins at position 0.
std::vector<float> render (ModuleSignalDriver::Signal signal, size_t length)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = signal ((juce::int64) i);
    return v;
}
} // namespace

TEST (Waveshaper, FoldCurvesFollowTheirShapes)
{
    using W = orv::Waveshaper;
    // Linear fold at drive 1 is the identity on -1..1; beyond it folds back.
    for (float x = -1.0f; x <= 1.0f; x += 0.125f)
        EXPECT_NEAR (W::foldSample (1, x, 1.0f), x, 1e-6f) << x;
    // The input passes 1 by 0.5 and comes back by the same amount, to 0.5.
    EXPECT_NEAR (W::foldSample (1, 1.5f, 1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR (W::foldSample (1, 0.1f, 4.0f), 0.4f, 1e-6f);

    // Sine fold: about 2·d·x for small inputs, peaks ±1 where the phase reaches ±1/4.
    EXPECT_NEAR (W::foldSample (0, 0.01f, 1.0f), 0.02f, 2e-4f);
    // The phase is a quarter of drive times input: 1 x 1 / 4 reaches the peak here, and 0.25 x 4 /
    // 4 does so two lines below.
    EXPECT_NEAR (W::foldSample (0, 1.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR (W::foldSample (0, -1.0f, 1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR (W::foldSample (0, 0.25f, 4.0f), 1.0f, 1e-6f);
    // Close to a real sine of the phase.
    for (float x = -4.0f; x <= 4.0f; x += 0.0625f)
        EXPECT_NEAR (W::foldSample (0, x, 1.0f), std::sin (2.0f * pi * 0.25f * x), 0.06f) << x;

    // Wavefolder: pre-gain 10 at drive 10, 0.1 at drive 1, output at most ±0.6.
    EXPECT_NEAR (W::foldSample (2, 0.05f, 10.0f), 0.6f * 0.5f, 1e-6f);
    // Pre-gain 0.1 turns 5 into 0.5, the same point on the curve as 0.05 at pre-gain 10 above.
    EXPECT_NEAR (W::foldSample (2, 5.0f, 1.0f), 0.6f * 0.5f, 1e-6f);
    EXPECT_NEAR (W::foldSample (2, 0.15f, 10.0f), 0.6f * 0.5f, 1e-6f); // folded once at z = 1.5
    float largest = 0.0f;
    for (float x = -8.0f; x <= 8.0f; x += 0.001f)
        for (float d : { 1.0f, 5.0f, 10.0f })
        {
            largest = std::max (largest, std::abs (W::foldSample (2, x, d)));
            ASSERT_LE (std::abs (W::foldSample (0, x, d)), 1.0f);
            ASSERT_LE (std::abs (W::foldSample (1, x, d)), 1.0f + 1e-6f);
        }
    EXPECT_LE (largest, 0.6f);
    // Shows that the bound is nearly reached. At pre-gain 10 a step of 0.001 moves z by 0.01, so
    // some input falls within 0.005 of a peak and gives about 0.597.
    EXPECT_GT (largest, 0.59f);

    // An unknown curve passes the signal unchanged.
    EXPECT_EQ (W::foldSample (3, 2.5f, 10.0f), 2.5f);
}

TEST_F (WaveshaperFixture, DryWetZeroPassesAllFourChannelsExactly)
{
    // Drive, curve and low cut are set far from neutral, so even a slight leak of the wet path
    // would break the exact comparison below.
    settle ({ { "drywetCh0", 0.0f }, { "drywetCh1", 0.0f }, { "drive", 10.0f }, { "type", 2.0f }, { "low", 500.0f } });
    feedPairs (110.0, 220.0);
    auto s = driver.run (4800);
    // The frequencies and amplitudes that feedPairs gives in0 to in3 for 110 and 220, in port
    // order.
    const double hz[] = { 110.0, 275.0, 220.0, 110.0 };
    const float amp[] = { 0.3f, 0.2f, 0.4f, 0.1f };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (s["out" + juce::String (k)], render ([&] (juce::int64 i) { return sineAt (hz[k], rate, i, amp[k]); }, 4800)) << k;
}

TEST_F (WaveshaperFixture, FullyWetPairsCarryTheFoldedFilteredSumTimesTheGain)
{
    // gain is read only where outputVol is above 0, since the cap cannot be derived from the
    // decibel value. For the other cases the test works the gain out from the parameter.
    struct Case { int type; float drive; float outputVol; float gain; };
    // +3 dB is capped at a gain of 1.3, not 1.4125.
    for (const auto& c : { Case { 0, 3.0f, 0.0f, 1.0f }, Case { 1, 7.0f, -6.0f, std::pow (10.0f, -0.3f) },
                           Case { 2, 10.0f, 3.0f, 1.3f } })
    {
        settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "drive", c.drive }, { "type", (float) c.type },
                  { "outputVol", c.outputVol }, { "low", 80.0f }, { "high", 5000.0f } });
        module.prepare (rate, 64); // clears the filter history between cases
        // Goes back to index 0 because render starts there; otherwise the second case would
        // compare shifted signals.
        driver.position = 0;
        feedPairs (110.0, 220.0);
        auto s = driver.run (4096);

        const double r = rate;
        auto in = [&] (double hz, float amp) { return render ([=] (juce::int64 i) { return sineAt (hz, r, i, amp); }, 4096); };
        const float drive = actual["drive"], low = actual["low"], high = actual["high"];
        // Decibels to gain: -6 dB gives 10 to the power -0.3, about 0.501.
        const float gain = c.outputVol > 0.0f ? c.gain : std::pow (10.0f, 0.05f * actual["outputVol"]);
        // The two inputs of a pair are added before the fold. Folding is not linear, so folding
        // each one and adding afterwards would give another result.
        const auto wet0 = referenceWet (sum (in (110.0, 0.3f), in (275.0, 0.2f)), c.type, drive, gain, rate,
                                        [=] (int) { return low; }, high);
        const auto wet1 = referenceWet (sum (in (220.0, 0.4f), in (110.0, 0.1f)), c.type, drive, gain, rate,
                                        [=] (int) { return low; }, high);
        for (size_t i = 0; i < 4096; ++i)
        {
            ASSERT_NEAR (s["out0"][i], wet0[i], 1e-5f) << c.type << " sample " << i;
            // Both outputs of a pair carry the same wet signal, so they must agree exactly and not
            // just within the tolerance.
            ASSERT_EQ (s["out0"][i], s["out1"][i]);
            ASSERT_NEAR (s["out2"][i], wet1[i], 1e-5f) << c.type << " sample " << i;
            ASSERT_EQ (s["out2"][i], s["out3"][i]);
        }
        // Rules out a match between two nearly silent signals.
        EXPECT_GT (SignalMeasures::peak (s["out0"]), 0.1f);
    }
}

TEST_F (WaveshaperFixture, LowCutChangeGlidesOncePerBlockOverSeventyFiveBlocks)
{
    // The input peaks at 0.7 at most, where the linear fold at drive 1 is the identity, so the
    // differences measured here come from the filters.
    settle ({ { "drywetCh0", 1.0f }, { "drive", 1.0f }, { "type", 1.0f }, { "low", 6.0f }, { "high", 20000.0f } });
    driver.setInput ("in0", [this] (juce::int64 i) { return sineAt (60.0, rate, i, 0.4f) + sineAt (900.0, rate, i, 0.3f); });
    // Set without a reset, so the cutoff glides. The old value is kept as the start of the
    // expected ramp.
    const float from = actual["low"], to = driver.setParameter ("low", 1000.0f);
    auto s = driver.run (64 * 100);

    // First block at 6 Hz, then 74 evenly rising cutoffs, 1000 Hz from the 76th block on.
    auto cutoff = [=] (int block) { return block >= 75 ? to : from + (float) block * ((to - from) / 75.0f); };
    const auto input = render ([this] (juce::int64 i) { return sineAt (60.0, rate, i, 0.4f) + sineAt (900.0, rate, i, 0.3f); }, 6400);
    const auto expected = referenceWet (input, 1, 1.0f, 1.0f, rate, cutoff, 20000.0f);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (s["out0"][i], expected[i], 2e-5f) << "sample " << i;

    // A schedule one block late or early would differ clearly.
    const auto late = referenceWet (input, 1, 1.0f, 1.0f, rate, [&] (int b) { return cutoff (juce::jmax (0, b - 1)); }, 20000.0f);
    float worst = 0.0f;
    for (size_t i = 0; i < late.size(); ++i)
        worst = std::max (worst, std::abs (late[i] - expected[i]));
    // A shift of one block has to differ by more than 50 times the 2e-5 allowed above, which
    // proves that the comparison can tell the schedules apart.
    EXPECT_GT (worst, 1e-3f);
}

TEST_F (WaveshaperFixture, ModulationInputsLowerDriveAndSilenceTheWetPath)
{
    settle ({ { "drywetCh0", 1.0f }, { "drive", 10.0f }, { "type", 0.0f }, { "low", 100.0f }, { "high", 20000.0f } });
    driver.setInput ("in0", [this] (juce::int64 i) { return sineAt (200.0, rate, i, 0.3f); });
    // Full modulation has to bring drive 10 down to the same result as drive 1 without modulation.
    driver.setConstantInput ("driveModIn", 1.0f);
    const auto modulated = driver.run (4800)["out0"];

    // Clears the filter history, and the position is set back below, so both runs see the same
    // input from the same start.
    module.prepare (rate, 64);
    settle ({ { "drive", 1.0f } });
    driver.setConstantInput ("driveModIn", 0.0f);
    driver.position = 0;
    const auto lowest = driver.run (4800)["out0"];
    // The drive glides from 10 down to 1 over the first 75 samples, then matches drive 1
    // once the filters have forgotten the glide.
    for (size_t i = 2000; i < lowest.size(); ++i)
        ASSERT_NEAR (modulated[i], lowest[i], 1e-5f) << i;

    driver.setConstantInput ("outputVolModIn", 1.0f);
    const auto silenced = driver.run (4800)["out0"];
    // The peak is taken from sample 200 on, after the change has had time to settle; from there
    // the output must be exactly zero.
    EXPECT_EQ (SignalMeasures::peak (silenced, 200), 0.0f);
}

TEST (Waveshaper, DryWetChangeTakesRateOver128Blocks)
{
    GraphTestProcessor engine;
    auto& module = engine.module<orv::Waveshaper> ("fx1-fx0-Waveshaper2");
    // 44100 / 128 is 344.5, which gives the 344 whole blocks expected below.
    module.prepare (44100.0, 64);
    ModuleSignalDriver driver (engine, module);
    driver.setConstantInput ("in0", 1.0f);
    driver.setConstantInput ("outputVolModIn", 1.0f); // wet silent: the output is the dry gain
    // Set without a reset, so the mix glides and does not jump.
    driver.setParameter ("drywetCh0", 1.0f);

    const auto out = driver.run (64 * 400)["out0"];
    // The dry gain ends at 0 on the last sample of the 344th block and stays there.
    EXPECT_GT (out[343 * 64 + 62], 0.0f);
    for (size_t i = 344 * 64; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    // Linear across each block.
    EXPECT_NEAR (out[10 * 64 + 32], 0.5f * (out[10 * 64] + out[11 * 64]), 1e-6f);
}

TEST_F (WaveshaperFixture, BypassCopiesTheSynthPairAndLeavesTheSamplerPair)
{
    feedPairs (110.0, 220.0);
    // One processed block leaves known values in the outputs, which the bypassed run is then
    // checked against.
    const auto last = driver.run (64);
    const float out2 = last.at ("out2")[63], out3 = last.at ("out3")[63];
    // With a zero here, an output that was cleared could not be told from one left alone.
    ASSERT_NE (out2, 0.0f);

    // The run starts at position 64, hence the offset in the expected sines. Its 640 samples are
    // ten whole blocks, so the last sample falls in the same buffer slot, 63, as the values kept
    // above.
    auto s = driver.run (640, 64, true);
    for (size_t i = 0; i < s["out0"].size(); ++i)
    {
        ASSERT_EQ (s["out0"][i], sineAt (110.0, rate, (juce::int64) (64 + i), 0.3f));
        ASSERT_EQ (s["out1"][i], sineAt (275.0, rate, (juce::int64) (64 + i), 0.2f));
    }
    EXPECT_EQ (s["out2"].back(), out2);
    EXPECT_EQ (s["out3"].back(), out3);
}

TEST_F (WaveshaperFixture, OutputStaysFiniteAndProcessNeverAllocates)
{
    for (double r : { 44100.0, 48000.0, 96000.0 })
        for (float level : { 0.0f, 1.0f })
            for (int type : { 0, 1, 2 })
            {
                prepare (r);
                settle ({ { "drywetCh0", 0.5f }, { "drywetCh1", 1.0f }, { "drive", 10.0f }, { "type", (float) type },
                          { "outputVol", 3.0f }, { "low", 6.0f }, { "high", 20000.0f } });
                // A square wave that changes sign every 7 samples. At level 1 the two inputs of a
                // pair add up to 2, beyond the range where the linear fold is the identity.
                for (const char* port : { "in0", "in1", "in2", "in3" })
                    driver.setInput (port, [level] (juce::int64 i) { return (i / 7) % 2 == 0 ? level : -level; });
                // 37 divides neither 2048 nor the prepared block size of 64, so the run also
                // covers a shorter last piece of 13 samples.
                auto s = driver.run (2048, 37);
                for (auto& [port, samples] : s)
                {
                    ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port << " " << r;
                    ASSERT_LE (SignalMeasures::peak (samples), 4.0f) << port << " " << r;
                }
            }
    EXPECT_EQ (driver.processAllocations, 0u);
}
