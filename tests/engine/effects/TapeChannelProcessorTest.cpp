/*
 * Checks a single tape chain through a rig that owns the settings, a real drive parameter and the
 * chain itself. Each case changes settings, calls prepare on the chain and then sends a signal
 * through run, which cuts it into blocks and adds up the allocations made while processing. The
 * chain keeps its state between runs, so two run calls on one rig act like one longer signal.
 * Where an effect has to be isolated, two rigs get the same input and differ in one thing.
 */
#include "engine/effects/TapeChannelProcessor.h"
#include "engine/parameters/FloatParam.h"
#include "support/AllocationCounter.h"
#include "support/GraphTestProcessor.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
/** One tape chain with the settings the tape drive gives it, reading a real "drive" parameter. */
struct ChainRig
{
    // The settings are members and therefore exist before this body hands them to the chain. The
    // chain is left unprepared, so a case can still change settings before it calls prepare.
    explicit ChainRig (float driveValue = 0.5f)
    {
        auto* p = dynamic_cast<orv::FloatParam*> (engine.paramManager.getParameter ("fx1-fx0-TapeDrive1-drive"));
        if (p == nullptr)
            throw std::logic_error ("no drive parameter");
        p->setValueNotifyingHost (p->convertTo0to1 (driveValue));
        drive = p;
        chain = std::make_unique<TapeChannelProcessor> (inGain, outGain, *drive, noiseDepth, noiseAmount, noiseVariance,
                                                        flutterRate, flutterDepth, wowRate, wowDepth);
    }

    /** Runs x through the chain in blocks of 64; counts allocations. */
    std::vector<float> run (std::vector<float> x)
    {
        // x is a copy that is overwritten block by block and returned. The last block may be
        // shorter: 22050 samples give 344 full blocks and one of 34.
        juce::AudioBuffer<float> buffer (1, 64);
        for (size_t start = 0; start < x.size(); start += 64)
        {
            const int n = static_cast<int> (std::min<size_t> (64, x.size() - start));
            buffer.copyFrom (0, 0, x.data() + start, n);
            {
                // Armed for the process call alone, so the buffer above and the copying around it
                // are not counted.
                AllocationCounter::ScopedArm arm;
                chain->process (buffer, n);
                allocations += arm.count();
            }
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, x.begin() + static_cast<long> (start));
        }
        return x;
    }

    GraphTestProcessor engine;
    orv::FloatParam* drive = nullptr;
    InternalSetting inGain { 0.0f, 1.0f, 1.0f }, outGain { 0.0f, 1.5f, 1.5f };
    InternalSetting noiseDepth { 0.0f, 1.0f, 0.5f }, noiseAmount { 0.0f, 1.0f, 0.0f }, noiseVariance { 0.0f, 0.1f, 0.0f };
    InternalSetting flutterRate { 0.0f, 1.0f, 0.0f }, flutterDepth { 0.1f, 1.0f, 0.5f }, wowRate { 0.0f, 1.0f, 0.0f }, wowDepth { 0.1f, 1.0f, 0.5f };
    // Declared after the engine and the settings, so it is destroyed before the objects it reads
    // from.
    std::unique_ptr<TapeChannelProcessor> chain;
    std::size_t allocations = 0;
};

std::vector<float> sine (double hz, double rate, float amplitude, size_t length)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (TapeChannelProcessor, SilenceStaysSilentWithoutHiss)
{
    ChainRig rig;
    rig.chain->prepare (64, 48000.0);
    const auto y = rig.run (std::vector<float> (9600, 0.0f));
    EXPECT_EQ (SignalMeasures::peak (y), 0.0f);
}

