#pragma once

#include <vector>

/** A smooth monotone curve through a few points: piecewise cubic Hermite with
    Fritsch-Carlson slopes, so it never overshoots between points that rise (or stay
    level). Given slopes at the two ends replace the estimated ones there; outside the
    first and last point the curve holds the end values.

    Used to build the static tables of the tube distortion's shapers once, off the
    audio thread; evaluation is pure and allocation-free.
*/
class MonotoneCurve
{
public:
    /** xs strictly increasing, ys of the same length (at least two points). A slope
        that is not a number is estimated like the inner ones. */
    MonotoneCurve (std::vector<double> xs, std::vector<double> ys, double firstSlope, double lastSlope);

    double operator() (double x) const noexcept;

private:
    std::vector<double> xs, ys, slopes;
};
