#include "ExponentialGlide.h"

#include <cmath>
#include <limits>

void ExponentialGlide::setTarget (float newTarget) noexcept
{
    const float difference = std::abs (newTarget - target);
    if (difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (newTarget), std::abs (target)))
        return;

    target = newTarget;
    if (steps < 1)
    {
        current = target;
        countdown = 0;
        return;
    }
    countdown = steps;
    ratio = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / static_cast<float> (steps));
}

float ExponentialGlide::next() noexcept
{
    if (countdown <= 0)
        return target;
    --countdown;
    current = countdown == 0 ? target : current * ratio;
    return current;
}
