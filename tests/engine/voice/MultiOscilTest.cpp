/*
 * Checks an oscillator core for pitch, aliasing, restart behaviour, numerical limits and
 * allocation. Core wraps one oscillator with constant control buffers and joins its blocks into a
 * single stream, which the tests measure by zero crossings, spectrum or exact samples. Oscillator
 * state survives between calls of run, so a test that needs a known phase asks for a restart
 * through trigger code 3. The sine gets a closer look: its vector routine is compared with the
 * library sine, and its rendering with PlainSine, a per-sample reference that keeps the same
 * running phase.
 */
#include "shared/dsp/CpuFeatures.h"
#include "engine/voice/MultiOscil.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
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

    // Renders numSamples in pieces of at most `block`, the last one shorter if the length does not
    // divide evenly. With resetOnFirst the wave restarts at the first sample of the call;
    // otherwise it continues from wherever the previous call left it.
    std::vector<float> run (int wave, float frequency, int numSamples, bool resetOnFirst = false, int block = 64)
    {
        std::vector<float> result;
        result.reserve ((size_t) numSamples);
        for (int done = 0; done < numSamples; done += block)
        {
            const int n = std::min (block, numSamples - done);
            // Written again for each block, so that the code 3 of the first block does not restart
            // the wave in the following ones.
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
    // One second of audio whatever the rate. The tolerance is relative: 0.1 percent allows 0.44 Hz
    // at 440 Hz but only 0.03 Hz at 32.7 Hz.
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
    // The extra 512 samples are there because the spectrum is taken with an offset of 512, leaving
    // 32768 samples to analyse.
    const auto bandLimited = core.run (MultiOscil::saw, f0, (1 << order) + 512);

    std::vector<float> naive (bandLimited.size());
    // The naive saw jumps in one sample and has no correction, so its upper harmonics fold back at
    // full strength.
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
            // Finds the nearest multiple of f0. The 13th harmonic at 24878.1 Hz folds to 23121.9
            // Hz, and the nearest true one is the 12th at 22964.4 Hz, 157.5 Hz away, so it counts
            // as alias. The margin of six bins is about 8.8 Hz and leaves room for the spread of a
            // true harmonic.
            const double harmonic = std::round (f / f0) * f0;
            total += power[k];
            if (std::abs (f - harmonic) > 6.0 * binHz)
                alias += power[k];
        }
        return alias / total;
    };

    const double naiveShare = aliasShare (naive);
    const double bandLimitedShare = aliasShare (bandLimited);
    // Confirms first that the measure sees aliasing in the naive saw; without this a broken
    // measure could make the ratio below meaningless. The factor 1.0e-3 asks for 30 dB less alias
    // power.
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
    // With inc = 0.01 the expected value is 1.84 x 0.6 x -0.01 = -0.01104.
    EXPECT_NEAR (x[4], 1.84f * 0.6f * -inc, 1.0e-6f); // ideal value 0.5 - (0.5 + inc), through the low-pass
}

TEST (MultiOscil, TriangleRestartsSilentThenRises)
{
    Core core;
    core.run (MultiOscil::triangle, 300.0f, 500); // leave pending corrections behind
    // At 300 Hz and 48 kHz a cycle is 160 samples, so these 40 samples cover a quarter of it and
    // the triangle has not yet reached its turning point. A longer render would break the rising
    // check.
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
    // The halves meet at sample 240; 100 and 350 lie well inside them, away from the smoothed
    // edges.
    EXPECT_GT (x[100], 0.5f);
    EXPECT_LT (x[350], -0.5f);
}

