/*
 * Runs a two-channel tube circuit sample by sample and checks its gains, dry delay, sleeping,
 * silence without tables, bounds and channel independence. Most tests build a rig on one shared
 * table store, change the rig's parameters after the circuit is prepared, and read the outputs or
 * the circuit's getters. The test for absent tables uses a store and folder of its own, so that it
 * can start empty without disturbing the shared one.
 */
#include "engine/effects/TubeCircuit.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using orvdsp::TubeCircuit;
using orvdsp::TubeCircuitParams;
using orvdsp::TubeTableStore;

namespace
{
/** A folder of generated tables shared by the tests of this file, and a store on it. */
TubeTableStore& loadedStore()
{
    // Static initialisation writes the tables once, on the first call, and before the store below
    // can look for them. Being static also lets the store's captureless lambda name the folder and
    // keep using it after this function returns.
    static const juce::File folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tube-circuit", {}, false);
        f.createDirectory();
        TubeTableStore::writeFiles (f, 2, 1);
        return f;
    }();
    static TubeTableStore store ([] { return folder; }, false);
    // Repeated on each call, so a rig gets a store that has been told to load before its circuit
    // is prepared, with no wait for a background load.
    store.loadNow (2, 1);
    return store;
}

// Holds the parameters and the circuit that reads them. A test may set a target after construction
// and the circuit follows it, because the rig's own params object is what the circuit was given.
struct CircuitRig
{
    CircuitRig (double rate, TubeTableStore& store = loadedStore()) : circuit (params, store)
    {
        // The host rate has to be in place before prepare(), which takes no rate argument and so
        // depends on the parameters for it.
        params.hostRate = static_cast<int> (rate);
        circuit.prepare();
    }

    /** Runs the same signal into both channels; returns channel 1 (and channel 2 into second). */
    std::vector<double> run (const std::function<double (int)>& x, int count, std::vector<double>* second = nullptr)
    {
        std::vector<double> out (static_cast<size_t> (count));
        for (int i = 0; i < count; ++i)
        {
            double b = 0.0;
            circuit.processSample (x (i), x (i), out[static_cast<size_t> (i)], b);
            if (second != nullptr)
                second->push_back (b);
        }
        return out;
    }

    // Declared before circuit because members are built in declaration order and the circuit's
    // constructor receives this object.
    TubeCircuitParams params;
    TubeCircuit circuit;
};

double sine (int i, double hz, double rate, double amplitude) { return amplitude * std::sin (2.0 * M_PI * hz * i / rate); }
} // namespace

TEST (TubeCircuit, InputAndOutputGainsFollowTheDriveAndVolumeKnobs)
{
    // The input gain is linear in decibels, -24 + 44 * drive: drive 0 gives -24 dB (0.0631), 0.5
    // gives -2 dB (0.794) and 1 gives +20 dB (10). The output gain is 2 * volume squared, so
    // volume 0.5 gives 0.5 and volume 1 gives 2.
    const struct
    {
        double drive, volume, inputGain, outputGain;
    } cases[] = { { 0.0, 1.0, 0.063095734448, 2.0 }, { 1.0, 1.0, 10.0, 2.0 }, { 0.5, 0.5, 0.794328234724, 0.5 } };
    for (const auto& c : cases)
    {
        CircuitRig rig (48000.0);
        rig.params.driveTarget = c.drive;
        rig.params.volumeTarget = c.volume;
        // One second of silence gives the gains time to glide from their starting values to the
        // targets before they are read.
        rig.run ([] (int) { return 0.0; }, 48000);
        // The tolerance is relative here because the expected input gains span 0.063 to 10; the
        // output gain below uses an absolute one.
        EXPECT_NEAR (rig.circuit.getInputGain(), c.inputGain, 1.0e-6 * c.inputGain) << c.drive;
        EXPECT_NEAR (rig.circuit.getOutputGain(), c.outputGain, 1.0e-6) << c.volume;
    }
}

TEST (TubeCircuit, DryPathIsTheInputDelayedByTwelveSamples)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        CircuitRig rig (rate);
        rig.params.mixTarget = 0.0;
        rig.params.volumeTarget = std::sqrt (0.5); // output gain 1
        // Setting the current value along with its target leaves no volume glide, which would
        // otherwise scale the early samples away from the plain delayed input.
        rig.params.volume = rig.params.volumeTarget;
        auto x = [rate] (int i) { return sine (i, 220.0, rate, 0.5); };
        const auto y = rig.run (x, 4000);
        // The delay is 12 host samples at each of the three rates, so it is shorter in time at
        // higher rates. Starting at 100 skips the start-up and keeps i - 12 from going negative.
        for (int i = 100; i < 4000; ++i)
            ASSERT_NEAR (y[static_cast<size_t> (i)], x (i - 12), 1.0e-12) << rate << " " << i;
    }
}

TEST (TubeCircuit, SilenceStaysExactlySilentAndLeavesTheStageAsleep)
{
    CircuitRig rig (48000.0);
    rig.params.driveTarget = 1.0;
    std::vector<double> second;
    const auto y = rig.run ([] (int) { return 0.0; }, 4800, &second);
    for (size_t i = 0; i < y.size(); ++i)
    {
        ASSERT_EQ (y[i], 0.0) << i;
        ASSERT_EQ (second[i], 0.0) << i;
    }
    EXPECT_TRUE (rig.circuit.isSleeping (0));
    // A zero count shows that the stage was skipped during the silence, rather than run with a
    // zero result.
    EXPECT_EQ (rig.circuit.getStage (0).sampleCount, 0);

    // A sound wakes the channel; once input and output have died away it sleeps again.
    rig.run ([] (int i) { return i < 480 ? sine (i, 220.0, 48000.0, 0.5) : 0.0; }, 48000 * 4);
    EXPECT_GT (rig.circuit.getStage (0).sampleCount, 0);
    EXPECT_TRUE (rig.circuit.isSleeping (0));
}

