/*
 * Checks that fading a component through JUCE's shared desktop animator reports its progress and
 * its end through plain lambdas. The fixture owns a parent and child that are not put on the
 * desktop, and counts the calls to each lambda. Fades advance while the message loop runs, so the
 * tests start one, pump messages until a counter moves or a timeout passes, then read the state.
 * Some tests also call the change callback directly, which stands in for a broadcast from the
 * animator.
 */
#include "ui/foundation/ComponentAnimatorLambdas.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs the message loop in 10 ms slices so that timers and asynchronous change messages are
// delivered on this thread. The condition is evaluated once more at the end, so a change made by
// the last slice still counts and a timeout returns false.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

struct ComponentAnimatorLambdasTest : public ::testing::Test
{
    ComponentAnimatorLambdasTest()
    {
        parent.setSize (200, 100);
        parent.addAndMakeVisible (child);
        child.setBounds (10, 10, 50, 20);
        lambdas.onAnimating = [this] { ++animatingCalls; };
    }

    ~ComponentAnimatorLambdasTest() override
    {
        // The animator belongs to the desktop and outlives the fixture, so a fade left running
        // would carry over into the next test. Passing false leaves the components where they are
        // instead of jumping to their end positions.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 1000);
    }

    juce::Component parent, child;
    ComponentAnimatorLambdas lambdas;
    int animatingCalls = 0;
    int finishedCalls = 0;
};
} // namespace

TEST_F (ComponentAnimatorLambdasTest, FadesTheComponentOutAndCallsOnFinishedOnce)
{
    lambdas.animateComponent (&child, [this] { ++finishedCalls; });
    EXPECT_EQ (lambdas.getWatchedComponent(), &child);
    EXPECT_FALSE (lambdas.isFinished());
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&child));
    // A fade changes opacity but not position, so the destination equals the current bounds.
    EXPECT_EQ (juce::Desktop::getInstance().getAnimator().getComponentDestination (&child), child.getBounds());

    ASSERT_TRUE (pumpUntil ([this] { return finishedCalls > 0; }));
    EXPECT_GE (animatingCalls, 1) << "the task's start was reported while it ran";
    EXPECT_TRUE (lambdas.isFinished());
    EXPECT_EQ (lambdas.getWatchedComponent(), nullptr);
    EXPECT_FALSE (child.isVisible()) << "faded out through a proxy";

    // Later notifications (another fade ending, a repeated broadcast) call nothing.
    juce::Component other;
    parent.addAndMakeVisible (other);
    other.setBounds (0, 0, 10, 10);
    juce::Desktop::getInstance().getAnimator().fadeOut (&other, 40);
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
    lambdas.changeListenerCallback (nullptr);
    EXPECT_EQ (finishedCalls, 1);
}

TEST_F (ComponentAnimatorLambdasTest, ANotificationWhileTheWatchedFadeRunsCallsOnAnimating)
{
    juce::Component other;
    parent.addAndMakeVisible (other);
    lambdas.animateComponent (&child, [this] { ++finishedCalls; });
    juce::Desktop::getInstance().getAnimator().fadeOut (&other, 40);

    // Taken after both fades have started and with no pumping afterwards, so the direct call below
    // is the one thing that can raise the count.
    const int before = animatingCalls;
    lambdas.changeListenerCallback (nullptr);
    EXPECT_EQ (animatingCalls, before + 1);
    EXPECT_EQ (finishedCalls, 0);
    EXPECT_FALSE (lambdas.isFinished());
}

TEST_F (ComponentAnimatorLambdasTest, ANullComponentChangesNothing)
{
    lambdas.animateComponent (nullptr, [this] { ++finishedCalls; });
    EXPECT_EQ (lambdas.getWatchedComponent(), nullptr);
    EXPECT_FALSE (lambdas.isFinished());
    // With a null component the callback is not even stored, so nothing is left to be called
    // later.
    EXPECT_FALSE (static_cast<bool> (lambdas.onFinished));
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
}

TEST_F (ComponentAnimatorLambdasTest, ANewFadeStartsOverAndReplacesTheCallback)
{
    int secondCalls = 0;
    lambdas.animateComponent (&child, [this] { ++finishedCalls; });
    ASSERT_TRUE (pumpUntil ([this] { return finishedCalls > 0; }));

    // The first fade left the child hidden, so it is shown again at full opacity before the second
    // one.
    child.setVisible (true);
    child.setAlpha (1.0f);
    lambdas.animateComponent (&child, [&secondCalls] { ++secondCalls; });
    EXPECT_FALSE (lambdas.isFinished());
    ASSERT_TRUE (pumpUntil ([&secondCalls] { return secondCalls > 0; }));
    EXPECT_EQ (finishedCalls, 1);
    EXPECT_EQ (secondCalls, 1);
}

TEST_F (ComponentAnimatorLambdasTest, AWatchedComponentDeletedDuringItsFadeCountsAsFinished)
{
    auto doomed = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*doomed);
    doomed->setBounds (0, 0, 20, 20);
    lambdas.animateComponent (doomed.get(), [this] { ++finishedCalls; });
    doomed.reset();

    ASSERT_TRUE (pumpUntil ([this] { return finishedCalls > 0; }));
    EXPECT_EQ (finishedCalls, 1);
    EXPECT_EQ (lambdas.getWatchedComponent(), nullptr);
}

TEST_F (ComponentAnimatorLambdasTest, NoCallbackArrivesAfterDestruction)
{
    auto owned = std::make_unique<ComponentAnimatorLambdas>();
    int calls = 0;
    owned->onAnimating = [&calls] { ++calls; };
    owned->animateComponent (&child, [&calls] { ++calls; });
    // Destroyed before the first pump, while the fade is still pending. Both lambdas raise the
    // same counter, so a late call from either would show.
    owned.reset();
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
    EXPECT_EQ (calls, 0);
}
