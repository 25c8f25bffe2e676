/*
 * Pins the crossfade curve at, between and beyond its table points, then checks the block mixer
 * that reads its gains from that curve. The mixer advances the smoother once per call, whatever
 * the block length, and ramps the gains from the old value to the new one.
 */
#include "engine/effects/DryWet.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DryWet, CurveFollowsItsTableAndLimits)
{
    struct Case { float x; float gain; };
    // 1/24 lies halfway between the points at 0 and 1/12, so linear interpolation gives 0.025; NaN
    // gives zero gain.
    for (const auto& c : { Case { -1.0f, 0.0f }, Case { 0.0f, 0.0f }, Case { 1.0f / 12.0f, 0.05f }, Case { 0.25f, 0.2f },
                           Case { 0.5f, 0.999f }, Case { 7.0f / 12.0f, 1.0f }, Case { 1.0f, 1.0f }, Case { 5.0f, 1.0f },
                           Case { 1.0f / 24.0f, 0.025f }, Case { std::nanf (""), 0.0f } })
        EXPECT_NEAR (dryWetCurve (c.x), c.gain, 1e-6f) << c.x;

    // Up to 5/12 wet the dry signal is untouched.
    EXPECT_EQ (dryWetCurve (1.0f - 5.0f / 12.0f), 1.0f);
}

TEST (DryWet, MixRampsBothGainsAcrossTheBlockOneSmootherStepPerBlock)
{
    juce::SmoothedValue<float> smoother;
    smoother.reset (2);
    smoother.setCurrentAndTargetValue (0.0f);
    smoother.setTargetValue (0.5f); // 0.25 after one step

    orv::AudioBuffer a, b;
    // The outputs hold the dry signal on entry and are mixed in place.
    for (auto* out : { &a, &b })
        for (int i = 0; i < 64; ++i)
            out->setSample (0, i, 1.0f);
    std::vector<float> wet (64, 2.0f);

    mixDryWet (smoother, wet.data(), a, b, 64);
    EXPECT_EQ (smoother.getCurrentValue(), 0.25f);
    // Sample 0: dry 1, wet 0. Then wet moves towards 0.2 and dry stays 1.
    EXPECT_EQ (a.getSample (0, 0), 1.0f);
    // Halfway through the block the wet gain is half of 0.2, giving 1.2.
    EXPECT_NEAR (a.getSample (0, 32), 1.0f + 2.0f * 0.1f, 1e-5f);
    // The ramp ends one step short, at 0.2 x 63/64, leaving the full 0.2 for the next block's
    // start.
    EXPECT_NEAR (a.getSample (0, 63), 1.0f + 2.0f * 0.2f * 63.0f / 64.0f, 1e-5f);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));

    // An empty block writes nothing but still steps.
    orv::AudioBuffer untouched;
    mixDryWet (smoother, wet.data(), untouched, untouched, 0);
    EXPECT_TRUE (untouched.hasBeenCleared());
    EXPECT_EQ (smoother.getCurrentValue(), 0.5f);
}
