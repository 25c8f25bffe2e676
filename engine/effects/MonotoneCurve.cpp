/*
 * The constructor turns the points into one slope per point, and evaluation finds the segment
 * holding x and blends that segment's end values and slopes as a cubic.
 */
#include "MonotoneCurve.h"

#include <algorithm>
#include <cmath>

// slopes takes its length from the member xs, so xs must stay declared before it.
MonotoneCurve::MonotoneCurve (std::vector<double> x, std::vector<double> y, double firstSlope, double lastSlope)
    : xs (std::move (x)), ys (std::move (y)), slopes (xs.size(), 0.0)
{
    const size_t n = xs.size();
    std::vector<double> secants (n > 1 ? n - 1 : 0);
    for (size_t i = 0; i + 1 < n; ++i)
        secants[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    // Neighbouring secants of opposite sign, or a level one, get slope 0, so the curve turns at
    // the point itself.
    for (size_t i = 1; i + 1 < n; ++i)
        slopes[i] = secants[i - 1] * secants[i] <= 0.0 ? 0.0 : 0.5 * (secants[i - 1] + secants[i]);
    if (n > 1)
    {
        slopes[0] = std::isnan (firstSlope) ? secants[0] : firstSlope;
        slopes[n - 1] = std::isnan (lastSlope) ? secants[n - 2] : lastSlope;
    }
    // Fritsch-Carlson: limit the slopes so every segment stays monotone.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        if (secants[i] == 0.0)
        {
            slopes[i] = slopes[i + 1] = 0.0;
            continue;
        }
        const double a = slopes[i] / secants[i], b = slopes[i + 1] / secants[i];
        if (a < 0.0)
            slopes[i] = 0.0;
        if (b < 0.0)
            slopes[i + 1] = 0.0;
        const double r = a * a + b * b;
        // With secant 1 and slopes 4 and 3, r is 25 and t is 0.6, giving 2.4 and 1.8, whose
        // squares sum to 9.
        if (r > 9.0)
        {
            const double t = 3.0 / std::sqrt (r);
            slopes[i] = t * a * secants[i];
            slopes[i + 1] = t * b * secants[i];
        }
    }
}

double MonotoneCurve::operator() (double x) const noexcept
{
    // The negated test also sends a NaN x here, before the search.
    if (! (x > xs.front()))
        return ys.front();
    if (x >= xs.back())
        return ys.back();
    const size_t i = static_cast<size_t> (std::upper_bound (xs.begin(), xs.end(), x) - xs.begin()) - 1;
    const double h = xs[i + 1] - xs[i], t = (x - xs[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2.0 * t3 - 3.0 * t2 + 1.0) * ys[i] + (t3 - 2.0 * t2 + t) * h * slopes[i] + (-2.0 * t3 + 3.0 * t2) * ys[i + 1]
           + (t3 - t2) * h * slopes[i + 1];
}
