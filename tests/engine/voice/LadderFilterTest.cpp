#include "engine/voice/LadderFilter.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using orvdsp::LadderFilter;
constexpr double rate = 48000.0;

std::vector<float> filter (LadderFilter& core, const std::vector<float>& in, const LadderFilter::Control& control,
                           const std::vector<float>* envelope = nullptr)
{
    orv::AudioBuffer out;
    std::vector<float> result;
    for (size_t done = 0; done < in.size(); done += 64)
    {
        const int n = (int) std::min<size_t> (64, in.size() - done);
        core.process (in.data() + done, out, envelope != nullptr ? envelope->data() + done : nullptr, n, control,
                      envelope != nullptr);
        result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
    }
    return result;
}

std::vector<float> sine (double hz, int n, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return x;
}

double gainDb (int mode, float resonance, float cutoff, double hz)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (cutoff);
    core.dcFix = true;
    const auto in = sine (hz, 24000, 0.05f);
    const auto out = filter (core, in, { resonance, cutoff, mode });
    double sumIn = 0.0, sumOut = 0.0;
    for (size_t i = 12000; i < in.size(); ++i)
    {
        sumIn += (double) in[i] * in[i];
        sumOut += (double) out[i] * out[i];
    }
    return 10.0 * std::log10 (sumOut / sumIn);
}

TEST (LadderFilter, PassesAConstantUnchangedAtZeroResonanceWithoutDcFix)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (2000.0f);
    core.dcFix = false;
    const auto out = filter (core, std::vector<float> (9600, 0.7f), { 0.0f, 2000.0f, 0 });
    EXPECT_NEAR (out.back(), 0.7f, 1.0e-5f);
}

TEST (LadderFilter, DcFixDrainsAConstantWithATimeConstantOfAboutASixthOfASecond)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (2000.0f);
    const auto out = filter (core, std::vector<float> ((size_t) rate, 1.0f), { 0.0f, 2000.0f, 0 });
    const size_t tau = (size_t) (rate / (2.0 * juce::MathConstants<double>::pi));
    EXPECT_NEAR (out[tau], std::exp (-1.0), 0.03);
    EXPECT_LT (std::abs (out.back()), 0.01f);
}

TEST (LadderFilter, ResonanceCompensationFollowsTheCutoff)
{
    EXPECT_NEAR (4.01f * LadderFilter::compensation (1000.0f), 4.171f, 0.002f);
    EXPECT_NEAR (LadderFilter::compensation (12428.848f), 1.227f, 0.002f);
}

TEST (LadderFilter, ModesShapeTheResponseAroundTheCutoff)
{
    constexpr float fc = 1000.0f;
    // Low-pass: flat below, falling above.
    EXPECT_NEAR (gainDb (0, 0.0f, fc, 100.0), 0.0, 1.0);
    EXPECT_LT (gainDb (0, 0.0f, fc, 8000.0), -25.0);
    // High-pass: the mirror image.
    EXPECT_LT (gainDb (2, 0.0f, fc, 100.0), -25.0);
    EXPECT_NEAR (gainDb (2, 0.0f, fc, 10000.0), 0.0, 1.5);
    // Band-pass: strongest near the cutoff.
    const double centre = gainDb (1, 0.0f, fc, 700.0);
    EXPECT_GT (centre, gainDb (1, 0.0f, fc, 70.0) + 10.0);
    EXPECT_GT (centre, gainDb (1, 0.0f, fc, 7000.0) + 10.0);
}

TEST (LadderFilter, ResonanceRaisesAPeakNearTheCutoff)
{
    constexpr float fc = 1000.0f;
    double best = -100.0, bestHz = 0.0;
    for (double hz = 400.0; hz < 2000.0; hz *= 1.05)
    {
        const double g = gainDb (0, 0.9f, fc, hz);
        if (g > best)
        {
            best = g;
            bestHz = hz;
        }
    }
    EXPECT_GT (best, gainDb (0, 0.0f, fc, bestHz) + 6.0);
    EXPECT_GT (bestHz, 400.0);
    EXPECT_LT (bestHz, 1600.0);
}

TEST (LadderFilter, ACutoffJumpGlidesOverSixMilliseconds)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (100.0f);
    orv::AudioBuffer out;
    const std::vector<float> in (64, 0.0f);
    core.process (in.data(), out, nullptr, 64, { 0.0f, 5000.0f, 0 }, false);
    // 6 ms at two steps per sample is 288 samples: after 64 the coefficient is not there yet.
    LadderFilter settled;
    settled.prepare (rate);
    settled.reset (5000.0f);
    const auto step = std::vector<float> (64, 1.0f);
    const auto a = filter (core, step, { 0.0f, 5000.0f, 0 });
    const auto b = filter (settled, step, { 0.0f, 5000.0f, 0 });
    EXPECT_LT (a[10], b[10] * 0.9f);
}

TEST (LadderFilter, StaysFiniteAtTheCorners)
{
    juce::Random random (3);
    std::vector<float> noise (4800);
    for (auto& v : noise)
        v = random.nextFloat() * 4.0f - 2.0f;
    for (int mode = 0; mode < 3; ++mode)
        for (float resonance : { 0.0f, 1.0f })
            for (float cutoff : { 6.0f, 12428.848f })
                for (bool fix : { false, true })
                {
                    LadderFilter core;
                    core.prepare (44100.0);
                    core.reset (20000.0f);
                    core.dcFix = fix;
                    const auto out = filter (core, noise, { resonance, cutoff, mode }, &noise);
                    EXPECT_TRUE (SignalMeasures::allFinite (out));
                    EXPECT_LT (SignalMeasures::peak (out), 100.0f);
                }
}

TEST (LadderFilter, ProcessesWithoutAllocating)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (500.0f);
    orv::AudioBuffer out;
    std::vector<float> in (128, 0.3f);
    AllocationCounter::ScopedArm arm;
    for (int i = 0; i < 100; ++i)
        core.process (in.data(), out, in.data(), 128, { 0.5f, 800.0f, 1 }, true);
    EXPECT_EQ (arm.count(), 0u);
}
} // namespace
