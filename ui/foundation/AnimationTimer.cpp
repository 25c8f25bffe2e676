/*
 * Measures each tick against the stamp left by the last one and keeps the live timers in a linked
 * list, so that one call can tick them all. The list, the clock and the position of the walk are
 * shared without a lock, which is why everything must stay on one thread.
 */
#include "AnimationTimer.h"

#include <chrono>

namespace guihelpers
{
namespace
{
juce::int64 monotonicMs() noexcept
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

AnimationTimer::Clock currentClock = nullptr;
AnimationTimer* firstTimer = nullptr;
// The timer tickRunningTimers visits next; a timer that dies moves it on.
AnimationTimer* pendingTimer = nullptr;
} // namespace

AnimationTimer::AnimationTimer()
{
    startTimeMs = lastTickMs = nowMs();

    // New timers go in at the head, behind a walk in progress, so that walk does not visit them.
    nextTimer = firstTimer;
    if (firstTimer != nullptr)
        firstTimer->previousTimer = this;
    firstTimer = this;
}

AnimationTimer::~AnimationTimer()
{
    stopTimer();

    if (pendingTimer == this)
        pendingTimer = nextTimer;
    if (previousTimer != nullptr)
        previousTimer->nextTimer = nextTimer;
    else
        firstTimer = nextTimer;
    if (nextTimer != nullptr)
        nextTimer->previousTimer = previousTimer;
}

void AnimationTimer::restartAnimation (int intervalMs)
{
    startTimeMs = lastTickMs = nowMs();
    startTimer (intervalMs);
}

void AnimationTimer::timerCallback()
{
    lastElapsedSeconds = (double) (nowMs() - lastTickMs) * 0.001;
    animationUpdate (lastElapsedSeconds);
    lastTickMs = nowMs();
}

juce::int64 AnimationTimer::nowMs() noexcept
{
    return currentClock != nullptr ? currentClock() : monotonicMs();
}

void AnimationTimer::setClock (Clock clock) noexcept
{
    currentClock = clock;
}

void AnimationTimer::tickRunningTimers()
{
    for (auto* timer = firstTimer; timer != nullptr; timer = pendingTimer)
    {
        // The successor is stored before the callback, which may delete this timer or the next
        // one.
        pendingTimer = timer->nextTimer;
        if (timer->isTimerRunning())
            timer->timerCallback();
    }
    pendingTimer = nullptr;
}
} // namespace guihelpers
