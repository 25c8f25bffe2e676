#pragma once

namespace orv
{
/** One zero crossing of a sample's first channel.

    index is the sample index of the first of the two samples between which the
    sign changes; position is that index as a fraction of the audio's sample count;
    direction is falling (0, from >= 0 to < 0) or rising (1, from < 0 to >= 0).
    A plain value, built and read on the message thread.
*/
class Marker
{
public:
    enum Direction
    {
        falling = 0,
        rising = 1
    };

    Marker() = default;
    Marker (float sampleIndex, float fractionOfLength, int crossingDirection) noexcept;
    virtual ~Marker();

    float index = 0.0f;
    float position = 0.0f;
    int direction = falling;
};
} // namespace orv