TEST (TapeChannelProcessor, HissFollowsTheNoiseAmountAndDiffersPerChain)
{
    // Both rigs get equal settings and silent input, which leaves the hiss as the one source of a
    // difference.
    ChainRig a, b;
    for (auto* rig : { &a, &b })
    {
        rig->noiseAmount.set (1.0f);
        rig->chain->prepare (64, 48000.0);
    }
    const auto ya = a.run (std::vector<float> (9600, 0.0f));
    const auto yb = b.run (std::vector<float> (9600, 0.0f));
    // The lower limit proves that hiss is present. The upper one works out to about 0.1: 0.125 *
    // 0.355 is 0.044, the output gain makes it 0.067, and the second 1.5 is headroom.
    EXPECT_GT (SignalMeasures::peak (ya, 4800), 0.005f);
    // Hiss of +-0.125, level 0.355, output gain 1.5, a little filter overshoot.
    EXPECT_LT (SignalMeasures::peak (ya, 4800), 0.125f * 0.355f * 1.5f * 1.5f);
    EXPECT_NE (ya, yb);
}

TEST (TapeChannelProcessor, OutputGainChangeRampsAcrossOneBlock)
{
    ChainRig ramped, steady;
    for (auto* rig : { &ramped, &steady })
    {
        rig->outGain.set (1.0f);
        rig->chain->prepare (64, 48000.0);
    }
    const auto x = sine (500.0, 48000.0, 0.3f, 64 * 40);
    // 30 blocks of common history put both chains in the same state; the remaining 10 blocks are
    // compared.
    const std::vector<float> head (x.begin(), x.begin() + 64 * 30), tail (x.begin() + 64 * 30, x.end());
    ramped.run (head);
    steady.run (head);

    ramped.outGain.set (1.5f);
    const auto yr = ramped.run (tail);
    const auto ys = steady.run (tail);
    for (size_t i = 0; i < yr.size(); ++i)
    {
        // Near a zero crossing the quotient would magnify rounding errors, so those samples are
        // left out.
        if (std::abs (ys[i]) < 1.0e-3f)
            continue;
        // Sample 0 still has gain 1.0, sample 32 has 1.25, and 1.5 is reached with the first
        // sample of the next block.
        const float expected = i < 64 ? 1.0f + 0.5f * static_cast<float> (i) / 64.0f : 1.5f;
        ASSERT_NEAR (yr[i] / ys[i], expected, 1.0e-4f) << i;
    }
}

TEST (TapeChannelProcessor, MoreDriveSaturatesMore)
{
    // Ratio of the third harmonic to the fundamental of a 200 Hz tone.
    auto thirdRatio = [] (float drive) {
        ChainRig rig (drive);
        rig.chain->prepare (64, 48000.0);
        // 8192 samples of run-in come before the 16384 that are analysed. One period lasts 256
        // samples, so 64 whole periods fit and the harmonics fall on exact bins, the third on bin
        // 192.
        const auto y = rig.run (sine (187.5, 48000.0, 0.8f, 16384 + 8192));
        const auto power = SignalMeasures::powerSpectrum (y, 14, 8192);
        const size_t fundamental = 64; // 187.5 Hz in bins of 48000 / 16384
        return power[3 * fundamental] / power[fundamental];
    };
    // These are power ratios, so a factor of 4 means about 6 dB.
    EXPECT_GT (thirdRatio (1.0f), 4.0 * thirdRatio (0.0f));
}

TEST (TapeChannelProcessor, StaysFiniteAndAllocationFreeAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ChainRig rig (1.0f);
        rig.noiseAmount.set (1.0f);
        rig.flutterDepth.set (1.0f);
        rig.wowDepth.set (1.0f);
        rig.flutterRate.set (1.0f);
        rig.wowRate.set (1.0f);
        rig.chain->prepare (64, rate);
        std::vector<float> x (static_cast<size_t> (rate / 2));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_TRUE (SignalMeasures::allFinite (rig.run (x))) << rate;
        // The same chain goes on without a new prepare, so this run covers the decay from full
        // scale into silence. Its allocations add to the same counter.
        EXPECT_TRUE (SignalMeasures::allFinite (rig.run (std::vector<float> (x.size(), 0.0f)))) << rate;
        EXPECT_EQ (rig.allocations, 0u) << rate;
    }
}
