/*
 * Shows a popup on hover, hides it after a delay and works out where it goes. show attaches it and
 * fades it in; mouseExit only clears the showing flag and starts the timer, whose callback hides
 * the popup unless a show came in between. The position methods measure the content first, which
 * also sets the area paint fills, and hand the computed bounds to placeAt. Those bounds include a
 * margin around the content.
 */
#include "PopupComponent.h"

#include "PopupParenting.h"
#include "shared/identifiers/ThemePalette.h"

namespace
{
// The left or top edge that centres a size on a centre line: the integer half of the
// target, less half the size, truncated towards zero.
int centredStart (int start, int length, int size)
{
    // Start 10, length 25 and size 15 give 22 - 7.5 = 14.5, cut to 14.
    return (int) ((double) (start + length / 2) - 0.5 * (double) size);
}
} // namespace

juce::Rectangle<int> PopupComponent::placeBeside (juce::Rectangle<int> t, juce::Rectangle<int> a, int contentWidth,
                                                  int contentHeight, int marginX, int marginY, int allowedSides)
{
    const int w = contentWidth + 2 * marginX, h = contentHeight + 2 * marginY;
    // An excluded side gets -1 and so loses even to an allowed side with no space left.
    const auto freeSpace = [allowedSides] (int bit, int space) { return (allowedSides & bit) != 0 ? juce::jmax (0, space) : -1; };

    int spaceAbove = freeSpace (above, t.getY() - a.getY());
    int spaceBelow = freeSpace (below, a.getBottom() - t.getBottom());
    int spaceLeft = freeSpace (left, t.getX() - a.getX());
    int spaceRight = freeSpace (right, a.getRight() - t.getRight());

    // A target more than twice as wide as high prefers above or below, provided the popup fits
    // there with over 20 pixels to spare: h = 60 needs more than 80. The branch after it does the
    // same for tall targets with left and right.
    if (2 * t.getHeight() < t.getWidth())
    {
        if (spaceAbove > h + 20 || spaceBelow > h + 20)
            spaceLeft = spaceRight = 0;
    }
    else if (t.getHeight() / 2 > t.getWidth() && (spaceLeft > w + 20 || spaceRight > w + 20))
    {
        spaceAbove = spaceBelow = 0;
    }

    int x, y;
    // On equal space, vertical beats horizontal, above beats below and right beats left.
    if (juce::jmax (spaceAbove, spaceBelow) >= juce::jmax (spaceLeft, spaceRight))
    {
        x = centredStart (t.getX(), t.getWidth(), w);
        // The gap of 6 is measured to the content, not to the margin. With the target's top at
        // 200, content height 40 and margin 10, y is 200 - 60 + 10 - 6 = 144, so the content spans
        // 154 to 194.
        y = spaceAbove >= spaceBelow ? t.getY() - h + marginY - 6 : t.getBottom() - marginY + 6;
    }
    else
    {
        y = centredStart (t.getY(), t.getHeight(), h);
        x = spaceLeft > spaceRight ? t.getX() - w + marginX - 6 : t.getRight() - marginX + 6;
    }
    return { x, y, w, h };
}

juce::Rectangle<int> PopupComponent::placeAtArea (juce::Rectangle<int> area, int side, int contentWidth,
                                                  int contentHeight, int marginX, int marginY)
{
    const int w = contentWidth + 2 * marginX, h = contentHeight + 2 * marginY;
    const int x = centredStart (area.getX(), area.getWidth(), w);
    // Any side other than above counts as below; the gap to the content is 12 here.
    const int y = side == above ? area.getY() - h + marginY - 12 : area.getBottom() - marginY + 12;
    return { x, y, w, h };
}

PopupComponent::PopupComponent (juce::Component* parent) : targetParent (parent) {}

PopupComponent::~PopupComponent()
{
    onHide = nullptr;
    onShow = nullptr;
}

void PopupComponent::show()
{
    if (showing)
        return;
    showing = true;

    guihelpers::attachPopup (*this, targetParent);

    // A popup still fully visible, as when the pointer returns within the hide delay, is not faded
    // in again, though onShow does run again.
    if (! isVisible() || ! juce::approximatelyEqual (getAlpha(), 1.0f))
        guihelpers::fadeInPopup (*this, fadeTimeMs);

    if (onShow)
        onShow();
}

void PopupComponent::mouseEnter (const juce::MouseEvent&)
{
    show();
}

void PopupComponent::mouseExit (const juce::MouseEvent&)
{
    showing = false;
    // Even a delay of 0 goes through the timer, so hiding never happens inside the mouse event.
    startTimer (juce::jmax (1, hideDelayMs));
}

void PopupComponent::timerCallback()
{
    stopTimer();
    if (showing)
        return;

    // Has to precede setVisible (false), after which isShowing would be false and the fade
    // skipped.
    if (isShowing() && fadeTimeMs >= 1)
        guihelpers::fadeOutPopupThroughProxy (*this, fadeTimeMs);
    setVisible (false);
    guihelpers::detachPopup (*this, targetParent);

    if (onHide)
        onHide();
}

juce::Point<int> PopupComponent::measureContent()
{
    // These defaults stand for whatever getContentSize leaves unset.
    int width = 150, height = 30;
    getContentSize (width, height);
    contentArea = { marginX, marginY, width, height };
    return { width, height };
}

void PopupComponent::positionRelativeTo (juce::Component& target)
{
    juce::Rectangle<int> t, available;
    // Placed before show, the popup is not in its parent yet: the space it will be in counts.
    auto* parent = getParentComponent() != nullptr ? getParentComponent() : targetParent;
    if (parent != nullptr)
    {
        t = parent->getLocalArea (&target, target.getLocalBounds());
        available = parent->getLocalBounds();
    }
    else
    {
        const auto toPopupSpace = [this] (juce::Rectangle<int> r)
        {
            // setBounds works in coordinates before the popup's own transform, so screen
            // rectangles are taken back through its inverse.
            return isTransformed() ? r.toFloat().transformedBy (getTransform().inverted()).getSmallestIntegerContainer() : r;
        };
        const auto screenTarget = target.getScreenBounds();
        t = toPopupSpace (screenTarget);
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            available = toPopupSpace (display->userArea);
        else if (auto* nearest = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenTarget))
            available = toPopupSpace (nearest->userArea);
        else
            available = t;
    }

    const auto content = measureContent();
    placeAt (placeBeside (t, available, content.x, content.y, marginX, marginY, allowedSides));
}

void PopupComponent::positionAtArea (juce::Rectangle<int> area, int side)
{
    const auto content = measureContent();
    placeAt (placeAtArea (area, side, content.x, content.y, marginX, marginY));
}

void PopupComponent::placeAt (juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    // The fade-in animates the bounds too: left alone it would pull the popup back.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (animator.isAnimating (this))
        animator.animateComponent (this, bounds, 1.0f, fadeTimeMs, false, 1.0, 1.0);
}

void PopupComponent::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::windowBackground);
    g.fillRoundedRectangle (contentArea.toFloat(), 8.0f);

    const juce::Graphics::ScopedSaveState state (g);
    // paintContent draws with (0, 0) at the content's corner and cannot reach into the margin. The
    // clip is a plain rectangle, so it does not follow the rounded corners.
    g.reduceClipRegion (contentArea);
    g.setOrigin (contentArea.getTopLeft());
    paintContent (g, contentArea.getWidth(), contentArea.getHeight());
}
