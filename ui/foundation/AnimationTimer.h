#pragma once

#include <juce_events/juce_events.h>

namespace guihelpers
{
/** Base of every animated widget: a JUCE timer that measures the time between two
    ticks and hands the elapsed seconds to animationUpdate, so an animation takes the
    same time whatever the timer's real tick rate.

    Time comes from a monotonic millisecond clock, so a change of the system clock can
    never run an animation backwards or make it jump. Tests may replace the clock
    (setClock) and tick every running animation timer themselves (tickRunningTimers).

    Message thread only.
*/
class AnimationTimer : public juce::Timer
{
public:
    /** A clock giving milliseconds that never go backwards. */
    using Clock = juce::int64 (*)() noexcept;

    /** Stamps both times with the current time; the timer is not started. */
    AnimationTimer();
    ~AnimationTimer() override;

    /** Stamps both times with the current time and starts (or re-arms) the timer, so
        the first tick measures from now, not from an earlier animation's last tick. */
    void restartAnimation (int intervalMs);

    /** Measures the seconds since the previous tick and calls animationUpdate; the
        time spent inside the update is not counted in the next tick. */
    void timerCallback() override;

    /** Advances the widget's animation values by the elapsed seconds, repaints, and
        stops the timer once nothing moves. */
    virtual void animationUpdate (double elapsedSeconds) = 0;

    double getLastElapsedSeconds() const noexcept { return lastElapsedSeconds; }

    /** The current time of the animation clock in milliseconds. */
    static juce::int64 nowMs() noexcept;
    /** Replaces the animation clock; null brings back the monotonic system clock. */
    static void setClock (Clock clock) noexcept;
    /** Runs one tick of every animation timer whose timer is running, as their own
        timers would (tests drive animations with a manual clock this way). Allocates
        nothing. */
    static void tickRunningTimers();

protected:
    juce::int64 startTimeMs = 0;
    juce::int64 lastTickMs = 0;
    double lastElapsedSeconds = 0.0;

private:
    // Every live animation timer, in a list threaded through the timers themselves.
    AnimationTimer* previousTimer = nullptr;
    AnimationTimer* nextTimer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AnimationTimer)
};
} // namespace guihelpers
