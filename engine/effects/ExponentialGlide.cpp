/*
 * Starts a glide from the present value by working out the ratio next() multiplies by.
 */
#include "ExponentialGlide.h"

#include "SmoothedTarget.h"

#include <cmath>

void ExponentialGlide::setTarget (float newTarget) noexcept
{
    if (isSameValue (newTarget, target))
        return;

    target = newTarget;
    if (steps < 1)
    {
        current = target;
        countdown = 0;
        return;
    }
    countdown = steps;
    // From 1 to 8 in 3 steps, the ratio is 2.
    ratio = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / static_cast<float> (steps));
}
