/*
 * Keeps one bounded float, putting writes through a change test, NaN rejection, grid rounding and
 * a clamp.
 */
#include "InternalSetting.h"

#include <cmath>
#include <limits>

InternalSetting::InternalSetting (float minValue, float maxValue, float defaultValue) noexcept
    : minimum (minValue), maximum (maxValue), value (defaultValue)
{
}

void InternalSetting::set (float v) noexcept
{
    const float difference = std::abs (v - value);
    if (difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (v), std::abs (value)))
        return;

    // NaN fails both comparisons above and would slip through the clamp below.
    if (std::isnan (v))
        return;

    // With minimum 0, 0.237 gives floor (24.2) = 24 steps, about 0.24.
    const float snapped = minimum + step * std::floor ((v - minimum) / step + 0.5f);
    value = snapped < minimum ? minimum : (snapped > maximum ? maximum : snapped);
}