TEST (MultiOscil, SineRestartsAtZeroPhase)
{
    Core core;
    // Moves the phase off zero first, so that the restart has something to undo.
    core.run (MultiOscil::sine, 1000.0f, 77);
    const auto x = core.run (MultiOscil::sine, 1000.0f, 3, true);
    // The step is built with 6.28318 rather than an exact 2 pi, because the expected samples must
    // follow the step the oscillator takes. At 1000 Hz it is about 0.1309 radians.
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
        // A modulation of 1 / 72 is one semitone. Wave 0 therefore moves from 200 to 211.9 Hz,
        // while waves 2 and 3 apply it twice and reach 224.5 Hz.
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
    // Twelve semitones double 100 to 200 Hz, the offset makes it 210, and the ratio of 1.5 scales
    // the sum to 315 Hz.
    core.osc.hertzOffset = 10.0f;
    core.osc.tuneRatio = 1.5f;
    core.osc.semitoneOffset = 12.0f;
    auto x = core.run (MultiOscil::saw, 100.0f, 48000);
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (x, 48000.0, 100), (200.0 + 10.0) * 1.5, 0.5);

    // Now 200 x 1.1 + 10 = 230, times 1.5 gives 345 Hz. Adding the offset before the multiplier
    // would give 346.5 Hz, which the tolerance of 0.5 tells apart.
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
    // Exact equality covers more than the phase: corrections or filter state disturbed by the
    // other waves would also change the samples.
    EXPECT_EQ (a.run (MultiOscil::saw, 123.0f, 2000), b.run (MultiOscil::saw, 123.0f, 2000));
}

TEST (MultiOscil, NegativeFrequencyStopsTheWaveInsteadOfRunningAway)
{
    for (int wave : { 0, 1, 2, 3 })
    {
        Core core;
        core.run (wave, 100.0f, 1000);
        // The resulting frequency is 5 x 1.2 - 17.5 = -11.5 Hz. The wave has already run at 100
        // Hz, so it is stopped somewhere within a cycle rather than at its start.
        core.osc.hertzOffset = -2.5f * 7.0f;
        core.osc.multiplier = 1.2f;
        const auto x = core.run (wave, 5.0f, 48000 * 4);
        EXPECT_TRUE (SignalMeasures::allFinite (x)) << wave;
        EXPECT_LT (SignalMeasures::peak (x), 1.3f) << wave;
        // Frozen: the last second holds still (the square's DC blocker decays towards 0).
        EXPECT_NEAR (x.back(), x[x.size() - 48000], 0.02f) << wave;
    }
}

TEST (MultiOscil, SineOfPhasesIsTheLibrarySineToWithinOneFloatStep)
{
    // Phases a sine core meets (a block's running sum from below 2 pi), far larger ones,
    // negative ones, and the neighbourhoods of multiples of pi where the sine is tiny.
    std::vector<float> phases;
    for (int i = 0; i < 200000; ++i)
        phases.push_back ((float) i * 3.5e-5f);
    for (int i = 0; i < 20000; ++i)
        phases.push_back ((float) i * 3.2768f - 32768.0f);
    // For each multiple of pi this takes the nearest float and three neighbours on either side,
    // where a small error in reducing the phase is large compared with the sine itself.
    for (int k = 1; k < 2000; ++k)
        for (int d = -3; d <= 3; ++d)
        {
            const float nearMultiple = (float) (k * juce::MathConstants<double>::pi);
            float p = nearMultiple;
            for (int s = 0; s < std::abs (d); ++s)
                p = std::nextafter (p, d < 0 ? 0.0f : 1.0e9f);
            phases.push_back (p);
        }
    phases.push_back (65536.0f);

    // The wide path, where the processor has it, must give exactly the portable samples.
    const bool wide = orvnn::cpu::hasAvx2Fma();
    std::vector<float> out (MultiOscil::maxBlock), outWide (MultiOscil::maxBlock);
    // Counts results that differ from the double-precision sine rounded to float. There are 233994
    // phases, and the integer division by 10000 gives 23, so at most 22 may differ.
    int offTheRoundedSine = 0;
    for (size_t start = 0; start < phases.size(); start += MultiOscil::maxBlock)
    {
        const int n = (int) std::min (phases.size() - start, (size_t) MultiOscil::maxBlock);
        MultiOscil::sineOfPhases (phases.data() + start, out.data(), n, false);
        if (wide)
            MultiOscil::sineOfPhases (phases.data() + start, outWide.data(), n, true);
        for (int i = 0; i < n; ++i)
        {
            if (wide)
            {
                ASSERT_EQ (outWide[(size_t) i], out[(size_t) i]) << "phase " << phases[start + (size_t) i];
            }
            const float expected = std::sin (phases[start + (size_t) i]);
            const float got = out[(size_t) i];
            // The sine stays within -1 to 1, so 2 and -2 serve as directions for the next float up
            // and down.
            const bool sameOrNext = got == expected || got == std::nextafter (expected, 2.0f)
                                    || got == std::nextafter (expected, -2.0f);
            ASSERT_TRUE (sameOrNext) << "phase " << phases[start + (size_t) i] << ": " << got << " vs " << expected;
            // The cast to double before std::sin matters: without it the reference would be the
            // float sine already checked above.
            offTheRoundedSine += got != (float) std::sin ((double) phases[start + (size_t) i]) ? 1 : 0;
        }
    }
    // Nearly always the double-precision sine rounded to float (the float library sine
    // is off that in about one case of a hundred).
    EXPECT_LT (offTheRoundedSine, (int) phases.size() / 10000);
}

