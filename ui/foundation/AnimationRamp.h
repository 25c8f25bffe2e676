#pragma once

/** One animation value of a widget (hover, press, toggle): a position 0..1 moved
    towards 1 or 0 by elapsed seconds, once, in a loop or back and forth.

    Plain value type; message thread, like the widgets that hold it.
*/
struct AnimationRamp
{
    enum Mode
    {
        once = 0,
        loop = 1,
        pingPong = 2
    };

    float value = 0.0f;            // always within 0..1
    bool forward = false;          // true moves towards 1
    int mode = once;
    float durationSeconds = 0.16f; // a full sweep from 0 to 1

    /** Moves the value by the elapsed seconds; a ramp of mode once at the end of its
        direction stays there. A duration of zero or less jumps to the end. */
    void advance (float elapsedSeconds) noexcept;

    /** True only for mode once at 1 while forward, or at 0 while backward. */
    bool isAtEnd() const noexcept;

    /** Starts a new sweep from its far end: 0 before moving forward, 1 before moving
        backward (a sweep is never reversed from where it is). The owner then restarts
        its animation timer. */
    void restart (bool towardsOne) noexcept;
};
