/*
 * Feeds constant inputs to one amplifier module and checks that each output is its input times the
 * right envelope, that the level parameter has no effect and that bypassing clears the outputs. A
 * driver sets the inputs and runs the module by itself.
 */
#include "engine/voice/VCA.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

namespace
{
struct VCAFixture : ::testing::Test
{
    VCAFixture()
    {
        vca.prepare (48000.0, 64);
        // The inputs hold 1, 2, 3, 4 and 5, so an output also shows which channel it came from: 3
        // times a delayed envelope of 0.5 is 1.5.
        for (int k = 0; k < 5; ++k)
            driver.setConstantInput ("in" + juce::String (k), 1.0f + (float) k);
    }

    GraphTestProcessor engine;
    orv::VCA& vca = engine.module<orv::VCA> ("synth0-voice0-VCA1");
    ModuleSignalDriver driver { engine, vca };
};
} // namespace

TEST_F (VCAFixture, ScalesChannelsByTheEnvelopeAndTheSamplerPathByItsDelayedCopy)
{
    struct Case { float mod, delayed, adsr4; };
    for (const auto& c : { Case { 0.5f, 0.5f, 0.0f }, Case { 1.0f, 0.0f, 0.0f }, Case { 0.25f, 1.0f, 0.7f } })
    {
        driver.setConstantInput ("modIn", c.mod);
        driver.setConstantInput ("modInDelayed_ADSR1", c.delayed);
        driver.setConstantInput ("modInDelayed_ADSR4", c.adsr4); // read by nothing
        auto s = driver.run (64);
        for (size_t i = 0; i < 64; ++i)
        {
            ASSERT_EQ (s["out0"][i], 1.0f * c.mod);
            ASSERT_EQ (s["out1"][i], 2.0f * c.mod);
            ASSERT_EQ (s["out2"][i], 3.0f * c.delayed);
            ASSERT_EQ (s["out3"][i], 4.0f * c.delayed);
            ASSERT_EQ (s["out4"][i], 5.0f * c.mod);
        }
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (VCAFixture, LevelChangesNothingAndUnconnectedEnvelopesSilence)
{
    auto s = driver.run (64);
    EXPECT_EQ (s["out0"], std::vector<float> (64, 0.0f));

    driver.setConstantInput ("modIn", 1.0f);
    driver.setParameter ("level", 0.1f);
    s = driver.run (64);
    EXPECT_EQ (s["out0"], std::vector<float> (64, 1.0f));
}

TEST_F (VCAFixture, BypassedClearsTheProcessedSamples)
{
    driver.setConstantInput ("modIn", 1.0f);
    // Leaves non-zero samples in the outputs, so the zeros found next must come from the bypassed
    // run.
    driver.run (64);
    const auto s = driver.run (40, 64, true);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (s.at ("out" + juce::String (k)), std::vector<float> (40, 0.0f));
    // JUCE sets this flag only when a whole buffer has been cleared, so it takes the full port
    // length below to raise it.
    EXPECT_FALSE (vca.getOutput ("out0")->hasBeenCleared()); // 40 of 128 cleared
    vca.processBypassed (orv::AudioBuffer::portLength);
    EXPECT_TRUE (vca.getOutput ("out0")->hasBeenCleared());
}
