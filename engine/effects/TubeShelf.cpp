/*
 * Filters one sample per call through a first-order shelf, and recomputes its constants only when
 * they change.
 */
#include "TubeShelf.h"

#include <cmath>

namespace orvdsp
{
double TubeShelf::process (double rate, int variant, double x) noexcept
{
    static constexpr double corners[] = { 118.0, 125.0, 137.0, 142.0 };
    static constexpr double gains[] = { 3.325, 3.5, 3.675, 3.85 };
    if (variant >= 0 && variant <= 3)
    {
        corner = corners[variant];
        gain = gains[variant];
    }
    // The designed values start at -1, so the first call computes rootGain and k.
    if (corner != designedCorner || gain != designedGain || rate != designedRate)
    {
        designedCorner = corner;
        designedGain = gain;
        designedRate = rate;
        rootGain = std::sqrt (gain);
        // cot (pi F / rate)
        k = std::tan (-3.14159265359 * corner / rate + 1.570796326795);
    }
    const double kr = k * rootGain;
    // For constant input the kr terms cancel, and y settles at gain * x.
    const double y = ((gain + kr) * x + (gain - kr) * x1 + (kr - 1.0) * y1) / (1.0 + kr);
    x1 = x;
    y1 = y;
    return y;
}
} // namespace orvdsp
