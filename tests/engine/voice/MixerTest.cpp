/*
 * Feeds constant inputs of 1 through a mixer module, so that an output sample directly shows the
 * gain applied to its channel. Each call of block() renders 64 samples and carries the smoother,
 * mute and meter state on to the next, so the expectations depend on how many blocks ran before
 * them. Volume moves by ramps over many blocks, while modulation and mute act at the next block.
 */
#include "engine/voice/Mixer.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

namespace
{
struct MixerFixture : ::testing::Test
{
    MixerFixture()
    {
        mixer.prepare (48000.0, 64);
        for (int k = 0; k < 6; ++k)
            driver.setConstantInput ("in" + juce::String (k), 1.0f);
        driver.setConstantInput ("volAdsrIn", 1.0f);
    }

    ModuleSignalDriver::Streams block() { return driver.run (64); }

    static float gain (float db) { return std::pow (10.0f, db / 20.0f); }

    // The mixer is a reference into the engine and the driver uses both, so the engine has to stay
    // declared first.
    GraphTestProcessor engine;
    orv::Mixer& mixer = engine.module<orv::Mixer> ("synth0-voice0-Mixer1");
    ModuleSignalDriver driver { engine, mixer };

    static constexpr int volumeSteps = 37; // floor (48000 x 0.00078125) blocks
};
} // namespace

TEST_F (MixerFixture, BottomOfTheVolumeRangeIsSilenceReachedThroughPerBlockRamps)
{
    driver.setParameter ("volCh1", -60.0f);
    // A ramp has 63 increments between its first and last samples, so (last - first) / 63 is one
    // increment. Adding it to the last sample predicts where the next block starts, which catches
    // a jump at a block boundary.
    std::vector<float> starts, ends;
    for (int b = 0; b < volumeSteps + 2; ++b)
    {
        const auto s = block();
        starts.push_back (s.at ("out2")[0]);
        ends.push_back (s.at ("out2")[63]);
        EXPECT_EQ (s.at ("out2"), s.at ("out3"));
    }
    // Each block ramps from the previous block's level to the smoother's level.
    for (size_t b = 1; b < starts.size(); ++b)
        EXPECT_NEAR (starts[b], ends[b - 1] + (ends[b - 1] - starts[b - 1]) / 63.0f, 1e-4f) << b;
    EXPECT_EQ (starts[0], 1.0f);
    // The smoother arrives at -60 after its steps: that block ramps down to 0 ...
    EXPECT_GT (starts[volumeSteps], 0.0f);
    // A ramp from s to 0 in 64 steps still holds s x (1 - 63 / 64) = s / 64 at its last sample.
    EXPECT_NEAR (ends[volumeSteps], starts[volumeSteps] / 64.0f, 1e-4f);
    // ... and from then on the channel is silent, not 0.001.
    EXPECT_EQ (starts[volumeSteps + 1], 0.0f);
    EXPECT_EQ (ends[volumeSteps + 1], 0.0f);
    // Other channels are untouched.
    EXPECT_EQ (block().at ("out0")[10], 1.0f);
}

TEST_F (MixerFixture, ModulationInputsScaleTheirChannelAtTheNextBlock)
{
    block();
    struct Case { const char* modIn; const char* out; };
    for (const auto& c : { Case { "volCh0ModIn", "out0" }, Case { "volCh1ModIn", "out2" }, Case { "volCh2ModIn", "out4" } })
    {
        driver.setConstantInput (c.modIn, 0.5f);
        const auto s = block();
        EXPECT_EQ (s.at (c.out)[0], 0.5f) << c.modIn;
        EXPECT_EQ (s.at (c.out)[63], 0.5f) << c.modIn;
        // Back to 0, so that the next case sees its own modulation alone.
        driver.setConstantInput (c.modIn, 0.0f);
    }
    // The scope feed follows channel 0's modulation.
    driver.setConstantInput ("volCh0ModIn", 0.75f);
    // 1 - 0.75 = 0.25 shows that the gain is one minus the modulation, which the 0.5 cases cannot
    // tell from a plain product.
    EXPECT_EQ (block().at ("out5")[10], 0.25f);
}

TEST_F (MixerFixture, MuteSilencesAtTheNextBlockWhileTheMeterKeepsTheLevel)
{
    block();
    driver.setParameter ("muteCh2", 1.0f);
    const auto s = block();
    // The full block is zero from its first sample, so mute does not ramp as the volume does.
    EXPECT_EQ (s.at ("out4"), std::vector<float> (64, 0.0f));
    EXPECT_EQ (s.at ("out0")[0], 1.0f);
    EXPECT_NEAR (mixer.getValue ("rmsOut2"), 1.0f, 1e-6f);

    driver.setParameter ("muteCh0", 1.0f);
    EXPECT_EQ (block().at ("out5")[0], 1.0f); // the scope sees the mute one block later
    EXPECT_EQ (block().at ("out5")[0], 0.0f);
}

TEST_F (MixerFixture, MetersRiseAtOnceAndFallInStepsPerBlock)
{
    block();
    EXPECT_NEAR (mixer.getValue ("rmsOut0"), 1.0f, 1e-6f);
    EXPECT_NEAR (mixer.getValue ("rmsOut1"), 1.0f, 1e-6f);

    // The envelope gate at the block's first sample scales all meters.
    driver.setConstantInput ("volAdsrIn", 0.0f);
    block();
    EXPECT_NEAR (mixer.getValue ("rmsOut0"), 1.0f, 1e-6f); // published before its first step
    block();
    const float afterOneStep = mixer.getValue ("rmsOut0");
    EXPECT_NEAR (afterOneStep, 1.0f - 1.0f / 187.0f, 1e-5f); // 187 steps at 48 kHz
    // One step of 1 / 187 is done and 186 more reach 0, so 200 blocks leave a margin, and the
    // exact zero shows that the fall does not overshoot.
    for (int b = 0; b < 200; ++b)
        block();
    EXPECT_EQ (mixer.getValue ("rmsOut0"), 0.0f);

    // While bypassed the meters fall towards 0.001 and stay there.
    driver.setConstantInput ("volAdsrIn", 1.0f);
    block();
    for (int b = 0; b < 400; ++b)
        driver.run (64, 64, true);
    EXPECT_NEAR (mixer.getValue ("rmsOut2"), 0.001f, 1e-6f);
    EXPECT_EQ (mixer.getValue ("phase"), 0.0f);
}

TEST_F (MixerFixture, BypassedClearsAudioOutputsButKeepsTheScopeFeed)
{
    block();
    const auto s = driver.run (64, 64, true);
    // The buffers' cleared flag is tested rather than their samples. out5 is left out because it
    // keeps its signal.
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE (mixer.getOutput ("out" + juce::String (k))->hasBeenCleared());
    EXPECT_EQ (s.at ("out5")[0], 1.0f);
}

TEST_F (MixerFixture, StaysFiniteAtVolumeExtremesAndNeverAllocates)
{
    for (float db : { -60.0f, 3.0f })
    {
        for (const char* p : { "volCh0", "volCh1", "volCh2" })
            driver.setParameter (p, db);
        // Sixty blocks outlast the 37 steps of a volume ramp, so both the ramp and its end are
        // checked. The bound is 10^(3 / 20) = 1.413.
        for (int b = 0; b < 60; ++b)
            for (const auto& [name, stream] : block())
                for (float v : stream)
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= gain (3.0f) + 1e-5f);
    }
    // A block of zero samples has to be accepted as well.
    mixer.process (0);
    EXPECT_EQ (driver.processAllocations, 0u);
}
