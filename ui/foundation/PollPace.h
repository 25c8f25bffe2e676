#pragma once

/** Paces a timer that polls a value (a meter, a display following the audio): its own
    interval while the value changes, a longer rest interval once it stayed the same for
    a few ticks, so a meter at rest wakes the app a few times a second instead of forty.
    The first change after a rest is seen within the rest interval; the ticks after it run
    at the busy interval again.

    Message thread only (it lives beside its timer).
*/
struct PollPace
{
    static constexpr int restIntervalMs = 100;
    static constexpr int ticksBeforeRest = 8;

    explicit PollPace (int busyIntervalMs) noexcept : busyMs (busyIntervalMs) {}

    /** The interval for the next tick, after a tick that saw (or did not see) a change. */
    int next (bool changed) noexcept
    {
        unchangedTicks = changed ? 0 : (unchangedTicks < ticksBeforeRest ? unchangedTicks + 1 : unchangedTicks);
        return unchangedTicks >= ticksBeforeRest ? restIntervalMs : busyMs;
    }

    const int busyMs;
    int unchangedTicks = 0;
};
