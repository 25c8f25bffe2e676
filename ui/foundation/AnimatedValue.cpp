/*
 * Moves a position linearly with time; easing is applied only on reading, so it never feeds back
 * into the stored value.
 */
#include "AnimatedValue.h"

#include <juce_core/juce_core.h>

void AnimatedValue::advance (double elapsedSeconds) noexcept
{
    if (hasArrived())
        return;

    if (! (durationSeconds > 0.0f))
    {
        value = forward ? 1.0f : 0.0f;
        return;
    }

    // With 0.16 s, a tick of 0.04 s adds 0.25, which eased() reads as 0.15625.
    const auto step = (float) (elapsedSeconds / (double) durationSeconds);
    value = juce::jlimit (0.0f, 1.0f, forward ? value + step : value - step);
}

bool AnimatedValue::hasArrived() const noexcept
{
    return forward ? value >= 1.0f : value <= 0.0f;
}

float AnimatedValue::eased() const noexcept
{
    return smoothstep (value);
}

float AnimatedValue::smoothstep (float v) noexcept
{
    v = juce::jlimit (0.0f, 1.0f, v);
    return v * v * (3.0f - 2.0f * v);
}
