#include "engine/voice/MultiOscil.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using orvdsp::MultiOscil;

/** One core with constant pitch modulation and trigger inputs, rendered in 64-sample blocks. */
struct Core
{
    explicit Core (double rate = 48000.0)
    {
        osc.prepare (rate);
        osc.reset();
        pitchMod.clear();
        trigger.clear();
    }

    std::vector<float> run (int wave, float frequency, int numSamples, bool resetOnFirst = false, int block = 64)
    {
        std::vector<float> result;
        result.reserve ((size_t) numSamples);
        for (int done = 0; done < numSamples; done += block)
        {
            const int n = std::min (block, numSamples - done);
            trigger.setSample (0, 0, resetOnFirst && done == 0 ? 3.0f : 2.0f);
            osc.render (out, pitchMod, trigger, n, wave, frequency, true, 2);
            result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
        }
        return result;
    }

    MultiOscil osc;
    orv::AudioBuffer out, pitchMod, trigger;
};

//==============================================================================
struct PitchCase
{
    int wave;
    double rate;
    float frequency;
};

class MultiOscilPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (MultiOscilPitch, SoundsAtTheRequestedFrequency)
{
    const auto c = GetParam();
    Core core (c.rate);
    const auto x = core.run (c.wave, c.frequency, (int) c.rate);
    const double measured = SignalMeasures::zeroCrossingFrequency (x, c.rate, 100);
    EXPECT_NEAR (measured / c.frequency, 1.0, 1.0e-3) << "measured " << measured;
    EXPECT_NEAR (SignalMeasures::mean (x, 100), 0.0, 0.01); // no DC
    EXPECT_TRUE (SignalMeasures::allFinite (x));
    EXPECT_LT (SignalMeasures::peak (x), 1.3f);
}

INSTANTIATE_TEST_SUITE_P (Waves, MultiOscilPitch,
                          ::testing::Values (PitchCase { 0, 48000.0, 32.7f }, PitchCase { 0, 44100.0, 440.0f },
                                             PitchCase { 1, 48000.0, 41.2f }, PitchCase { 1, 96000.0, 1000.0f },
                                             PitchCase { 2, 48000.0, 55.0f }, PitchCase { 2, 44100.0, 261.63f },
                                             PitchCase { 2, 48000.0, 2000.0f }, PitchCase { 3, 48000.0, 65.41f },
                                             PitchCase { 3, 44100.0, 1500.0f }));

TEST (MultiOscil, HighSawAliasesFarLessThanANaiveSaw)
{
    constexpr double rate = 48000.0;
    constexpr float f0 = 1913.7f; // harmonics fold back between the true ones
    constexpr int order = 15;
    Core core (rate);
    const auto bandLimited = core.run (MultiOscil::saw, f0, (1 << order) + 512);

    std::vector<float> naive (bandLimited.size());
    double phase = 0.5;
    for (auto& v : naive)
    {
        phase += f0 / rate;
        phase -= std::floor (phase);
        v = (float) (0.5 - phase);
    }

    // Energy away from the true harmonics, relative to the whole.
    auto aliasShare = [&] (const std::vector<float>& x)
    {
        const auto power = SignalMeasures::powerSpectrum (x, order, 512);
        const double binHz = rate / (1 << order);
        double total = 0.0, alias = 0.0;
        for (size_t k = 1; k < power.size(); ++k)
        {
            const double f = k * binHz;
            const double harmonic = std::round (f / f0) * f0;
            total += power[k];
            if (std::abs (f - harmonic) > 6.0 * binHz)
                alias += power[k];
        }
        return alias / total;
    };

    const double naiveShare = aliasShare (naive);
    const double bandLimitedShare = aliasShare (bandLimited);
    EXPECT_GT (naiveShare, 1.0e-3);
    EXPECT_LT (bandLimitedShare, naiveShare * 1.0e-3) << naiveShare << " " << bandLimitedShare;
}

