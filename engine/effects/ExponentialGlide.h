#pragma once

/** A value that moves to a new target by equal ratios over a set number of steps
    (an exponential glide), landing exactly on the target at the last step. A target
    equal to the current one (to float precision) changes nothing; with fewer than
    one step the value jumps.

    Audio thread; plain data, no allocation.
*/
struct ExponentialGlide
{
    float current = 1.0f, target = 1.0f, ratio = 1.0f;
    int countdown = 0, steps = 0;

    void setTarget (float newTarget) noexcept;
    /** One step on; returns the value in force after it. Inline: it runs per sample. */
    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        current = countdown == 0 ? target : current * ratio;
        return current;
    }
    bool isGliding() const noexcept { return countdown > 0; }
};
