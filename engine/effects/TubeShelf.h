#pragma once

namespace orvdsp
{
/** The first-order low shelf after the tube circuit: gain G at DC and 1 at the Nyquist
    frequency, corner F, by variant 0..3: (118 Hz, 3.325), (125 Hz, 3.5), (137 Hz, 3.675),
    (142 Hz, 3.85). A variant outside 0..3 keeps the present pair.

    One per channel; process runs on the audio thread and redesigns only when the
    corner, gain or rate changed. Never allocates.
*/
class TubeShelf
{
public:
    double process (double rate, int variant, double x) noexcept;

    double corner = 125.0, gain = 3.5;

private:
    double designedCorner = -1.0, designedGain = -1.0, designedRate = -1.0;
    double rootGain = 1.0, k = 1.0;
    double x1 = 0.0, y1 = 0.0;
};
} // namespace orvdsp
