/*
 * Drives four engine modules through a test processor and checks what they put out, one 64-sample
 * block at a time. Inputs are constants fed by port ID, the module is processed by hand, and its
 * outputs, gain or meter values are read back, so expected results can be worked out on paper. The
 * output stage runs at two sample rates because its ramps follow the rate. The slot tests also
 * cover handing a change function from one thread to another that processes blocks.
 */
#include "engine/graph/Bypass.h"
#include "engine/graph/LiveValues.h"
#include "engine/graph/Output.h"
#include "engine/graph/SlotNode.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
float sample (ModuleBase& m, const char* output, int i = 0)
{
    return m.getOutput (output)->getSample (0, i);
}

/** The output stage with constant input on both channels. */
struct OutputFixture : ::testing::TestWithParam<double>
{
    OutputFixture()
    {
        engine.prepareAll (GetParam(), 64);
        engine.feed ("master2-master0-Output1-in0", 0.5f);
        engine.feed ("master2-master0-Output1-in1", 0.5f);
    }

    void setLevelDb (float db)
    {
        auto* level = engine.paramManager.getParameter ("master2-master0-Output1-level");
        level->setValueNotifyingHost (level->convertTo0to1 (db));
    }

    /** Output samples over several 64-sample blocks, channel 0. */
    std::vector<float> render (int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            output.process (64);
            for (int i = 0; i < 64; ++i)
                out.push_back (sample (output, "out0", i));
        }
        return out;
    }

    // Must stay declared before the reference below: members are initialised in declaration order,
    // and the module is looked up in this engine.
    GraphTestProcessor engine;
    orv::Output& output = engine.module<orv::Output> ("master2-master0-Output1");
};
} // namespace

TEST_P (OutputFixture, FadesInFromSilenceAfterAReset)
{
    // 5 ms in whole samples: 220 at 44100 Hz and 240 at 48000 Hz. Either way 3 + 2 = 5 blocks, or
    // 320 samples, are rendered, so the end of the ramp lies inside the output.
    const int gainRamp = static_cast<int> (std::floor (GetParam() * 0.005));
    const auto out = render (gainRamp / 64 + 2);
    EXPECT_EQ (out[0], 0.0f);
    for (size_t i = 1; i < static_cast<size_t> (gainRamp); ++i)
        ASSERT_GE (out[i], out[i - 1]) << i;
    EXPECT_NEAR (out[static_cast<size_t> (gainRamp)], 0.5f, 1e-5f);
    EXPECT_NEAR (out.back(), 0.5f, 1e-5f);
}

TEST_P (OutputFixture, LevelChangesGlideAndMinusSixtyIsSilence)
{
    // 640 samples, well past the fade after a reset, so that only the level change is measured
    // below.
    render (10);
    setLevelDb (-6.0f);
    // 50 ms counted in 64-sample blocks, since 0.00078125 is 0.05 / 64: 34 blocks at 44100 Hz, 37
    // at 48000 Hz. Six more let the glide settle.
    const int levelBlocks = static_cast<int> (std::floor (GetParam() * 0.00078125));
    const auto out = render (levelBlocks + 6);
    // The final level is 0.5 x 0.501 = 0.251, so a sample above 0.3 here shows that the gain did
    // not jump.
    EXPECT_GT (out[64], 0.5f * 0.6f); // still gliding after one block
    EXPECT_NEAR (out.back(), 0.5f * std::pow (10.0f, -6.0f / 20.0f), 1e-4f);

    setLevelDb (-60.0f);
    const auto silent = render (levelBlocks + 6);
    // As a plain gain, -60 dB would leave 0.5 x 0.001 = 0.0005; the bottom of the range has to
    // give exactly zero instead.
    EXPECT_EQ (silent.back(), 0.0f);
    for (float v : silent)
        ASSERT_TRUE (std::isfinite (v));
}

TEST_P (OutputFixture, MetersRiseAtOnceFallSlowlyAndThePeakOnlyGrows)
{
    render (20);
    const float loud = output.getValue ("rms0");
    EXPECT_NEAR (loud, 0.5f, 1e-3f);
    EXPECT_NEAR (output.getValue ("level"), 0.5f, 1e-3f);
    EXPECT_NEAR (output.getValue ("mag"), 0.5f, 1e-3f);
    EXPECT_GT (output.getValue ("animation"), 0.0f);
    EXPECT_EQ (output.getValue ("unknown"), 0.0f);

    engine.feed ("master2-master0-Output1-in0", 0.0f);
    render (2); // the display publishes before it steps, so the fall shows from the second block
    const float falling = output.getValue ("rms0");
    EXPECT_LT (falling, loud);
    EXPECT_GT (falling, 0.4f);

    // A reset and a bypassed block bring the RMS meter to zero, but the held peak survives both.
    output.reset();
    output.processBypassed (64);
    EXPECT_EQ (output.getValue ("rms0"), 0.0f);
    EXPECT_NEAR (output.getValue ("mag"), 0.5f, 1e-3f);
    EXPECT_EQ (sample (output, "out1"), 0.0f);
}

