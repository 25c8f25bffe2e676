/*
 * Drives the tape drive module inside a real processor graph and checks its mix, switch, hiss and
 * wobble behaviour at the output ports. TapeRig sets the parameters, prepares the graph and offers
 * sine inputs; the driver then feeds the ports and collects the outputs by name. The input
 * position runs on over successive run calls, so expected samples are computed from an absolute
 * index. Many cases rest on one property: both channels of a pair get the same wet signal, so
 * subtracting them leaves only the dry part.
 */
#include "engine/effects/TapeDrive.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr const char* moduleId = "fx1-fx0-TapeDrive1";

/** One tape drive of the real graph, switched on, its parameters set before it is prepared. */
struct TapeRig
{
    // Engine, module reference and driver are already set up here, since members are initialised
    // in the order of their declaration. The parameters go in ahead of prepareAll, so the first
    // block starts from them.
    TapeRig (double rate, std::initializer_list<std::pair<const char*, float>> settings)
    {
        driver.setParameter ("on", 1.0f);
        for (const auto& [name, value] : settings)
            driver.setParameter (name, value);
        engine.prepareAll (rate, 64);
        sampleRate = rate;
    }

    void feedSines()
    {
        // The generators are called later, during run, so they capture this local copy and the
        // frequency by value. Four different frequencies make swapped channels show up.
        const double rate = sampleRate;
        for (const auto& [port, hz] : { std::pair<const char*, double> { "in0", 220.0 }, { "in1", 330.0 }, { "in2", 150.0 }, { "in3", 470.0 } })
            driver.setInput (port, [hz, rate] (juce::int64 i) {
                return 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate));
            });
    }

    GraphTestProcessor engine;
    orv::TapeDrive& tape = engine.module<orv::TapeDrive> (moduleId);
    ModuleSignalDriver driver { engine, tape };
    double sampleRate = 48000.0;
};

// Recomputes what feedSines delivers at index i. The expression must stay the same as the one
// there, because several cases compare with exact equality. A name other than in0, in1 or in2 gets
// 470 Hz.
float input (const char* port, juce::int64 i, double rate = 48000.0)
{
    const double hz = std::string (port) == "in0" ? 220.0 : std::string (port) == "in1" ? 330.0 : std::string (port) == "in2" ? 150.0 : 470.0;
    return 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate));
}
} // namespace

TEST (TapeDrive, DryWetEndsPassTheInputOrTheProcessedPair)
{
    // drywetCh0 mixes the pair in0 and in1, drywetCh1 the pair in2 and in3.
    TapeRig rig (48000.0, { { "drywetCh0", 0.0f }, { "drywetCh1", 1.0f }, { "drive", 0.7f } });
    rig.feedSines();
    auto out = rig.driver.run (9600);

    // Pair A fully dry: exactly the inputs. Pair B fully wet: both channels carry the same processed sum.
    for (size_t i = 0; i < out["out0"].size(); ++i)
    {
        ASSERT_EQ (out["out0"][i], input ("in0", static_cast<juce::int64> (i))) << i;
        ASSERT_EQ (out["out1"][i], input ("in1", static_cast<juce::int64> (i))) << i;
        ASSERT_EQ (out["out2"][i], out["out3"][i]) << i;
    }
    // The equality above would hold for two silent channels too, so the wet pair must also carry a
    // signal.
    EXPECT_GT (SignalMeasures::peak (out["out2"], 4800), 0.05f);
    EXPECT_TRUE (SignalMeasures::allFinite (out["out2"]));
}

TEST (TapeDrive, HalfMixKeepsBothSignalsAtAlmostFullLevel)
{
    TapeRig rig (48000.0, { { "drywetCh0", 0.5f }, { "drywetCh1", 0.5f } });
    rig.feedSines();
    auto out = rig.driver.run (4800);

    // out_k = 0.999 in_k + 0.999 wet: the channel difference is the scaled input difference.
    for (size_t i = 0; i < out["out0"].size(); ++i)
    {
        const auto j = static_cast<juce::int64> (i);
        // With in0 at 0.2 and in1 at -0.1 the outputs must differ by 0.2997, whatever the wet part
        // is. The tolerance covers float rounding in the two sums.
        ASSERT_NEAR (out["out0"][i] - out["out1"][i], 0.999f * (input ("in0", j) - input ("in1", j)), 2.0e-6f) << i;
        ASSERT_NEAR (out["out2"][i] - out["out3"][i], 0.999f * (input ("in2", j) - input ("in3", j)), 2.0e-6f) << i;
    }
}

TEST (TapeDrive, MixJumpTakesThreeHundredSeventyFiveBlocksAt48k)
{
    TapeRig rig (48000.0, { { "drywetCh1", 0.0f } });
    rig.feedSines();
    // Ten blocks at the old mix come first, so the jump happens in a running module.
    rig.driver.run (640);
    rig.driver.setParameter ("drywetCh1", 1.0f);
    auto out = rig.driver.run (64 * 380);

    // The dry part shows as the difference of the pair's channels; it ends with block 375.
    auto dryLeft = [&] (int block) {
        float worst = 0.0f;
        for (size_t i = static_cast<size_t> (block) * 64; i < static_cast<size_t> (block + 1) * 64; ++i)
            worst = std::max (worst, std::abs (out["out2"][i] - out["out3"][i]));
        return worst;
    };
    // 375 blocks of 64 are 24000 samples, half a second at 48 kHz. Blocks 0 and 373 must still
    // contain dry signal, while 375 and 379 must have none at all.
    EXPECT_GT (dryLeft (0), 0.0f);
    EXPECT_GT (dryLeft (373), 0.0f);
    EXPECT_EQ (dryLeft (375), 0.0f);
    EXPECT_EQ (dryLeft (379), 0.0f);
    // Inside a block the gains ramp: the first block starts fully dry.
    const auto start = rig.driver.position - 64 * 380;
    EXPECT_NEAR (out["out2"][0] - out["out3"][0], input ("in2", start) - input ("in3", start), 1.0e-6f);
}

