#pragma once

#include <map>
#include <string>
#include <unordered_map>

/** A small keyframed animator: a phase from 0 to 1 that moves through one pass in
    `duration` seconds, and named sets of keyframes (time 0..1 -> value) read at that
    phase, linearly or smoothed (smoothstep).

    loopMode 0 stops at either end, 1 wraps around, 2 turns back at the ends
    (ping-pong). A plain value; message thread only, like the animations it drives.
*/
struct AnimationTrack
{
    enum Interpolation
    {
        linear = 0,
        smoothed = 1
    };
    enum LoopMode
    {
        stopAtEnds = 0,
        wrap = 1,
        pingPong = 2
    };

    /** Moves the phase by the seconds in the direction of travel. */
    void advance (double seconds);
    /** The named keyframe set's value at the current phase; 0 for a name the track
        does not hold. */
    float getValue (const std::string& name) const;

    std::unordered_map<std::string, std::map<float, float>> keyframes;
    int interpolation = linear;
    float phase = 0.0f;
    bool forward = true;
    int loopMode = stopAtEnds;
    float duration = 0.3f;
};
