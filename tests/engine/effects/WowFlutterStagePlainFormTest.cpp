/*
 * Holds a straightforward version of the wow and flutter stage and requires the fast stage to give
 * exactly the same samples. For every block the plain version sets two glide targets and four
 * oscillator speeds; for every sample it turns them into a delay, reads a ring buffer at that
 * fractional position, and finally high-passes the block in place. Results are compared with ==,
 * so the order and precision of the arithmetic in the plain version are part of the test: even an
 * equivalent rearrangement may round differently.
 */
#include "engine/effects/ExponentialGlide.h"
#include "engine/effects/TapeHighPass.h"
#include "engine/effects/WowFlutterStage.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
/** The stage as it was before its loop was reworked for speed (members updated in
    the loop, the powers and rotations worked out every block, the phases advanced in
    a loop of their own). */
class PlainWowFlutterStage
{
public:
    PlainWowFlutterStage (double sampleRate, float rateSetting, float depthSetting, float wowRateSetting, float wowDepthSetting)
        : rate (rateSetting), depth (depthSetting), wowRate (wowRateSetting), wowDepth (wowDepthSetting)
    {
        fs = static_cast<float> (sampleRate);
        ring.assign (ringSize, 0.0f);
        // The glides last 50 ms, which is 2400 steps at 48000 Hz.
        const int glideSteps = static_cast<int> (std::floor (0.05 * sampleRate));
        for (auto* g : { &wowGlide, &flutterGlide })
        {
            g->steps = glideSteps;
            // Starts at the same floor that process puts under its targets, so with all knobs at 0
            // the glides have nowhere to go.
            g->current = g->target = 0.001f;
            g->countdown = 0;
        }
        // These values are divided by fs here and multiplied by fs / 1000 in process, so the
        // delays are fixed numbers of samples at every rate: 1000 per unit of wow, 230, 80 and 99
        // for the flutter parts, and 350 for the offset.
        delayScale = 1000000.0f / fs;
        amp1 = -230000.0f / fs;
        amp2 = -80000.0f / fs;
        amp3 = -99000.0f / fs;
        offset = 350000.0f / fs;
        highPass.design (30.0f, sampleRate);
    }

    void process (float* samples, int numSamples)
    {
        constexpr float twoPi = 6.2831855f;
        wowGlide.setTarget (std::fmax (0.001f, wowDepth * wowDepth * wowDepth));
        // The floor keeps the depth above zero. At full depth the root of 81 / 625 gives 0.36.
        flutterGlide.setTarget (std::fmax (0.001f, std::sqrt (depth * depth * depth * 81.0f / 625.0f)));

        // Radians per sample. wowRate 0 gives 0 Hz, a standing oscillator, and wowRate 1 gives 3.5
        // Hz.
        increments[0] = (std::pow (4.5f, wowRate) - 1.0f) * twoPi / fs;
        // Runs from 0.1 Hz at rate 0 to 100 Hz at rate 1. The next two oscillators turn at twice
        // and three times this speed.
        const float flutterHz = 0.1f * std::pow (1000.0f, rate);
        increments[1] = flutterHz * twoPi / fs;
        increments[2] = flutterHz * 12.566371f / fs;
        increments[3] = flutterHz * 18.849556f / fs;

        // Fixed starting angles, added when the cosine is taken and not stored in phases.
        const float offsets[4] = { 0.0f, 0.0f, 10.2101765f, -0.31415927f };
        double re[4], im[4], stepRe[4], stepIm[4];
        for (int p = 0; p < 4; ++p)
        {
            const auto increment = static_cast<double> (increments[p]);
            // Starts one increment ahead, so the last sample of a block uses the angle that phases
            // holds once the block is done.
            const auto first = static_cast<double> (phases[p] + offsets[p]) + increment;
            re[p] = std::cos (first);
            im[p] = std::sin (first);
            stepRe[p] = std::cos (increment);
            stepIm[p] = std::sin (increment);
        }

        // Interpolation reads up to three slots past the whole delay, so this limit keeps it from
        // running round the ring into the newest samples.
        const float highestDelay = static_cast<float> (ringSize - 4);
        for (int i = 0; i < numSamples; ++i)
        {
            const float aw = wowGlide.next();
            const float af = flutterGlide.next();
            const float flutter = amp1 * static_cast<float> (re[1]) + amp2 * static_cast<float> (re[2]) + amp3 * static_cast<float> (re[3]);
            float delay = (delayScale * aw + (af * flutter + static_cast<float> (re[0]) * aw * delayScale + offset)) * fs / 1000.0f;
            // Written as delay > 0 so that a NaN also ends up as 0 and never reaches the
            // conversion to int.
            delay = delay > 0.0f ? std::fmin (delay, highestDelay) : 0.0f;

            for (int p = 0; p < 4; ++p)
            {
                // Turns each oscillator by one increment without calling cos. The new real part
                // waits in r because the imaginary part still needs the old one.
                const double r = re[p] * stepRe[p] - im[p] * stepIm[p];
                im[p] = im[p] * stepRe[p] + re[p] * stepIm[p];
                re[p] = r;
            }

            auto delayInt = static_cast<int> (std::floor (delay));
            float frac = delay - static_cast<float> (delayInt);
            // Moves the read point between the two middle samples of the four. A delay of 351.7
            // becomes 350 with frac 1.7, so x1 and x2 are 351 and 352 samples old. Below a delay
            // of 1 there is no newer sample to step back to, so frac stays under 1.
            if (delayInt >= 1)
            {
                frac += 1.0f;
                delayInt -= 1;
            }

            // Written before the read, so a delay of 0 returns the current sample.
            ring[static_cast<size_t> (writePos)] = samples[i];
            // The position runs downwards, so higher indexes hold older samples. The mask wraps
            // correctly only if ringSize is a power of two.
            writePos = (writePos + ringSize - 1) & (ringSize - 1);
            // readPos moves in step with writePos but later in the loop, so here it still names
            // the slot just written.
            const int index = readPos + delayInt;
            const float x0 = ring[static_cast<size_t> (index & (ringSize - 1))];
            const float x1 = ring[static_cast<size_t> ((index + 1) & (ringSize - 1))];
            const float x2 = ring[static_cast<size_t> ((index + 2) & (ringSize - 1))];
            const float x3 = ring[static_cast<size_t> ((index + 3) & (ringSize - 1))];
            const float d1 = frac - 1.0f, d2 = frac - 2.0f, d3 = frac - 3.0f;
            // Cubic Lagrange interpolation through four points. With frac = 1 the weights of x0,
            // x2 and x3 vanish and x1 gets 1 x 2 x 0.5 = 1.
            samples[i] = x0 * (-d1 * d2 * d3 / 6.0f) + frac * (x1 * d2 * d3 * 0.5f - x2 * d1 * d3 * 0.5f + x3 * d1 * d2 / 6.0f);
            readPos = (readPos + ringSize - 1) & (ringSize - 1);
        }

        // Adds one increment at a time in float. Adding increment times numSamples would round
        // differently and break the exact match.
        for (int i = 0; i < numSamples; ++i)
            for (int p = 0; p < 4; ++p)
                phases[p] += increments[p];
        for (auto& p : phases)
            if (p >= twoPi)
                p = std::fmod (p, twoPi);

        highPass.process (samples, numSamples);
    }

private:
    static constexpr int ringSize = WowFlutterStage::ringSize;
    float rate, depth, wowRate, wowDepth;
    float fs = 48000.0f, phases[4] = {}, increments[4] = {};
    ExponentialGlide wowGlide, flutterGlide;
    float delayScale = 0.0f, amp1 = 0.0f, amp2 = 0.0f, amp3 = 0.0f, offset = 0.0f;
    std::vector<float> ring;
    int writePos = 0, readPos = 0;
    TapeHighPass highPass;
};

