/*
 * Tests the GUI fixture by using it: small components write the events they receive into a text
 * log, which is compared with the expected sequence, and an animated component adds up the time it
 * is given. The mouse test needs a display and is skipped without one; the others call handlers
 * directly, paint into an image or run the message loop. The order of calls matters within each
 * test, because pointer position, held buttons and clock carry over from one call to the next.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/AnimationTimer.h"

namespace
{
using rumblix::test::GuiFixture;
using Mods = juce::ModifierKeys;

// Records what reaches it, as a component and as a mouse listener of another.
struct Recorder : public juce::Component
{
    // Each entry ends with a space, so the expected logs end with one too.
    void mouseEnter (const juce::MouseEvent&) override { log << "enter "; }
    void mouseExit (const juce::MouseEvent&) override { log << "exit "; }
    void mouseDown (const juce::MouseEvent& e) override
    {
        // The click count tells a second press from a fresh one: a double-click logs down1 and
        // then down2.
        log << "down" << e.getNumberOfClicks() << (e.mods.isShiftDown() ? "+shift " : " ");
        downAt = e.position;
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        log << "drag ";
        dragOffset = e.getOffsetFromDragStart();
    }
    void mouseUp (const juce::MouseEvent&) override { log << "up "; }
    void mouseDoubleClick (const juce::MouseEvent&) override { log << "double "; }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        log << "wheel" << (w.deltaY > 0 ? "+" : "-") << (e.mods.isCommandDown() ? "cmd " : " ");
    }
    bool keyPressed (const juce::KeyPress& k) override
    {
        log << "key" << k.getTextCharacter() << " ";
        // The key is logged even when it is declined, which shows that it passed through here on
        // its way to the parent.
        return takesKeys;
    }

    juce::String log;
    juce::Point<float> downAt;
    juce::Point<int> dragOffset;
    bool takesKeys = false;
};

struct Listener : public juce::MouseListener
{
    // Keeps the component the event was delivered to, to show that a listener sees the child and
    // not its parent.
    void mouseDown (const juce::MouseEvent& e) override { ++downs, lastComponent = e.eventComponent; }
    int downs = 0;
    juce::Component* lastComponent = nullptr;
};

struct Animated : public juce::Component, public guihelpers::AnimationTimer
{
    void animationUpdate (double elapsed) override
    {
        total += elapsed;
        ++updates;
        // Stopping from inside the update checks that a timer may end itself while the running
        // timers are being visited.
        if (total >= 0.1)
            stopTimer();
    }
    double total = 0.0;
    int updates = 0;
};

using GuiFixtureTest = GuiFixture;

TEST_F (GuiFixtureTest, SnapshotOfTheEditorHoldsItsTitleTextAndIsWritten)
{
    auto& shownEditor = editor();
    // The width at zoom 1.0, editor()'s default.
    EXPECT_EQ (shownEditor.getWidth(), 1176);

    const auto image = snapshot (shownEditor, "GuiFixture_editor");
    EXPECT_EQ (image.getWidth(), 1176);
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent), 200); // the title's letters
    EXPECT_TRUE (snapshotFolder().getChildFile ("GuiFixture_editor.png").existsAsFile());

    // Reading the file back shows that it holds the picture returned, checked at one sample point.
    const auto loaded = juce::ImageFileFormat::loadFrom (snapshotFolder().getChildFile ("GuiFixture_editor.png"));
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getPixelAt (600, 400), image.getPixelAt (600, 400));
}

TEST_F (GuiFixtureTest, MouseEventsReachTheComponentUnderThePointerAndItsListeners)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    Recorder parent, child;
    parent.setSize (200, 100);
    // The child fills the right half, so its coordinates differ from the window's and a missing
    // conversion would show.
    child.setBounds (100, 0, 100, 100);
    parent.addAndMakeVisible (child);
    Listener listener;
    child.addMouseListener (&listener, false);

    hover (child);
    press (child, juce::Point<float> (10.0f, 20.0f), Mods::shiftModifier);
    drag (child, { 40.0f, 25.0f });
    // No point is given, so the release happens at (40, 25), where the drag ended.
    release (child);
    EXPECT_EQ (child.log, "enter down1+shift drag up ");
    EXPECT_EQ (child.downAt, juce::Point<float> (10.0f, 20.0f));
    // From (10, 20) to (40, 25) is 30 across and 5 down.
    EXPECT_EQ (child.dragOffset, juce::Point<int> (30, 5));
    EXPECT_EQ (listener.downs, 1);
    EXPECT_EQ (listener.lastComponent, &child);

    child.log.clear();
    doubleClick (child);
    wheel (child, 0.5f, {}, Mods::commandModifier);
    exit (child);
    // No enter comes first, as the pointer never left the child. JUCE reports the double-click
    // after the second release.
    EXPECT_EQ (child.log, "down1 up down2 up double wheel+cmd exit ");

    // The point (5, 5) lies in the left half, outside the child, so the parent itself gets the
    // click. Its log is only searched, because an enter comes before it.
    click (parent, juce::Point<float> (5.0f, 5.0f));
    EXPECT_TRUE (parent.log.contains ("down1 up")) << parent.log;
    EXPECT_TRUE (parent.isShowing());
}

TEST_F (GuiFixtureTest, KeysBubbleUpToTheFirstComponentThatTakesThem)
{
    Recorder parent, child;
    parent.addAndMakeVisible (child);
    parent.takesKeys = true;
    // The child declines and the parent takes the key, so both logs hold it and the result is
    // true.
    EXPECT_TRUE (key (child, juce::KeyPress ('a', {}, 'a')));
    EXPECT_EQ (child.log, "keya ");
    EXPECT_EQ (parent.log, "keya ");

    parent.takesKeys = false;
    // With no taker the walk ends above the parent and returns false.
    EXPECT_FALSE (key (child, juce::KeyPress ('b', {}, 'b')));
}

TEST_F (GuiFixtureTest, TickMovesRunningAnimationsByExactlyTheGivenTime)
{
    Animated animated, idle;
    animated.restartAnimation (20);
    tick (0.02);
    tick (0.03);
    // The total is 0.02 + 0.03, while the last elapsed time is the second step alone.
    EXPECT_NEAR (animated.total, 0.05, 1e-9);
    EXPECT_NEAR (animated.getLastElapsedSeconds(), 0.03, 1e-9);

    tick (0.05); // reaches 0.1: the animation stops its timer
    tick (0.05);
    // Four ticks but three updates: the fourth finds the timer stopped. The idle one was never
    // started, so no tick reached it.
    EXPECT_EQ (animated.updates, 3);
    EXPECT_FALSE (animated.isTimerRunning());
    EXPECT_EQ (idle.updates, 0);

    {
        Animated shortLived;
        shortLived.restartAnimation (20);
    }
    tick (0.02); // a timer that is gone is not visited

    fireTimer (idle); // measures from its construction, on the fixture's clock
    EXPECT_EQ (idle.updates, 1);
    // The sum of all five ticks so far: 0.02 + 0.03 + 0.05 + 0.05 + 0.02.
    EXPECT_NEAR (idle.total, 0.17, 1e-9);
    fireTimer (idle); // the clock stands still between ticks
    EXPECT_NEAR (idle.getLastElapsedSeconds(), 0.0, 1e-9);
}

TEST_F (GuiFixtureTest, PumpUntilGivesUpAfterItsTimeout)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    // Returns as soon as the posted message has run, not after the full second.
    EXPECT_TRUE (pumpUntil ([&called] { return called; }, 1000));
    // A condition that cannot hold shows that the wait ends by itself and reports false.
    EXPECT_FALSE (pumpUntil ([] { return false; }, 30));
}
} // namespace
