/*
 * Tests a popup's placement first as pure arithmetic on rectangles, then the live component in a
 * window. The static functions take a target or area, the content size and the margins and return
 * the popup's bounds; the component tests check that the same distances hold for a real popup.
 * Counters on its show and hide callbacks reveal repeated calls. The hide delay is ended by firing
 * the timer by hand, and the desktop test skips without a display.
 */
#include "support/GuiFixture.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/PopupComponent.h"

namespace
{
using Rect = juce::Rectangle<int>;

// One row of the placement table. The text is printed when the row fails, and the allowed sides
// are flags that can be combined or left at 0.
struct PlacementCase
{
    const char* what;
    Rect target, available;
    int contentWidth, contentHeight, marginX, marginY, allowedSides;
    Rect expected;
};

// All placements in the popup's parent space; W and H include the margins.
const PlacementCase placements[] = {
    { "wide target with room above and below: above, centred, box 6 px above",
      { 100, 100, 200, 40 }, { 0, 0, 500, 240 }, 100, 30, 0, 0, PopupComponent::allSides, { 150, 64, 100, 30 } },
    { "margins: the box, not the popup, keeps the 6 px gap",
      { 100, 100, 200, 40 }, { 0, 0, 500, 240 }, 100, 30, 10, 5, PopupComponent::allSides, { 140, 59, 120, 40 } },
    { "more room below: below",
      { 100, 20, 200, 40 }, { 0, 0, 500, 240 }, 100, 30, 0, 0, PopupComponent::allSides, { 150, 66, 100, 30 } },
    { "below only, with no room below: still below",
      { 0, 200, 50, 40 }, { 0, 0, 400, 240 }, 100, 30, 0, 0, PopupComponent::below, { -25, 246, 100, 30 } },
    { "below only, with far more room above: still below",
      { 100, 300, 200, 40 }, { 0, 0, 400, 345 }, 100, 30, 0, 0, PopupComponent::below, { 150, 346, 100, 30 } },
    { "tall target with room to the right: right, even with more room above",
      { 100, 150, 20, 100 }, { 0, 0, 400, 400 }, 100, 30, 0, 0, PopupComponent::allSides, { 126, 185, 100, 30 } },
    { "tall target near the right edge: left",
      { 350, 150, 20, 100 }, { 0, 0, 400, 400 }, 100, 30, 0, 0, PopupComponent::allSides, { 244, 185, 100, 30 } },
    { "left and right only, equal room: right wins the tie",
      { 190, 100, 20, 20 }, { 0, 0, 400, 400 }, 100, 30, 0, 0, PopupComponent::left | PopupComponent::right,
      { 216, 95, 100, 30 } },
    { "square target, room everywhere alike: vertical beats horizontal, above beats below",
      { 150, 150, 100, 100 }, { 0, 0, 400, 400 }, 100, 30, 0, 0, PopupComponent::allSides, { 150, 114, 100, 30 } },
    { "odd popup width: the half width is truncated towards zero",
      { 0, 100, 10, 4 }, { 0, 0, 400, 200 }, 101, 30, 0, 0, PopupComponent::allSides, { -45, 64, 101, 30 } },
    { "no side allowed: above",
      { 100, 100, 200, 40 }, { 0, 0, 500, 240 }, 100, 30, 0, 0, 0, { 150, 64, 100, 30 } },
};

TEST (PopupComponent, PlacesItselfBesideItsTargetByTheFreeSpaceOfEachAllowedSide)
{
    // In the first row there are 100 pixels free both above and below, and above wins the tie: x =
    // 200 - 100 / 2 = 150, y = 100 - 6 - 30 = 64. With margins of 10 and 5 the popup is 120 x 40
    // and y = 100 - 40 + 5 - 6 = 59, since the margin may reach into the gap. Results are not
    // pushed back into the available area: some rows expect a negative x or a y past its bottom.
    for (const auto& c : placements)
        EXPECT_EQ (PopupComponent::placeBeside (c.target, c.available, c.contentWidth, c.contentHeight, c.marginX,
                                                c.marginY, c.allowedSides),
                   c.expected)
            << c.what;
}

TEST (PopupComponent, PlacesItselfCentred12PixelsAboveOrBelowAnArea)
{
    // The area's centre is x = 130, so a popup 100 wide starts at 80. Above gives y = 100 - 12 -
    // 30 = 58, below gives 120 + 12 = 132.
    const Rect area { 100, 100, 60, 20 };
    EXPECT_EQ (PopupComponent::placeAtArea (area, PopupComponent::above, 100, 30, 0, 0), Rect (80, 58, 100, 30));
    EXPECT_EQ (PopupComponent::placeAtArea (area, PopupComponent::below, 100, 30, 0, 0), Rect (80, 132, 100, 30));
    // A side other than above or below has no placement of its own here: right gives the same
    // result as below.
    EXPECT_EQ (PopupComponent::placeAtArea (area, PopupComponent::right, 100, 30, 0, 0), Rect (80, 132, 100, 30));
    // The box, inside the margins, keeps the 12 pixels.
    EXPECT_EQ (PopupComponent::placeAtArea (area, PopupComponent::above, 100, 30, 4, 6), Rect (76, 52, 108, 42));
}

//==============================================================================
class ValuePopup : public PopupComponent
{
public:
    using PopupComponent::PopupComponent;