TEST_P (OutputFixture, AClearedPeakRisesAgainToTheNextBlocksPeak)
{
    render (20);
    engine.feed ("master2-master0-Output1-in0", 0.25f);
    engine.feed ("master2-master0-Output1-in1", 0.25f);
    render (2);
    EXPECT_NEAR (output.getValue ("mag"), 0.5f, 1e-3f) << "held";

    output.clearPeak();
    // The cleared value shows before another block is processed. The next block then sets the peak
    // from its own 0.25 input, not from the old 0.5.
    EXPECT_EQ (output.getValue ("mag"), 0.0f);
    render (1);
    EXPECT_NEAR (output.getValue ("mag"), 0.25f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (Rates, OutputFixture, ::testing::Values (44100.0, 48000.0));

TEST (SlotNode, FadesOutSwapsInASilentBlockAndFadesBackIn)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    auto& slot = engine.module<orv::SlotNode> ("fx1-fx0-SlotNode1");
    engine.feed ("fx1-fx0-SlotNode1-in0", 1.0f);

    int swaps = 0;
    ASSERT_TRUE (slot.setSwapFunction ([&] { ++swaps; }));
    EXPECT_FALSE (slot.setSwapFunction ([&] { swaps += 100; })); // one at a time: dropped

    // About twenty fading blocks (the float steps decide whether the 20th or 21st
    // block is the silent one), then one silent block that runs the change.
    int blocks = 0;
    float lastGain = 1.0f;
    // The limit of 30 blocks ends the loop if the change never runs.
    while (swaps == 0 && blocks < 30)
    {
        slot.process (64);
        ++blocks;
        if (swaps == 0)
        {
            ASSERT_LT (slot.getGain(), lastGain);
            lastGain = slot.getGain();
        }
    }
    EXPECT_GE (blocks, 20);
    EXPECT_LE (blocks, 21);
    EXPECT_EQ (swaps, 1);
    EXPECT_EQ (sample (slot, "out0", 10), 0.0f);
    EXPECT_EQ (slot.getGain(), 0.0f);
    EXPECT_FALSE (slot.hasPendingSwap());

    float previous = 0.0f;
    for (int fadeIn = 0; fadeIn < 20; ++fadeIn)
    {
        slot.process (64);
        // The input is a constant 1.0, so an output sample is the gain itself. Comparing block
        // ends shows it rising across 20 blocks, about 0.05 in each.
        const float last = sample (slot, "out0", 63);
        ASSERT_GT (last, previous) << fadeIn;
        previous = last;
    }
    slot.process (64);
    EXPECT_EQ (slot.getGain(), 1.0f);
    EXPECT_EQ (sample (slot, "out0", 0), 1.0f);
    EXPECT_EQ (swaps, 1);

    // The finished change is released by the next installation, which is accepted.
    EXPECT_TRUE (slot.setSwapFunction ([&] { ++swaps; }));
    slot.processBypassed (64); // bypassed: runs at once, without a fade
    EXPECT_EQ (swaps, 2);
    EXPECT_EQ (slot.getGain(), 1.0f);
}

TEST (SlotNode, ConcurrentChangeHandOverRunsEachAcceptedChangeOnce)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    auto& slot = engine.module<orv::SlotNode> ("fx1-fx0-SlotNode1");

    std::atomic<int> ran { 0 };
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        // Bypassed processing runs a waiting change without fade blocks, so many hand-overs fit
        // into the attempts below.
        while (running.load())
            slot.processBypassed (64);
    });

    int accepted = 0;
    for (int i = 0; i < 5000; ++i)
        accepted += slot.setSwapFunction ([&ran] { ran.fetch_add (1); }) ? 1 : 0;

    // The audio thread has to keep running until the last accepted change is taken; stopped
    // earlier, it could leave the run count one short of the accepted count.
    while (slot.hasPendingSwap())
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_GT (accepted, 0);
    EXPECT_EQ (ran.load(), accepted);
}

TEST (Bypass, OnPassesFourChannelsAndBypassedPassesTwo)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    auto& bypass = engine.module<orv::Bypass> ("fx1-fx0-Bypass2");
    for (int k = 0; k < 4; ++k)
        engine.feed ("fx1-fx0-Bypass2-in" + juce::String (k), 0.25f * float (k + 1));

    bypass.setEnabled (true);
    EXPECT_TRUE (bypass.isEnabled());
    bypass.process (64);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (sample (bypass, ("out" + std::to_string (k)).c_str()), 0.25f * float (k + 1));

    // With new inputs of 0.1, a passed channel shows 0.1 and an untouched one its old value: out2
    // still holds 0.25 x 3 = 0.75.
    for (int k = 0; k < 4; ++k)
        engine.feed ("fx1-fx0-Bypass2-in" + juce::String (k), 0.1f);
    bypass.processBypassed (64);
    EXPECT_FLOAT_EQ (sample (bypass, "out1"), 0.1f);
    EXPECT_FLOAT_EQ (sample (bypass, "out2"), 0.75f); // kept

    // The enabled state is the "on" parameter, so hosts and presets see it.
    bypass.setEnabled (false);
    EXPECT_FALSE (bypass.isEnabled());
    EXPECT_EQ (engine.paramManager.getParameter ("fx1-fx0-Bypass2-on")->getValue(), 0.0f);
}

TEST (LiveValues, ShapesTheMixByTheEnvelope)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    auto& live = engine.module<orv::LiveValues> ("master2-livevalues1-LiveValues1");
    engine.feed ("master2-livevalues1-LiveValues1-in0", 0.5f);
    engine.feed ("master2-livevalues1-LiveValues1-in1", 0.8f);
    engine.feed ("master2-livevalues1-LiveValues1-in2", 0.3f);

    live.process (64);
    EXPECT_FLOAT_EQ (sample (live, "out0"), 0.5f * 0.8f * 0.6f);
    EXPECT_EQ (sample (live, "out1"), 0.0f);
    EXPECT_FLOAT_EQ (sample (live, "out2"), 0.3f);
    EXPECT_EQ (sample (live, "out3"), 0.0f);
    EXPECT_EQ (live.getValue ("anything"), 0.0f);

    // Bypassing must write zeros to out0, or the 0.24 of the block before would remain.
    live.processBypassed (64);
    EXPECT_EQ (sample (live, "out0"), 0.0f);
}
