/*
 * Checks that the module hands its four inputs to its four outputs sample for sample, and that
 * bypass, an empty block and the oversampling factor leave the data alone. The fixture feeds each
 * channel a signal computed from the sample index, so an expected output can be recomputed for any
 * position.
 */
#include "engine/effects/Upsample.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* moduleId = "fx1-fx0-Upsample1";

/** A distinct, non-repeating signal per channel. */
float channelSignal (int channel, juce::int64 i)
{
    // At one index neighbouring channels differ by 0.3, which exposes swapped channels. Channel 2
    // at index 5 gives 0.005 - 0.6 + 0.1 = -0.495.
    return 0.001f * static_cast<float> (i % 997) - 0.3f * static_cast<float> (channel) + 0.1f;
}

struct UpsampleFixture : ::testing::Test
{
    UpsampleFixture()
    {
        engine.prepareAll (48000.0, 64);
        for (int c = 0; c < 4; ++c)
            driver.setInput ("in" + juce::String (c), [c] (juce::int64 i) { return channelSignal (c, i); });
    }

    GraphTestProcessor engine;
    orv::Upsample& upsample = engine.module<orv::Upsample> (moduleId);
    ModuleSignalDriver driver { engine, upsample };
};
} // namespace

TEST_F (UpsampleFixture, CopiesEveryChannelUnchangedWithoutDelayForAnyBlockLength)
{
    for (int blockSize : { 1, 7, 64 })
    {
        // The position carries on from run to run, so expected values count from here and not from
        // 0.
        const auto start = driver.position;
        auto out = driver.run (300, blockSize);
        for (int c = 0; c < 4; ++c)
        {
            const auto& stream = out["out" + juce::String (c)];
            ASSERT_EQ (stream.size(), 300u);
            for (size_t i = 0; i < stream.size(); ++i)
                ASSERT_EQ (stream[i], channelSignal (c, start + static_cast<juce::int64> (i))) << "channel " << c << " sample " << i;
        }
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (UpsampleFixture, ZeroSamplesCopiesNothing)
{
    driver.run (64);
    const float before = upsample.getOutput ("out2")->getSample (0, 0);
    // The new input differs from the old output, -0.5 at index 0, so a stray copy would show.
    engine.feed (juce::String (moduleId) + "-in2", 0.75f);
    upsample.process (0);
    EXPECT_EQ (upsample.getOutput ("out2")->getSample (0, 0), before);
}

TEST_F (UpsampleFixture, BypassedRunWritesNothing)
{
    driver.run (64);
    // If this run were copied, slot 10 would hold index 74 instead of index 10.
    auto out = driver.run (64, 64, true);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (out["out" + juce::String (c)][10], channelSignal (c, 10)) << c; // the last processed block stays
}

TEST_F (UpsampleFixture, OversamplingFactorIsStoredAndChangesNothingElse)
{
    upsample.setOversamplingFactor (4);
    EXPECT_EQ (upsample.getOversamplingFactor(), 4);
    EXPECT_TRUE (upsample.getParams().empty());

    auto out = driver.run (64);
    EXPECT_EQ (out["out1"][5], channelSignal (1, 5));
}
