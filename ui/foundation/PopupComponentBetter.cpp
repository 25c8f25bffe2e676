/*
 * Keeps a popup's wanted state apart from its real one: showing changes at once, while leaving the
 * parent happens in finishHide, either directly or when the timer fires. The timer callback reads
 * showing again, so a show during the delay keeps the popup without having to stop the timer.
 */
#include "PopupComponentBetter.h"

#include "PopupParenting.h"

PopupComponentBetter::PopupComponentBetter (juce::Component* parent) : targetParent (parent) {}

PopupComponentBetter::~PopupComponentBetter()
{
    if (targetParent != nullptr && getParentComponent() == targetParent)
        targetParent->removeChildComponent (this);
    else if (targetParent == nullptr && isOnDesktop())
        removeFromDesktop();
    onHide = nullptr;
}

void PopupComponentBetter::show (bool animate)
{
    if (showing)
        return;
    showing = true;

    guihelpers::attachPopup (*this, targetParent);

    // A popup shown again while its delayed hide is pending is still visible at alpha 1, so it is
    // not faded in from 0 a second time.
    if (! animate)
        setVisible (true);
    else if (! isVisible() || ! juce::approximatelyEqual (getAlpha(), 1.0f))
        guihelpers::fadeInPopup (*this, fadeTimeMs);
}

void PopupComponentBetter::hide (bool animate, bool delayed)
{
    showing = false;
    fadeOutOnHide = animate;

    if (delayed)
    {
        startTimer (juce::jmax (1, hideDelayMs));
        return;
    }
    finishHide (animate);
}

void PopupComponentBetter::timerCallback()
{
    stopTimer();
    if (! showing)
        finishHide (fadeOutOnHide);
}

void PopupComponentBetter::finishHide (bool animate)
{
    if (animate)
    {
        // The fade takes its snapshot from the popup, so it has to start before the popup is made
        // invisible and detached.
        if (isShowing() && fadeTimeMs >= 1)
            guihelpers::fadeOutPopupThroughProxy (*this, fadeTimeMs);
        setVisible (false);
    }
    guihelpers::detachPopup (*this, targetParent);

    popupHidden();
    if (onHide)
        onHide();
}

void PopupComponentBetter::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        show (true);
}

void PopupComponentBetter::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && hideOnMouseExit)
    {
        // Leaves the same state as hide (true, true).
        showing = false;
        fadeOutOnHide = true;
        startTimer (juce::jmax (1, hideDelayMs));
    }
}
