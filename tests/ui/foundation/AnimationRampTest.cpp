/*
 * Checks how an AnimationRamp steps its value and what it does on reaching an end in each of its
 * three modes. A table of single steps runs through one parameterised test, which sets the start
 * state, advances once and compares value, direction and end flag. Separate tests cover restarting
 * in the middle of a sweep and a long ping-pong run.
 */
#include "ui/foundation/AnimationRamp.h"

#include <gtest/gtest.h>

namespace
{
// Holds a start state, one time step and the state expected after it. The name becomes part of the
// test's name.
struct RampCase
{
    const char* name;
    int mode;
    float value;
    bool forward;
    float duration;
    float elapsed;
    float expectedValue;
    bool expectedForward;
    bool expectedAtEnd;
};

// A step is elapsed / duration, so 0.12 / 0.16 = 0.75. From 0.5 that reaches 1.25: ping-pong
// reflects it to 0.75 and turns round, while loop wraps it to 0.25 and keeps its direction. In
// these cases only the once mode reports being at its end.
const RampCase rampCases[] = {
    { "once at 0 backward stays", AnimationRamp::once, 0.0f, false, 0.16f, 0.05f, 0.0f, false, true },
    { "once at 1 forward stays", AnimationRamp::once, 1.0f, true, 0.16f, 0.05f, 1.0f, true, true },
    { "once half way forward", AnimationRamp::once, 0.0f, true, 0.16f, 0.08f, 0.5f, true, false },
    { "once backward from the top", AnimationRamp::once, 1.0f, false, 0.16f, 0.04f, 0.75f, false, false },
    { "once overshoot clamps to 1", AnimationRamp::once, 0.9f, true, 0.16f, 0.1f, 1.0f, true, true },
    { "once undershoot clamps to 0", AnimationRamp::once, 0.1f, false, 0.16f, 0.1f, 0.0f, false, true },
    { "ping-pong over 1 by a quarter turns back at 0.75", AnimationRamp::pingPong, 0.5f, true, 0.16f, 0.12f, 0.75f, false, false },
    { "ping-pong below 0 by a quarter turns forward at 0.25", AnimationRamp::pingPong, 0.25f, false, 0.16f, 0.08f, 0.25f, true, false },
    { "ping-pong at 0 backward is not at its end", AnimationRamp::pingPong, 0.0f, false, 0.16f, 0.04f, 0.25f, true, false },
    { "loop wraps forward", AnimationRamp::loop, 0.5f, true, 0.16f, 0.12f, 0.25f, true, false },
    { "loop below 0 clamps to 0", AnimationRamp::loop, 0.25f, false, 0.16f, 0.08f, 0.0f, false, false },
    { "zero duration jumps forward", AnimationRamp::once, 0.3f, true, 0.0f, 0.01f, 1.0f, true, true },
    { "zero duration jumps backward", AnimationRamp::pingPong, 0.3f, false, 0.0f, 0.01f, 0.0f, false, false },
};

class AnimationRampCases : public ::testing::TestWithParam<RampCase>
{
};

TEST_P (AnimationRampCases, AdvanceMovesTheValueAndTurnsAtTheEnds)
{
    const auto& c = GetParam();
    AnimationRamp ramp;
    ramp.mode = c.mode;
    ramp.value = c.value;
    ramp.forward = c.forward;
    ramp.durationSeconds = c.duration;

    ramp.advance (c.elapsed);
    EXPECT_NEAR (ramp.value, c.expectedValue, 1e-5f);
    EXPECT_EQ (ramp.forward, c.expectedForward);
    EXPECT_EQ (ramp.isAtEnd(), c.expectedAtEnd);
}

INSTANTIATE_TEST_SUITE_P (AnimationRamp, AnimationRampCases, ::testing::ValuesIn (rampCases),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores here, so
                              // other characters are replaced. Case names must still differ after
                              // that, since duplicate test names are rejected.
                              std::string name (info.param.name);
                              for (auto& ch : name)
                                  if (! std::isalnum ((unsigned char) ch))
                                      ch = '_';
                              return name;
                          });

TEST (AnimationRamp, RestartJumpsToTheFarEndOfTheNewSweep)
{
    // No duration is set, so the quarter steps below depend on a default of 0.16 seconds.
    AnimationRamp ramp;
    ramp.restart (true);
    ramp.advance (0.04f); // a quarter of the way in
    EXPECT_NEAR (ramp.value, 0.25f, 1e-6f);

    ramp.restart (false); // turning mid-way starts the backward sweep at 1
    EXPECT_EQ (ramp.value, 1.0f);
    EXPECT_FALSE (ramp.forward);
    ramp.advance (0.04f);
    EXPECT_NEAR (ramp.value, 0.75f, 1e-6f);
}

TEST (AnimationRamp, APingPongRampKeepsMovingWithinItsRange)
{
    AnimationRamp ramp;
    ramp.mode = AnimationRamp::pingPong;
    ramp.forward = true;
    for (int i = 0; i < 1000; ++i)
    {
        // Each step is 0.037 / 0.16 = 0.23125 of a sweep, which does not divide it evenly, so the
        // turns happen with varying amounts of overshoot.
        ramp.advance (0.037f);
        ASSERT_GE (ramp.value, 0.0f);
        ASSERT_LE (ramp.value, 1.0f);
        ASSERT_FALSE (ramp.isAtEnd());
    }
}
} // namespace