TEST (MultiOscil, SineOfPhasesOutsideItsReachIsTheLibrarySine)
{
    // The first three values lie beyond the 65536 that the previous test still covers, and
    // infinity has no sine. The final 1.0 shares the array with them but is left out of the exact
    // comparison, since ordinary phases may be one float step off.
    const float phases[] = { 65537.0f, -1.0e6f, 3.0e9f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), 1.0f };
    // Without the processor feature both entries are false and the portable path simply runs
    // twice.
    for (bool wide : { false, orvnn::cpu::hasAvx2Fma() })
    {
        float out[std::size (phases)];
        MultiOscil::sineOfPhases (phases, out, (int) std::size (phases), wide);
        for (size_t i = 0; i < std::size (phases); ++i)
        {
            const float expected = std::sin (phases[i]);
            if (std::isnan (expected))
            {
                EXPECT_TRUE (std::isnan (out[i])) << i;
            }
            else if (i + 1 < std::size (phases))
            {
                EXPECT_EQ (out[i], expected) << i;
            }
        }
    }
}

/** The sine core as a plain per-sample loop: the phase as a float running sum, wrapped
    at block starts, restarted by trigger code 3, and std::sin of each phase. */
struct PlainSine
{
    double rate;
    float phase = 0.0f;

    // Converts a frequency to a phase step in radians. A step of a full turn or more is reduced:
    // 70000 Hz at 48 kHz gives 9.163, which becomes 2.880. The reciprocal of the rate is taken in
    // float before the double arithmetic, so changing its precision would change the running sum.
    float step (float frequency) const
    {
        const double radiansPerHertz = 6.28318 * (double) (1.0f / (float) rate);
        double w = (double) frequency * radiansPerHertz;
        if (w >= 6.28318)
            w = std::fmod (w, 6.28318);
        return (float) w;
    }

    // The phase wraps at the start of a block and grows freely inside it, so the rounding depends
    // on the block length. To stay comparable, n has to match the length given to the oscillator.
    void block (const float* frequency, const float* trigger, float* out, int n)
    {
        if (phase > (float) 6.28318)
            phase = (float) std::fmod ((double) phase, 6.28318);
        for (int i = 0; i < n; ++i)
        {
            // The restart comes before the output, so the triggered sample itself is sin (0) = 0.
            if ((int) trigger[i] == 3)
                phase = 0.0f;
            out[i] = std::sin (phase);
            phase += step (frequency[i]);
        }
    }
};

struct SineRenderCase
{
    double rate;
    float frequency;
    float pitchModDepth; // a slow sweep of the pitch modulation, 0 = none
    int block;
};

class MultiOscilSineRender : public ::testing::TestWithParam<SineRenderCase>
{
};