    // Reads plain members, so a test can change the content size before it shows or positions the
    // popup.
    void getContentSize (int& width, int& height) override
    {
        width = contentWidth;
        height = contentHeight;
    }

    void paintContent (juce::Graphics& g, int width, int height) override
    {
        // Kept so that a test can compare the size handed to the painting with the size the popup
        // asked for.
        lastContentSize = { width, height };
        clipInPaint = g.getClipBounds();
        g.setColour (ThemePalette::textPrimary);
        g.setFont (15.0f);
        g.drawText ("0.75 dB", 0, 0, width, height, juce::Justification::centred);
    }

    int contentWidth = 100, contentHeight = 30;
    juce::Point<int> lastContentSize;
    Rect clipInPaint;
};

// The popup comes after the window and the target, so it is destroyed before them. Its callbacks
// only count, which makes a missing or doubled call visible.
struct PopupFixture : public rumblix::test::GuiFixture
{
    PopupFixture()
    {
        window.setSize (400, 300);
        target.setBounds (150, 150, 100, 20);
        window.addAndMakeVisible (target);
        popup.onShow = [this] { ++shows; };
        popup.onHide = [this] { ++hides; };
    }

    juce::Component window, target;
    ValuePopup popup { &window };
    int shows = 0, hides = 0;
};

using PopupComponentTest = PopupFixture;

TEST_F (PopupComponentTest, ASecondShowNeitherRestartsTheFadeNorCallsOnShowAgain)
{
    popup.show();
    EXPECT_EQ (popup.getParentComponent(), &window);
    EXPECT_EQ (window.getIndexOfChildComponent (&popup), window.getNumChildComponents() - 1); // at the front
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAlpha(), 0.0f); // fading in
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&popup));
    EXPECT_EQ (shows, 1);

    // Half opacity marks the running fade: a restart would throw it back to 0.
    popup.setAlpha (0.5f);
    popup.show();
    EXPECT_EQ (shows, 1);
    EXPECT_NEAR (popup.getAlpha(), 0.5f, 0.01f);

    // The fade that was already running must still reach full opacity.
    pumpUntil ([this] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&popup); }, 2000);
    EXPECT_EQ (popup.getAlpha(), 1.0f);
}

TEST_F (PopupComponentTest, PointerLeavingAndComingBackWithinTheDelayKeepsThePopup)
{
    popup.positionRelativeTo (target);
    hover (popup);
    EXPECT_TRUE (popup.isPopupShowing());
    exit (popup);
    // Leaving ends the showing state at once, though the popup stays in its parent until the timer
    // fires.
    EXPECT_FALSE (popup.isPopupShowing());
    EXPECT_TRUE (popup.isTimerRunning());
    EXPECT_EQ (popup.getTimerInterval(), 300);

    // The pointer returns while the timer is still pending, so the tick below finds the popup
    // showing again and must leave it alone.
    hover (popup);
    fireTimer (popup); // the delay ends: only the timer stops
    EXPECT_FALSE (popup.isTimerRunning());
    EXPECT_EQ (popup.getParentComponent(), &window);
    EXPECT_EQ (hides, 0);
    // This differs from calling show twice in a row, which counts once: the exit in between ended
    // the showing state, so the return counts as a new show.
    EXPECT_EQ (shows, 2); // the pointer's return showed it again
}