TEST (MultiOscil, SawRestartsAtTheStartValueFourSamplesLate)
{
    Core core (44100.0);
    const float inc = 441.0f / 44100.0f;
    const auto x = core.run (MultiOscil::saw, 441.0f, 8, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (x[(size_t) i], 0.0f) << i;
    EXPECT_NEAR (x[4], 1.84f * 0.6f * -inc, 1.0e-6f); // ideal value 0.5 - (0.5 + inc), through the low-pass
}

TEST (MultiOscil, TriangleRestartsSilentThenRises)
{
    Core core;
    core.run (MultiOscil::triangle, 300.0f, 500); // leave pending corrections behind
    const auto x = core.run (MultiOscil::triangle, 300.0f, 40, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (x[(size_t) i], 0.0f) << i;
    for (int i = 6; i < 40; ++i)
        EXPECT_GT (x[(size_t) i], x[(size_t) i - 1]) << i;
}

TEST (MultiOscil, SquareRestartsHighAndFallsAtHalfCycle)
{
    Core core;
    const auto x = core.run (MultiOscil::square, 100.0f, 480, true); // 480 samples per cycle
    EXPECT_GT (x[100], 0.5f);
    EXPECT_LT (x[350], -0.5f);
}

TEST (MultiOscil, SineRestartsAtZeroPhase)
{
    Core core;
    core.run (MultiOscil::sine, 1000.0f, 77);
    const auto x = core.run (MultiOscil::sine, 1000.0f, 3, true);
    const float w = (float) (1000.0 * 6.28318 * (1.0 / 48000.0));
    EXPECT_EQ (x[0], 0.0f);
    EXPECT_FLOAT_EQ (x[1], std::sin (w));
    EXPECT_FLOAT_EQ (x[2], std::sin (w + w));
}

TEST (MultiOscil, PitchModulationEntersCorrectedWavesTwiceAndTheSineOnce)
{
    for (int wave : { 0, 2, 3 })
    {
        Core core;
        for (int i = 0; i < core.pitchMod.getNumSamples(); ++i)
            core.pitchMod.setSample (0, i, 1.0f / 72.0f);
        const auto x = core.run (wave, 200.0f, 48000);
        const double semitones = wave == 0 ? 1.0 : 2.0;
        EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (x, 48000.0, 100), 200.0 * std::pow (1.0594631, semitones), 0.3)
            << wave;
    }
}

TEST (MultiOscil, OffsetsMultiplierAndTuneRatioSetTheFrequency)
{
    Core core;
    core.osc.hertzOffset = 10.0f;
    core.osc.tuneRatio = 1.5f;
    core.osc.semitoneOffset = 12.0f;
    auto x = core.run (MultiOscil::saw, 100.0f, 48000);
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (x, 48000.0, 100), (200.0 + 10.0) * 1.5, 0.5);

    core.osc.multiplier = 1.1f; // the offset is added after the multiplier
    x = core.run (MultiOscil::saw, 100.0f, 48000);
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (x, 48000.0, 100), 200.0 * 1.5 * 1.1 + 10.0 * 1.5, 0.5);
}

TEST (MultiOscil, EachWaveKeepsItsOwnPhaseWhileAnotherPlays)
{
    Core a, b;
    a.run (MultiOscil::saw, 123.0f, 1000);
    b.run (MultiOscil::saw, 123.0f, 1000);
    a.run (MultiOscil::square, 321.0f, 700);
    a.run (MultiOscil::sine, 321.0f, 300);
    EXPECT_EQ (a.run (MultiOscil::saw, 123.0f, 2000), b.run (MultiOscil::saw, 123.0f, 2000));
}

TEST (MultiOscil, NegativeFrequencyStopsTheWaveInsteadOfRunningAway)
{
    for (int wave : { 0, 1, 2, 3 })
    {
        Core core;
        core.run (wave, 100.0f, 1000);
        core.osc.hertzOffset = -2.5f * 7.0f;
        core.osc.multiplier = 1.2f;
        const auto x = core.run (wave, 5.0f, 48000 * 4);
        EXPECT_TRUE (SignalMeasures::allFinite (x)) << wave;
        EXPECT_LT (SignalMeasures::peak (x), 1.3f) << wave;
        // Frozen: the last second holds still (the square's DC blocker decays towards 0).
        EXPECT_NEAR (x.back(), x[x.size() - 48000], 0.02f) << wave;
    }
}

TEST (MultiOscil, StaysFiniteAtTheCorners)
{
    for (double rate : { 44100.0, 192000.0 })
        for (int wave : { 0, 1, 2, 3 })
            for (float frequency : { 0.0f, 1.0e-3f, 2058.0f, 30000.0f, 1.0e20f, std::numeric_limits<float>::infinity() })
            {
                Core core (rate);
                for (int i = 0; i < core.pitchMod.getNumSamples(); ++i)
                    core.pitchMod.setSample (0, i, (i % 3) - 1.0f); // -1, 0, +1: far past the limit
                const auto x = core.run (wave, frequency, 4096, true, 37);
                EXPECT_TRUE (SignalMeasures::allFinite (x)) << wave << " " << frequency;
                EXPECT_LT (SignalMeasures::peak (x), 2.0f) << wave << " " << frequency;
            }
}

TEST (MultiOscil, RendersWithoutAllocating)
{
    Core core;
    for (int i = 0; i < core.pitchMod.getNumSamples(); ++i)
        core.pitchMod.setSample (0, i, 0.001f * i);
    AllocationCounter::ScopedArm arm;
    for (int wave : { 0, 1, 2, 3 })
        for (int block = 0; block < 100; ++block)
            core.osc.render (core.out, core.pitchMod, core.trigger, 128, wave, 1000.0f, true, 2);
    EXPECT_EQ (arm.count(), 0u);
}
} // namespace
