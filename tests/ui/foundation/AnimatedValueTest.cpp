/*
 * Checks that an AnimatedValue moves linearly between 0 and 1 in its current direction, stops at
 * the ends, and offers an eased reading that leaves the stored value linear.
 */
#include "ui/foundation/AnimatedValue.h"

#include <gtest/gtest.h>

namespace
{
TEST (AnimatedValue, MovesByElapsedOverDurationAndStopsAtTheEndOfItsDirection)
{
    AnimatedValue slide;
    slide.durationSeconds = 0.6f;
    slide.forward = true;
    EXPECT_FALSE (slide.hasArrived());

    // 0.15 of 0.6 seconds is a quarter of the way; the next step would overshoot and is held at 1.
    slide.advance (0.15);
    EXPECT_NEAR (slide.value, 0.25f, 1e-6f);
    slide.advance (1.0);
    EXPECT_EQ (slide.value, 1.0f);
    EXPECT_TRUE (slide.hasArrived());

    slide.forward = false;
    slide.advance (0.3);
    EXPECT_NEAR (slide.value, 0.5f, 1e-6f);
    slide.advance (0.6);
    EXPECT_EQ (slide.value, 0.0f);
    EXPECT_TRUE (slide.hasArrived());
    slide.advance (0.1); // left alone
    EXPECT_EQ (slide.value, 0.0f);
}

TEST (AnimatedValue, ReadersSeeASmoothstepEase)
{
    // The curve is 3v² - 2v³, so 0.25 gives 0.1875 - 0.03125 = 0.15625. Inputs outside 0 to 1 are
    // clamped first.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 0.5f, 0.5f }, { 0.75f, 0.84375f },
                                              { 1.0f, 1.0f }, { -0.5f, 0.0f }, { 1.5f, 1.0f } };
    for (const auto& [v, eased] : cases)
        EXPECT_NEAR (AnimatedValue::smoothstep (v), eased, 1e-6f) << v;

    AnimatedValue value;
    value.value = 0.25f;
    EXPECT_NEAR (value.eased(), 0.15625f, 1e-6f);
}

TEST (AnimatedValue, AZeroDurationArrivesAtOnce)
{
    AnimatedValue value;
    // Dividing elapsed time by this duration would be a division by zero, so the value must jump
    // instead.
    value.durationSeconds = 0.0f;
    value.forward = true;
    value.advance (0.02);
    EXPECT_EQ (value.value, 1.0f);
}
} // namespace
