/*
 * Checks the elapsed times that AnimationTimer hands to its updates, and that timers can be
 * stopped or deleted while a tick is running. The fixture tests move a simulated clock:
 * advanceClock lets time pass without a tick, whereas tick also runs the timers. The last test
 * uses the system clock and the JUCE message loop instead.
 */
#include "support/GuiFixture.h"
#include "ui/foundation/AnimationTimer.h"

#include <vector>

namespace
{
// Stores each elapsed time before calling onUpdate, so the entry is there even when the callback
// stops the timer.
class Recorder : public guihelpers::AnimationTimer
{
public:
    void animationUpdate (double elapsed) override
    {
        elapsedSeconds.push_back (elapsed);
        // Calling an empty std::function throws, and several tests leave it unset.
        if (onUpdate)
            onUpdate();
    }

    std::vector<double> elapsedSeconds;
    std::function<void()> onUpdate;
};

using AnimationTimerTest = rumblix::test::GuiFixture;

TEST_F (AnimationTimerTest, TheFirstTickMeasuresFromTheRestartNotFromEarlierTicks)
{
    Recorder timer;
    advanceClock (5.0); // a long time since construction
    timer.restartAnimation (20);
    tick (0.02);
    tick (0.025);
    ASSERT_EQ (timer.elapsedSeconds.size(), 2u);
    EXPECT_NEAR (timer.elapsedSeconds[0], 0.02, 1e-9);
    EXPECT_NEAR (timer.elapsedSeconds[1], 0.025, 1e-9);
    EXPECT_NEAR (timer.getLastElapsedSeconds(), 0.025, 1e-9);

    timer.stopTimer();
    advanceClock (1.0);
    timer.restartAnimation (20); // a new animation: the pause is not counted
    tick (0.02);
    EXPECT_NEAR (timer.elapsedSeconds.back(), 0.02, 1e-9);
}

TEST_F (AnimationTimerTest, TimeSpentInsideAnUpdateIsNotCountedInTheNextTick)
{
    Recorder timer;
    // The update itself takes 0.03 s. The second tick must still report 0.02 rather than 0.05, so
    // time is measured from the end of the previous update.
    timer.onUpdate = [] { advanceClock (0.03); };
    timer.restartAnimation (20);
    tick (0.02);
    tick (0.02);
    ASSERT_EQ (timer.elapsedSeconds.size(), 2u);
    EXPECT_NEAR (timer.elapsedSeconds[1], 0.02, 1e-9);
}

TEST_F (AnimationTimerTest, AStoppedTimerIsNotTickedAndAnUpdateMayStopIt)
{
    Recorder timer;
    tick (0.02);
    EXPECT_TRUE (timer.elapsedSeconds.empty());

    timer.onUpdate = [&timer] { timer.stopTimer(); };
    timer.restartAnimation (20);
    tick (0.02);
    tick (0.02);
    EXPECT_EQ (timer.elapsedSeconds.size(), 1u);
}

TEST_F (AnimationTimerTest, AnUpdateThatDeletesAnotherTimerDoesNotBreakTheTick)
{
    // Held by pointer so that it can be destroyed during the tick. It is deleted before its turn
    // comes, so a loop working from a stored list of pointers would touch freed memory.
    auto first = std::make_unique<Recorder>();
    auto second = std::make_unique<Recorder>();
    Recorder third;
    // Timers are visited newest first: third, then second, which deletes first.
    second->onUpdate = [&first] { first.reset(); };
    for (auto* t : { first.get(), second.get(), &third })
        t->restartAnimation (20);

    tick (0.02);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (second->elapsedSeconds.size(), 1u);
    EXPECT_EQ (third.elapsedSeconds.size(), 1u);
}

// Outside the fixture the real monotonic clock drives real JUCE timers.
TEST (AnimationTimer, TheSystemClockNeverRunsBackwardsAndDrivesRealTicks)
{
    auto previous = guihelpers::AnimationTimer::nowMs();
    for (int i = 0; i < 1000; ++i)
    {
        const auto now = guihelpers::AnimationTimer::nowMs();
        ASSERT_GE (now, previous);
        previous = now;
    }

    Recorder timer;
    timer.restartAnimation (20);
    // The deadline turns a timer that never fires into a failed assertion after two seconds
    // instead of an endless loop.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (timer.elapsedSeconds.size() < 3 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_GE (timer.elapsedSeconds.size(), 3u);
    for (auto e : timer.elapsedSeconds)
    {
        EXPECT_GE (e, 0.0);
        EXPECT_LT (e, 1.0);
    }
}
} // namespace