TEST_P (MultiOscilSineRender, MatchesThePlainPerSampleSineToWithinOneFloatStep)
{
    const auto c = GetParam();
    MultiOscil osc;
    osc.prepare (c.rate);
    osc.reset();
    PlainSine plain { c.rate };

    orv::AudioBuffer out, pitchMod, trigger;
    std::vector<float> frequency ((size_t) c.block), expected ((size_t) c.block);
    double worst = 0.0, signalPower = 0.0;
    // Two seconds, rounded up to whole blocks: 88200 samples in blocks of 37 take 2384 blocks, or
    // 88208 samples.
    const int total = (int) c.rate * 2;
    for (int done = 0; done < total; done += c.block)
    {
        for (int i = 0; i < c.block; ++i)
        {
            const int t = done + i;
            const float pm = c.pitchModDepth * (float) std::sin (t * 2.0e-4);
            pitchMod.setSample (0, i, pm);
            // The first restart falls at sample 100 and then every 12345 samples, which places it
            // inside blocks as well as at their edges.
            trigger.setSample (0, i, t % 12345 == 100 ? 3.0f : 2.0f);
        }
        MultiOscil::PitchRatios ratios;
        // The reference takes its pitch ratios from the oscillator's own function, so this
        // comparison judges the phase and the sine but not the ratios themselves.
        MultiOscil::computePitchRatios (pitchMod.getReadPointer (0), c.block, 1.0594631f, ratios);
        for (int i = 0; i < c.block; ++i)
            frequency[(size_t) i] = c.frequency * ratios.step[(size_t) i];

        osc.render (out, pitchMod, trigger, c.block, MultiOscil::sine, c.frequency, true, 2);
        plain.block (frequency.data(), trigger.getReadPointer (0), expected.data(), c.block);
        for (int i = 0; i < c.block; ++i)
        {
            worst = std::max (worst, (double) std::abs (out.getSample (0, i) - expected[(size_t) i]));
            signalPower += (double) expected[(size_t) i] * expected[(size_t) i];
        }
    }

    // At most one float step of a sine's size (2^-24 below 1), over 140 dB under the signal.
    EXPECT_LE (worst, 5.97e-8);
    const double rms = std::sqrt (signalPower / total);
    // The floor of 1.0e-30 keeps the logarithm finite when both outputs agree exactly. A worst
    // error of 5.97e-8 against a full sine's rms of 0.707 is about -141.5 dB, so the two limits
    // nearly coincide.
    EXPECT_LT (20.0 * std::log10 (std::max (worst, 1.0e-30) / rms), -140.0);
}

// The cases include a block of one sample, where the phase may wrap before each output, and 70000
// Hz, where one step exceeds a full turn.
INSTANTIATE_TEST_SUITE_P (Cases, MultiOscilSineRender,
                          ::testing::Values (SineRenderCase { 48000.0, 55.0f, 0.0f, 64 },
                                             SineRenderCase { 44100.0, 1000.0f, 0.0f, 37 },
                                             SineRenderCase { 48000.0, 2058.0f, 0.5f, 128 },
                                             SineRenderCase { 96000.0, 30.0f, 1.0f, 1 },
                                             SineRenderCase { 48000.0, 70000.0f, 0.0f, 64 }));

TEST (MultiOscil, StaysFiniteAtTheCorners)
{
    for (double rate : { 44100.0, 192000.0 })
        for (int wave : { 0, 1, 2, 3 })
            for (float frequency : { 0.0f, 1.0e-3f, 2058.0f, 30000.0f, 1.0e20f, std::numeric_limits<float>::infinity() })
            {
                // A new core for each combination, so that one extreme input cannot leave bad
                // state behind for the next.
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
    // Armed only after Core is built and filled, because setting up its buffers may allocate; the
    // count covers the render calls alone.
    AllocationCounter::ScopedArm arm;
    for (int wave : { 0, 1, 2, 3 })
        for (int block = 0; block < 100; ++block)
            core.osc.render (core.out, core.pitchMod, core.trigger, 128, wave, 1000.0f, true, 2);
    EXPECT_EQ (arm.count(), 0u);
}
} // namespace
