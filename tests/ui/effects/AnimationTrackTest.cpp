/*
 * Checks AnimationTrack as plain data, with no editor or message loop. advance() turns elapsed
 * seconds into a new phase and direction according to the loop mode, and getValue() interpolates
 * the named keyframes at the current phase. The two are tested apart: the first table never reads
 * a value, the second sets the phase by hand.
 */
#include "ui/effects/AnimationTrack.h"

#include <gtest/gtest.h>

namespace
{
AnimationTrack track (int loopMode, float phase, bool forward, float duration = 2.0f)
{
    // With the default duration of 2 s, one second moves the phase by 0.5, which is the step
    // behind most of the expected phases below.
    AnimationTrack t;
    t.loopMode = loopMode;
    t.phase = phase;
    t.forward = forward;
    t.duration = duration;
    return t;
}
} // namespace

TEST (AnimationTrackTest, AdvanceFollowsTheLoopMode)
{
    struct Case
    {
        const char* what;
        AnimationTrack start;
        double seconds;
        float phase;
        bool forward;
    };
    // Mode 1 wraps: 5 s is 2.5 passes, leaving 0.5, and 0.1 - 0.2 = -0.1 comes in at 0.9. Mode 2
    // mirrors: 0.75 + 0.5 = 1.25 folds back to 0.75 and flips the direction. Landing exactly on
    // 1.0 does not flip it; that takes an overshoot. A zero duration goes straight to the end.
    const Case cases[] = {
        { "stop: moves inside the pass", track (0, 0.25f, true), 0.5, 0.5f, true },
        { "stop: holds at the end", track (0, 0.9f, true), 1.0, 1.0f, true },
        { "stop: holds at the start going back", track (0, 0.1f, false), 1.0, 0.0f, false },
        { "stop: hover ramp of 0.16 s in one 20 ms tick", track (0, 0.0f, true, 0.16f), 0.02, 0.125f, true },
        { "wrap: past the end starts over", track (1, 0.75f, true), 1.0, 0.25f, true },
        { "wrap: several passes at once", track (1, 0.0f, true), 5.0, 0.5f, true },
        { "wrap: backwards past the start comes in at the end", track (1, 0.1f, false), 0.4, 0.9f, false },
        { "ping-pong: overshoot turns back from the mirrored position", track (2, 0.75f, true), 1.0, 0.75f, false },
        { "ping-pong: undershoot turns forward again", track (2, 0.25f, false), 1.0, 0.25f, true },
        { "ping-pong: landing on the end keeps going", track (2, 0.5f, true), 1.0, 1.0f, true },
        { "no length: a pass ends at once", track (0, 0.3f, true, 0.0f), 0.01, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        auto t = c.start;
        t.advance (c.seconds);
        EXPECT_NEAR (t.phase, c.phase, 1.0e-5f) << c.what;
        EXPECT_EQ (t.forward, c.forward) << c.what;
    }
}

TEST (AnimationTrackTest, ValuesInterpolateBetweenKeyframes)
{
    AnimationTrack sway;
    sway.keyframes["translation"] = { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } };
    AnimationTrack tilt;
    tilt.interpolation = AnimationTrack::smoothed;
    // Neighbouring keys with equal values make the held stretches, such as -1 from 0.45 to 0.55.
    tilt.keyframes["rotation"] = { { 0.0f, 1.0f }, { 0.05f, 1.0f }, { 0.45f, -1.0f }, { 0.55f, -1.0f }, { 0.95f, 1.0f }, { 1.0f, 1.0f } };
    AnimationTrack sparse;
    sparse.keyframes["x"] = { { 0.5f, 4.0f } };

    struct Case
    {
        const char* what;
        const AnimationTrack* t;
        const char* name;
        float phase, value;
    };
    // Worked for the eased case: 0.15 lies a quarter of the way from 0.05 to 0.45, 3t² - 2t³ gives
    // 0.15625, and 1 - 2 * 0.15625 = 0.6875. The sparse track has one key at (0.5, 4), so 0.25 is
    // halfway up from (0, 0) and gives 2, while 0.75 is halfway towards (1, 1) and gives 2.5.
    const Case cases[] = {
        { "linear: on a keyframe", &sway, "translation", 0.25f, 1.0f },
        { "linear: halfway up", &sway, "translation", 0.125f, 0.5f },
        { "linear: zero crossing", &sway, "translation", 0.5f, 0.0f },
        { "linear: three quarters down", &sway, "translation", 0.625f, -0.5f },
        { "smoothed: a quarter of the way is eased", &tilt, "rotation", 0.15f, 0.6875f },
        { "smoothed: halfway is the midpoint", &tilt, "rotation", 0.25f, 0.0f },
        { "smoothed: a held stretch", &tilt, "rotation", 0.5f, -1.0f },
        { "before the first key: from (0, 0)", &sparse, "x", 0.25f, 2.0f },
        { "after the last key: towards (1, 1)", &sparse, "x", 0.75f, 2.5f },
        { "a name the track does not hold", &sway, "rotation", 0.25f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Several cases point at the same track, so the phase is set on a copy.
        auto t = *c.t;
        t.phase = c.phase;
        EXPECT_NEAR (t.getValue (c.name), c.value, 1.0e-5f) << c.what;
    }
}