TEST_F (PopupComponentTest, TheDelayedHideRemovesThePopupAndCallsOnHideOnce)
{
    popup.hideDelayMs = 0; // the delay is at least a millisecond
    popup.show();
    // The handler is called directly, so this test needs no real pointer.
    popup.mouseExit (eventFor (popup));
    EXPECT_EQ (popup.getTimerInterval(), 1);

    fireTimer (popup);
    EXPECT_EQ (popup.getParentComponent(), nullptr);
    EXPECT_FALSE (popup.isVisible());
    // One tick removes the popup, clears its visible flag and reports the hide a single time.
    EXPECT_EQ (hides, 1);

    popup.show(); // and back again
    EXPECT_EQ (popup.getParentComponent(), &window);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (shows, 2);
}

TEST_F (PopupComponentTest, PositionsInItsParentAndPaintsItsContentInsideTheRoundedBox)
{
    // The margins enlarge the popup around its content: 80 + 2 * 8 = 96 wide and 30 + 2 * 4 = 38
    // high. Centred on the target's middle at 200, it starts at x = 152.
    popup.marginX = 8;
    popup.marginY = 4;
    popup.contentWidth = 80;
    popup.show();
    popup.positionRelativeTo (target);
    // Room above (150) beats room below (130): centred over the target, box 6 px above it.
    EXPECT_EQ (popup.getBounds(), Rect (152, 150 - 38 + 4 - 6, 96, 38));
    // The content area is given in the popup's own coordinates, so it starts at the margins.
    EXPECT_EQ (popup.getContentArea(), Rect (8, 4, 80, 30));

    // The picture is at double scale, so the box begins at pixel (16, 8). Pixel (2, 2) is in the
    // margin, (18, 10) lies just inside the box's corner where the rounding cuts it away, and (96,
    // 12) is near the middle of its top edge.
    const auto image = snapshot (popup, "PopupComponent_value", 2.0f);
    EXPECT_EQ (popup.lastContentSize, juce::Point<int> (80, 30));
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);       // outside the box
    EXPECT_EQ (image.getPixelAt (18, 10).getAlpha(), 0);     // the rounded corner
    EXPECT_EQ (image.getPixelAt (96, 12), ThemePalette::windowBackground);
    EXPECT_GT (countPixelsNear (image, ThemePalette::textPrimary, 60), 30); // the text

    popup.positionAtArea (target.getBounds(), PopupComponent::below);
    // The target's bottom is 170. The top margin of 4 is taken back and the 12-pixel gap added,
    // which gives y = 178.
    EXPECT_EQ (popup.getBounds(), Rect (152, 170 - 4 + 12, 96, 38));
}

TEST_F (PopupComponentTest, WithoutAParentItGoesToTheDesktopAndPlacesItselfOnScreen)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    ValuePopup floating (nullptr);
    // The window's place on the screen puts the target at (250, 250), and a popup without a parent
    // gets its bounds in those screen coordinates.
    window.setTopLeftPosition (100, 100);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    floating.show();
    EXPECT_TRUE (floating.isOnDesktop());
    // The content is exactly as wide as the target, so centring leaves both at x = 250.
    floating.positionRelativeTo (target);
    // On a 1080-pixel screen there is more room below the target (at 250..270) than above.
    EXPECT_EQ (floating.getBounds(), Rect (250, 270 + 6, 100, 30));

    floating.hideDelayMs = 1;
    floating.mouseExit (eventFor (floating));
    fireTimer (floating);
    // Without a parent to leave, the delayed hide has to take the popup off the desktop instead.
    EXPECT_FALSE (floating.isOnDesktop());
    window.removeFromDesktop();
}
} // namespace