TEST (TapeDrive, SwitchedOffProcessCopiesAllChannelsWhileBypassCopiesOnlyTheSynthPair)
{
    TapeRig rig (48000.0, { { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    rig.feedSines();
    rig.driver.setParameter ("on", 0.0f);
    auto off = rig.driver.run (128);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        for (size_t i = 0; i < 128; ++i)
            ASSERT_EQ (off[port][i], input (("in" + std::string (port).substr (3)).c_str(), static_cast<juce::int64> (i))) << port;

    auto* out2 = rig.tape.getOutput ("out2");
    // A marker in the output buffer reveals whether bypass writes to it. A copy of in2 would put
    // about 0.235 there, the sine's value at index 128.
    out2->setSample (0, 0, 0.125f);
    auto bypassed = rig.driver.run (64, 64, true);
    // 128 samples were used up by the run before, so sample 5 of this run is input index 133.
    EXPECT_EQ (bypassed["out0"][5], input ("in0", 128 + 5));
    EXPECT_EQ (bypassed["out2"][0], 0.125f);
}

TEST (TapeDrive, ToneHasNoEffectAndHissNeedsTheEnvelope)
{
    // Each call builds a new rig, so the renders start from the same state and can be compared
    // sample by sample.
    auto render = [] (std::initializer_list<std::pair<const char*, float>> settings, float envelope) {
        TapeRig rig (48000.0, settings);
        rig.feedSines();
        rig.driver.setConstantInput ("noiseADSRIn", envelope);
        return rig.driver.run (4800)["out0"];
    };
    const auto reference = render ({ { "drywetCh0", 1.0f }, { "tone", 0.0f }, { "noise", 1.0f } }, 0.0f);
    EXPECT_EQ (reference, render ({ { "drywetCh0", 1.0f }, { "tone", 1.0f }, { "noise", 1.0f } }, 0.0f));
    EXPECT_EQ (reference, render ({ { "drywetCh0", 1.0f }, { "tone", 0.0f }, { "noise", 0.0f } }, 0.0f));
    // The settings equal those of the reference; the envelope input alone goes from 0 to 1 and
    // lets the hiss through.
    EXPECT_NE (reference, render ({ { "drywetCh0", 1.0f }, { "tone", 0.0f }, { "noise", 1.0f } }, 1.0f));
}

TEST (TapeDrive, WobbleBendsThePitchOfTheWetSignal)
{
    // Returns how far the measured pitch wanders, in Hz: windows between 994 and 1006 Hz give 12.
    auto spread = [] (float wobble) {
        TapeRig rig (48000.0, { { "drywetCh0", 1.0f }, { "wobble", wobble }, { "drive", 0.0f } });
        rig.driver.setInput ("in0", [] (juce::int64 i) { return 0.2f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0)); });
        const auto y = rig.driver.run (48000 * 4)["out0"];
        double lowest = 1e9, highest = 0.0;
        // Windows of 0.1 s hold about 100 periods each and overlap by half. The first half second
        // is skipped as run-in.
        for (size_t start = 24000; start + 4800 <= y.size(); start += 2400)
        {
            const double f = SignalMeasures::zeroCrossingFrequency (std::vector<float> (y.begin() + static_cast<long> (start), y.begin() + static_cast<long> (start + 4800)), 48000.0);
            lowest = std::min (lowest, f);
            highest = std::max (highest, f);
        }
        return highest - lowest;
    };
    // The limit is not 0 because a frequency estimated from a short window scatters a little even
    // for a steady tone.
    EXPECT_LT (spread (0.0f), 3.0);
    EXPECT_GT (spread (1.0f), 10.0);
}

TEST (TapeDrive, FiniteAndAllocationFreeForFullScaleAndSilenceAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Settings near their extremes, with a different mix for each pair, so one runs fully wet
        // and the other blends dry and wet.
        TapeRig rig (rate, { { "drywetCh0", 1.0f }, { "drywetCh1", 0.6f }, { "drive", 1.0f }, { "wobble", 1.2f }, { "noise", 1.0f },
                             { "low", 6.0f }, { "high", 20000.0f } });
        rig.driver.setConstantInput ("noiseADSRIn", 1.0f);
        rig.driver.setConstantInput ("lowModIn", -1.0f);
        rig.driver.setConstantInput ("highModIn", 1.0f);
        for (const char* port : { "in0", "in1", "in2", "in3" })
            rig.driver.setInput (port, [] (juce::int64 i) { return (i / 40) % 2 == 0 ? 1.0f : -1.0f; });
        auto loud = rig.driver.run (static_cast<int> (rate / 2));
        for (const char* port : { "in0", "in1", "in2", "in3" })
            rig.driver.setConstantInput (port, 0.0f);
        // The inputs fall to zero while the module keeps its state, so the decay after full-scale
        // square waves is covered as well.
        auto quiet = rig.driver.run (static_cast<int> (rate / 2));
        for (const char* port : { "out0", "out1", "out2", "out3" })
        {
            EXPECT_TRUE (SignalMeasures::allFinite (loud[port])) << port << " " << rate;
            EXPECT_TRUE (SignalMeasures::allFinite (quiet[port])) << port << " " << rate;
            // Only the loud part has a level limit; it catches a runaway output that is still
            // finite.
            EXPECT_LT (SignalMeasures::peak (loud[port]), 8.0f) << port << " " << rate;
        }
        EXPECT_EQ (rig.driver.processAllocations, 0u) << rate;
    }
}
