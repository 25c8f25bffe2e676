/*
 * Drives one ramp module inside a full engine graph and checks its output sample by sample against
 * a trigger stream. In the triggers used here 3 starts a note, 2 holds it, 1 releases it and 0 is
 * closed. Each rig prepares the ramp at its own rate, and the fixture fixes that rate at 48 kHz.
 */
#include "engine/voice/ARRamp.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

using TestSignals::note;

namespace
{
struct ARRampRig
{
    explicit ARRampRig (double rate) { ramp.prepare (rate, 64); }

    std::vector<float> render (int n) { return driver.run (n)["rampOut"]; }

    // Declaration order matters: ramp refers into engine and driver is built from both, so engine
    // must be constructed first and destroyed last.
    GraphTestProcessor engine;
    orv::ARRamp& ramp = engine.module<orv::ARRamp> ("synth0-voice0-ARRamp1");
    ModuleSignalDriver driver { engine, ramp };
};

struct ARRampFixture : ::testing::Test, ARRampRig
{
    ARRampFixture() : ARRampRig (48000.0) {}
};
} // namespace

TEST (ARRamp, RisesBackToFullInATenthOfASecondAfterANoteOn)
{
    struct Case { double rate; size_t gateSamples; };
    // A tenth of a second plus one sample: 48000 / 10 + 1 = 4801. With the note-on at sample 10,
    // sample 4810 is still below 1 and sample 4811 is the first at full.
    for (const auto& c : { Case { 48000.0, 4801 }, Case { 44100.0, 4411 } })
    {
        ARRampRig rig (c.rate);
        rig.driver.setInput ("trigIn", [] (juce::int64 i) { return i < 10 ? 0.0f : (i == 10 ? 3.0f : 2.0f); });
        const auto out = rig.render (10 + 1 + 5000);
        for (size_t i = 0; i < 10; ++i)
            ASSERT_EQ (out[i], 1.0f);
        EXPECT_EQ (out[10], 0.0f);
        EXPECT_LT (out[10 + c.gateSamples - 1], 1.0f) << c.rate;
        EXPECT_EQ (out[10 + c.gateSamples], 1.0f) << c.rate;
        for (size_t i = 12; i < 10 + c.gateSamples; ++i)
            ASSERT_GT (out[i], out[i - 1]);
    }
}

TEST_F (ARRampFixture, ReadsZeroUntilTheFirstGateClosedOrNoteOn)
{
    driver.setConstantInput ("trigIn", 2.0f);
    EXPECT_EQ (render (64), std::vector<float> (64, 0.0f));
    driver.setConstantInput ("trigIn", 1.0f);
    EXPECT_EQ (render (64), std::vector<float> (64, 0.0f));
}

TEST_F (ARRampFixture, ANoteOffFreezesTheRiseUntilTheGateCloses)
{
    driver.setInput ("trigIn", note (0, 100));
    const auto out = render (200);
    EXPECT_GT (out[99], 0.0f);
    EXPECT_LT (out[99], 1.0f);
    EXPECT_EQ (out[100], out[99]);
    EXPECT_EQ (out[101], 1.0f);
    EXPECT_EQ (out[199], 1.0f);
}

TEST_F (ARRampFixture, ANewNoteOnDuringTheRiseRestartsFromZero)
{
    driver.setInput ("trigIn", [] (juce::int64 i) { return i == 0 || i == 300 ? 3.0f : 2.0f; });
    const auto out = render (400);
    EXPECT_GT (out[299], 0.0f);
    EXPECT_EQ (out[300], 0.0f);
    EXPECT_NEAR (out[350], out[50], 1e-6f);
}

TEST_F (ARRampFixture, IgnoresBrokenTriggersAndNeverAllocates)
{
    const float codes[] = { 3.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, -7.0f, 1e30f,
                            std::numeric_limits<float>::infinity(), 2.0f, 5.0f, 0.0f };
    driver.setInput ("trigIn", [&] (juce::int64 i) { return codes[(i / 3) % 9]; });
    // Each code lasts three samples, so the pattern repeats every 27. A NaN output fails too,
    // since both comparisons are then false.
    for (float v : render (2000))
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
    EXPECT_EQ (driver.processAllocations, 0u);
}
