#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

/** Knob targets of the effects' smoothers: a new target that equals the present one to
    the type's precision is ignored, so a knob read every block does not restart a ramp.
    Audio thread; no allocation. */

/** Whether a and b differ by no more than the smallest normal value or one epsilon of
    the larger magnitude. */
template <typename Value>
bool isSameValue (Value a, Value b) noexcept
{
    const Value difference = std::abs (a - b);
    return difference <= std::numeric_limits<Value>::min()
           || difference <= std::numeric_limits<Value>::epsilon() * std::fmax (std::abs (a), std::abs (b));
}

/** Gives the smoother a new target (converted to its type) unless it is the same as
    the present one. */
template <typename Value, typename Target>
void setTargetIfChanged (juce::SmoothedValue<Value>& smoother, Target newTarget) noexcept
{
    const auto target = static_cast<Value> (newTarget);
    if (! isSameValue (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}
