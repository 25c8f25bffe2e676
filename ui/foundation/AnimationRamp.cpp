/*
 * Converts the position to seconds, moves it by the elapsed time, folds it at the ends as the mode
 * asks, and converts it back.
 */
#include "AnimationRamp.h"

#include <juce_core/juce_core.h>

#include <cmath>

void AnimationRamp::advance (float elapsedSeconds) noexcept
{
    if (isAtEnd())
        return;

    const float d = durationSeconds;
    if (! (d > 0.0f))
    {
        value = forward ? 1.0f : 0.0f;
        return;
    }

    float t = forward ? value * d + elapsedSeconds : value * d - elapsedSeconds;

    if (mode == pingPong)
    {
        if (t > d)
        {
            forward = false;
            // An overshoot is reflected: with d = 0.16, t = 0.20 becomes 0.12, a value of 0.75 now
            // moving backward.
            t = d - std::fmod (t, d);
        }
        else if (t < 0.0f)
        {
            forward = true;
            t = std::fmod (std::abs (t), d);
        }
    }
    else if (mode == loop)
    {
        t = std::fmod (t, d); // a negative t stays negative and is clamped below
    }

    value = juce::jlimit (0.0f, 1.0f, t / d);
}

bool AnimationRamp::isAtEnd() const noexcept
{
    // Exact comparison works because the clamp in advance yields exactly 0 or 1.
    return mode == once && ((forward && value == 1.0f) || (! forward && value == 0.0f));
}

void AnimationRamp::restart (bool towardsOne) noexcept
{
    value = towardsOne ? 0.0f : 1.0f;
    forward = towardsOne;
}
