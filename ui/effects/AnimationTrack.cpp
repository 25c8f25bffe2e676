/*
 * Moves a phase through a pass and reads keyframed values at it. advance changes the phase and, in
 * ping-pong mode, the direction; getValue only reads, so several names read between two advances
 * belong to the same moment.
 */
#include "AnimationTrack.h"

#include <algorithm>
#include <cmath>

void AnimationTrack::advance (double seconds)
{
    if (! (duration > 0.0f))
    {
        // A pass of no length is over at once.
        phase = forward ? 1.0f : 0.0f;
        return;
    }

    const double length = duration;
    double x = static_cast<double> (phase) * length + (forward ? seconds : -seconds);

    if (loopMode == wrap)
    {
        x = std::fmod (x, length);
        if (x < 0.0)
            x += length; // travelling backwards wraps from the start to the end
    }
    else if (loopMode == pingPong)
    {
        // Overshoot is reflected: at length 0.3, x = 0.33 becomes 0.27 travelling backwards.
        // Landing exactly on an end does not turn; the next advance does.
        if (x > length)
        {
            forward = false;
            x = length - std::fmod (x, length);
        }
        else if (x < 0.0)
        {
            forward = true;
            x = std::fmod (std::abs (x), length);
        }
    }

    phase = static_cast<float> (std::clamp (x / length, 0.0, 1.0));
}

float AnimationTrack::getValue (const std::string& name) const
{
    const auto found = keyframes.find (name);
    if (found == keyframes.end())
        return 0.0f;

    const auto& keys = found->second;
    const float p = phase;

    // The first key at or after the phase. Where a neighbour is missing, (0, 0) or (1, 1) stands
    // in: with a single key 0.5 -> 0.8, linear reading gives 0.4 at phase 0.25 and 0.9 at 0.75.
    auto later = keys.lower_bound (p);
    const std::pair<float, float> next = later != keys.end() ? std::pair<float, float> (*later) : std::pair<float, float> { 1.0f, 1.0f };
    if (next.first == p)
        return next.second;

    const std::pair<float, float> previous =
        later != keys.begin() ? std::pair<float, float> (*std::prev (later)) : std::pair<float, float> { 0.0f, 0.0f };
    const float span = next.first - previous.first;
    float u = span != 0.0f ? (p - previous.first) / span : 1.0f;
    if (interpolation == smoothed)
    {
        u = std::clamp (u, 0.0f, 1.0f);
        u = u * u * (3.0f - 2.0f * u);
    }
    return previous.second + (next.second - previous.second) * u;
}