TEST (TubeCircuit, MissingTablesSilenceBothChannelsUntilTheFilesAreRestored)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tube-missing", {}, false);
    folder.createDirectory();
    TubeTableStore store ([folder] { return folder; }, false);
    // With so long an interval a background retry should not step in during the test, so the
    // explicit loadNow() calls decide when tables are available.
    store.setRetryInterval (60000);
    // Capturing starts before the rig is built, since preparing the circuit may already report the
    // absent tables.
    testing::internal::CaptureStderr();
    CircuitRig rig (48000.0, store);
    rig.params.driveTarget = 0.5;
    store.loadNow (2, 1);
    std::vector<double> second;
    auto x = [] (int i) { return sine (i, 220.0, 48000.0, 0.5); };
    const auto silent = rig.run (x, 4800, &second);
    for (size_t i = 0; i < silent.size(); ++i)
    {
        ASSERT_EQ (silent[i], 0.0) << i;
        ASSERT_EQ (second[i], 0.0) << i;
    }
    testing::internal::GetCapturedStderr();

    ASSERT_TRUE (TubeTableStore::writeFiles (folder, 2, 1).wasOk());
    ASSERT_TRUE (store.loadNow (2, 1));
    // The same circuit is run again without another prepare(), so it has to pick up tables that
    // arrive while it is in use.
    const auto sounding = rig.run (x, 4800);
    double peak = 0.0;
    for (double v : sounding)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (peak, 0.01);
    folder.deleteRecursively();
}

TEST (TubeCircuit, FullScaleInputStaysFiniteAndBoundedWithoutAllocating)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double drive : { 0.0, 0.5, 1.0 })
        {
            CircuitRig rig (rate);
            rig.params.driveTarget = drive;
            // Both buffers get their full size before the allocation counter is armed, and
            // processSample() is called directly because the rig's run() would allocate its result
            // vector.
            std::vector<double> y (24000), second (24000);
            {
                AllocationCounter::ScopedArm arm;
                for (size_t i = 0; i < y.size(); ++i)
                {
                    // The tone knobs glide all the way up meanwhile (as the crunch knob turns).
                    rig.params.tone1Target = static_cast<double> (i) / static_cast<double> (y.size());
                    rig.params.tone3Target = 1.25 * rig.params.tone1Target;
                    // A square wave of 50 samples per half period at twice full scale, which is
                    // 480 Hz at a 48 kHz host rate.
                    const double x = (i / 50) % 2 == 0 ? 2.0 : -2.0;
                    rig.circuit.processSample (x, x, y[i], second[i]);
                }
                EXPECT_EQ (arm.count(), 0u);
            }
            double peak = 0.0;
            for (size_t i = 0; i < y.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (y[i]) && std::isfinite (second[i])) << rate << " " << drive;
                peak = std::max (peak, std::abs (y[i]));
            }
            EXPECT_LT (peak, 8.0) << rate << " " << drive;
            EXPECT_GT (peak, 0.01) << rate << " " << drive;
        }
}


// Two awake channels are converted together; each must come out bit for bit as it does
// when it runs alone (the other channel silent and asleep).
TEST (TubeCircuit, ChannelsRunTogetherMatchEachRunAloneBitForBit)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        const auto a = [rate] (int i) { return sine (i, 110.0, rate, 0.8); };
        const auto b = [rate] (int i) { return sine (i, 173.0, rate, 0.5); };
        const auto drive = [&] (const std::function<double (int)>& x1, const std::function<double (int)>& x2,
                                std::vector<double>& y1, std::vector<double>& y2) {
            // A fresh rig for each run keeps filter, stage and glide state from leaking between
            // the joint run and the two single ones.
            auto rig = std::make_unique<CircuitRig> (rate);
            rig->params.drive = 0.7;
            rig->params.mix = 1.0;
            rig->params.volume = 0.8;
            rig->params.tone1 = 0.3;
            rig->params.tone2 = 0.5;
            rig->params.tone3 = 0.6;
            for (int i = 0; i < 3000; ++i)
            {
                double o1 = 0.0, o2 = 0.0;
                rig->circuit.processSample (x1 (i), x2 (i), o1, o2);
                y1.push_back (o1);
                y2.push_back (o2);
            }
        };
        const auto silence = [] (int) { return 0.0; };

        std::vector<double> both1, both2, alone1, unused1, unused2, alone2;
        drive (a, b, both1, both2);
        drive (a, silence, alone1, unused1);
        drive (silence, b, unused2, alone2);

        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as doubles but
        // differ here.
        ASSERT_EQ (0, std::memcmp (both1.data(), alone1.data(), both1.size() * sizeof (double))) << rate;
        ASSERT_EQ (0, std::memcmp (both2.data(), alone2.data(), both2.size() * sizeof (double))) << rate;
        // Guards against an empty success in which the runs match because they are all silent.
        EXPECT_GT (std::abs (both1[2999]) + std::abs (both2[2999]), 0.0);
    }
}