struct Input
{
    const char* name;
    std::function<float (size_t i, double rate)> sample;
};
} // namespace

TEST (WowFlutterStage, MatchesThePlainFormOnEveryInputSettingAndRate)
{
    // The rework only moved work around (locals, kept powers and rotations, the phase
    // additions inside the sample loop), so every output sample must be the same.
    struct Knobs
    {
        float rate, depth, wowRate, wowDepth;
    };
    // Includes all knobs at 0, where the depth floors apply, and all at 1, where the delay swings
    // furthest.
    const Knobs knobs[] = { { 0.09f, 0.98f, 0.09f, 1.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, { 0.5f, 0.05f, 0.3f, 0.2f } };
    const Input inputs[] = {
        { "bench", [] (size_t i, double rate) { return static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * static_cast<double> (i) / rate)); } },
        { "silence", [] (size_t, double) { return 0.0f; } },
        { "full-scale square", [] (size_t i, double) { return (i / 29) % 2 == 0 ? 1.0f : -1.0f; } },
        { "noise", [] (size_t i, double) {
              // Each sample seeds its own generator from its index, so the noise is the same in
              // every combination.
              std::minstd_rand random (static_cast<unsigned> (i * 2654435761u + 7u));
              return std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
          } },
    };
    constexpr size_t length = 24000;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& k : knobs)
            for (const auto& input : inputs)
            {
                WowFlutterStage fast;
                fast.rate.set (k.rate);
                fast.depth.set (k.depth);
                fast.wowRate.set (k.wowRate);
                fast.wowDepth.set (k.wowDepth);
                fast.prepare (rate);
                // Takes the knob values back from the fast stage, so both work with identical
                // floats even if set alters them.
                PlainWowFlutterStage plain (rate, fast.rate.get(), fast.depth.get(), fast.wowRate.get(), fast.wowDepth.get());

                std::vector<float> x (length), y (length);
                for (size_t i = 0; i < length; ++i)
                    x[i] = y[i] = input.sample (i, rate);
                for (size_t start = 0; start < length; start += 64)
                {
                    const int n = static_cast<int> (std::min<size_t> (64, length - start));
                    fast.process (x.data() + start, n);
                    plain.process (y.data() + start, n);
                }

                // Comes before the count because NaN never equals itself and would show up there
                // as a mere difference.
                ASSERT_TRUE (SignalMeasures::allFinite (x)) << input.name;
                size_t differing = 0;
                for (size_t i = 0; i < length; ++i)
                    differing += x[i] == y[i] ? 0 : 1;
                EXPECT_EQ (differing, 0u) << input.name << " at " << rate << " Hz, rate " << k.rate << " depth " << k.depth
                                          << " wow rate " << k.wowRate << " wow depth " << k.wowDepth;
            }
}
