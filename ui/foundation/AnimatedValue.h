#pragma once

/** An animation value of the editor's frame (page slide, top bar, side bar, macro
    knobs): a position 0..1 with a direction, run once over a duration in seconds and
    read through a smoothstep ease.

    Plain value type; message thread.
*/
struct AnimatedValue
{
    float value = 0.0f;
    bool forward = false;
    int mode = 0;                  // 0: run once and stop at the end (the only mode)
    float durationSeconds = 0.16f;

    /** Moves the value by the elapsed seconds towards the end of its direction; a value
        that has arrived is left alone. A duration of zero or less jumps to the end. */
    void advance (double elapsedSeconds) noexcept;

    /** True when the value stands at the end of its direction. */
    bool hasArrived() const noexcept;

    /** The value eased with smoothstep v x v x (3 - 2v). */
    float eased() const noexcept;

    /** smoothstep of v clamped to 0..1. */
    static float smoothstep (float v) noexcept;
};
