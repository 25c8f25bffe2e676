/*
 * Steps a fade container by calling its timer callback directly, so the tests need neither real
 * time nor a message loop. The container passes each new amount to its listed components and then
 * counts as updated; both helper types record this, so ticks and notifications can be compared. In
 * these tests direction 0 raises the amount, 1 lowers it and 2 holds it.
 */
#include "ui/foundation/FadingCompContainer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RecordingComp : public FadingComp
{
    void fadeChanged() override { seen.push_back (fadeAmount); }
    std::vector<float> seen;
};

struct CountingContainer : public FadingCompContainer
{
    void fadeUpdated() override { ++updates; }
    int updates = 0;
};

std::vector<float> run (CountingContainer& c, int ticks)
{
    std::vector<float> amounts;
    // The tick count is only a ceiling. The loop ends as soon as the container stops its timer, so
    // the length of the result is the length of the fade.
    for (int i = 0; i < ticks && c.isTimerRunning(); ++i)
    {
        c.timerCallback();
        amounts.push_back (c.fadeAmount);
    }
    return amounts;
}
} // namespace

TEST (FadingCompContainer, AFullFadeTakesTenTicksEndsExactlyAtOneAndStops)
{
    CountingContainer c;
    RecordingComp a, b;
    c.fadingComps = { &a, &b };
    c.startFade (0);
    const auto amounts = run (c, 20);

    ASSERT_EQ (amounts.size(), 10u);
    for (size_t i = 0; i < amounts.size(); ++i)
        EXPECT_NEAR (amounts[i], 0.1f * float (i + 1), 1.0e-6f);
    // Compared exactly, unlike the steps before it: ten float additions of 0.1 need not give 1, so
    // the last tick has to land on the end value itself.
    EXPECT_EQ (amounts.back(), 1.0f);
    EXPECT_FALSE (c.isTimerRunning());
    EXPECT_EQ (a.seen.size(), 10u);
    EXPECT_EQ (b.seen.size(), 10u);
    EXPECT_EQ (c.updates, 10);
}

TEST (FadingCompContainer, AReversalRunsBackTheSameNumberOfTicksAndEndsAtZero)
{
    CountingContainer c;
    RecordingComp a;
    c.fadingComps = { &a };
    c.startFade (0);
    // Four ticks leave the amount near 0.4 with the timer still running, so the way back takes
    // four ticks and not ten.
    run (c, 4);
    ASSERT_NEAR (c.fadeAmount, 0.4f, 1.0e-6f);

    c.startFade (1);
    const auto back = run (c, 20);
    ASSERT_EQ (back.size(), 4u);
    EXPECT_NEAR (back[0], 0.3f, 1.0e-6f);
    EXPECT_NEAR (back[1], 0.2f, 1.0e-6f);
    EXPECT_NEAR (back[2], 0.1f, 1.0e-6f);
    EXPECT_EQ (back[3], 0.0f);
    EXPECT_FALSE (c.isTimerRunning());
}

TEST (FadingCompContainer, HoldingChangesNothingAndSetFadeNowPushesWithoutATimer)
{
    CountingContainer c;
    RecordingComp a;
    c.fadingComps = { &a };
    c.startFade (2);
    run (c, 5);
    EXPECT_EQ (c.fadeAmount, 0.0f);
    EXPECT_TRUE (a.seen.empty());
    EXPECT_EQ (c.updates, 0);
    c.stopTimer();

    c.setFadeNow (1.0f, 0);
    EXPECT_FALSE (c.isTimerRunning());
    ASSERT_EQ (a.seen.size(), 1u);
    EXPECT_EQ (a.getFadeAmount(), 1.0f);
    EXPECT_EQ (c.fadeDirection, 0);
}
