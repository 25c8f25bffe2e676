/*
 * Drives one small popup through showing, hiding and pointer events, and checks its parent,
 * visibility, alpha and timer after each step. Both hide notifications write into one string, so
 * their order and number can be compared at once. Delays are not waited for: the tests fire the
 * timer by hand. Tests that need a desktop window or the real pointer skip when there is no
 * display.
 */
#include "support/GuiFixture.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/PopupComponentBetter.h"

namespace
{
class Badge : public PopupComponentBetter
{
public:
    using PopupComponentBetter::PopupComponentBetter;

    void popupHidden() override { events << "hidden "; }
    void paint (juce::Graphics& g) override
    {
        g.setColour (ThemePalette::accent);
        g.fillEllipse (getLocalBounds().toFloat());
        g.setColour (ThemePalette::windowBackground);
        g.setFont (14.0f);
        g.drawText ("A", getLocalBounds(), juce::Justification::centred);
    }

    juce::String events;
};

// The window is declared before the badge, so the badge is destroyed first, while its parent still
// exists.
struct PopupComponentBetterTest : public rumblix::test::GuiFixture
{
    PopupComponentBetterTest()
    {
        window.setSize (200, 100);
        badge.setBounds (90, 40, 20, 20);
        badge.onHide = [this] { badge.events << "onHide "; };
    }

    bool fading() { return juce::Desktop::getInstance().getAnimator().isAnimating (&badge); }

    juce::Component window;
    Badge badge { &window };
};

TEST_F (PopupComponentBetterTest, ShowWithoutAnimationOnlyMakesItVisibleAndShowWithFadesIn)
{
    // An alpha that is neither 0 nor 1 reveals whether show touched it.
    badge.setAlpha (0.4f);
    badge.show (false);
    EXPECT_EQ (badge.getParentComponent(), &window);
    EXPECT_TRUE (badge.isVisible());
    EXPECT_EQ (badge.getAlpha(), 0.4f); // untouched
    EXPECT_FALSE (fading());

    // Takes the popup out again so that the next show starts from hidden.
    badge.hide (false, false);
    badge.show (true);
    EXPECT_EQ (badge.getAlpha(), 0.0f);
    EXPECT_TRUE (fading());

    badge.show (true); // already showing: nothing restarts
    EXPECT_TRUE (pumpUntil ([this] { return ! fading(); }, 2000));
    EXPECT_EQ (badge.getAlpha(), 1.0f);

    badge.hide (false, false);
    // The hide above removed the popup from its parent, so the state of a visible, opaque popup is
    // set by hand before show.
    badge.setAlpha (1.0f);
    badge.setVisible (true);
    badge.show (true); // visible at full alpha: no fade
    EXPECT_FALSE (fading());
}

TEST_F (PopupComponentBetterTest, HideWithoutDelayOrFadeRemovesItAtOnceThenCallsPopupHiddenAndOnHide)
{
    badge.show (false);
    badge.hide (false, false);
    EXPECT_EQ (badge.getParentComponent(), nullptr);
    EXPECT_TRUE (badge.isVisible()); // an unanimated hide leaves the flag alone
    EXPECT_EQ (badge.events, "hidden onHide ");
    EXPECT_FALSE (badge.isPopupShowing());
}

TEST_F (PopupComponentBetterTest, AnimatedHideFadesASnapshotAndMakesThePopupInvisible)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    window.setVisible (true);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    badge.show (false);
    badge.hide (true, false);
    // No messages are pumped after hide, so removal and both callbacks must happen inside the call
    // and not when the fade ends. Unlike the unanimated hide, this one also clears the visible
    // flag.
    EXPECT_FALSE (badge.isVisible());
    EXPECT_EQ (badge.getParentComponent(), nullptr);
    EXPECT_EQ (badge.events, "hidden onHide ");
    window.removeFromDesktop();
}

TEST_F (PopupComponentBetterTest, ADelayedHideWaitsForItsTimerAndAShowInBetweenKeepsThePopup)
{
    badge.show (false);
    // The first argument asks for the animation, the second for the delay. Until the timer fires
    // the popup stays in its parent and no callback runs.
    badge.hide (false, true);
    EXPECT_EQ (badge.getParentComponent(), &window);
    EXPECT_EQ (badge.getTimerInterval(), 300);

    badge.show (false);
    // The tick arrives after the popup was shown again, so it may stop the timer but must not hide
    // anything.
    fireTimer (badge);
    EXPECT_FALSE (badge.isTimerRunning());
    EXPECT_EQ (badge.getParentComponent(), &window);
    EXPECT_TRUE (badge.events.isEmpty());

    badge.hide (true, true);
    fireTimer (badge);
    EXPECT_EQ (badge.getParentComponent(), nullptr);
    EXPECT_FALSE (badge.isVisible()); // the animated hide was remembered
    EXPECT_EQ (badge.events, "hidden onHide ");
}

TEST_F (PopupComponentBetterTest, PointerExitHidesAfterTheDelayUnlessSwitchedOff)
{
    struct Case
    {
        bool hideOnMouseExit;
        bool expectHidden;
    };
    for (const auto c : { Case { true, true }, Case { false, false } })
    {
        badge.events.clear();
        badge.hideOnMouseExit = c.hideOnMouseExit;
        badge.mouseEnter (eventFor (badge));
        EXPECT_TRUE (badge.isPopupShowing());

        // The handler has to check which component the event belongs to, because here the popup
        // receives an exit that names the window.
        badge.mouseExit (eventFor (window)); // another component's exit is not the popup's
        EXPECT_FALSE (badge.isTimerRunning());

        badge.mouseExit (eventFor (badge));
        EXPECT_EQ (badge.isTimerRunning(), c.expectHidden);
        if (badge.isTimerRunning())
            fireTimer (badge);
        EXPECT_EQ (badge.getParentComponent() == nullptr, c.expectHidden) << c.hideOnMouseExit;
        // In the second case the popup is still in its parent, so this takes it out. The events it
        // adds are cleared at the start of a round.
        badge.hide (false, false);
    }
}

TEST_F (PopupComponentBetterTest, RealPointerEnterShowsItAndLeavingStartsTheDelayedHide)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    window.setVisible (true);
    badge.setVisible (true);
    // Adding the badge as a plain child puts it under the pointer without calling show, so the
    // enter event alone must start it.
    window.addChildComponent (badge);
    hover (badge);
    EXPECT_TRUE (badge.isPopupShowing());
    snapshot (window, "PopupComponentBetter_badge", 2.0f);

    exit (badge);
    // The showing state ends at the exit, before the delayed removal. That is how a later tick can
    // tell whether the pointer came back.
    EXPECT_FALSE (badge.isPopupShowing());
    EXPECT_TRUE (badge.isTimerRunning());
}

TEST_F (PopupComponentBetterTest, DestroyingItTakesItOutOfItsParent)
{
    auto other = std::make_unique<Badge> (&window);
    other->show (false);
    // The fixture's own badge has not been shown, so it isn't a child yet and the count is 1.
    EXPECT_EQ (window.getNumChildComponents(), 1);
    other.reset();
    EXPECT_EQ (window.getNumChildComponents(), 0);
}
} // namespace
