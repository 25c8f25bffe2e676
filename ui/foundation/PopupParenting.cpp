/*
 * Moves a popup in and out of its parent or the desktop and starts its fades; the caller decides
 * when, and keeps ownership of the popup throughout.
 */
#include "PopupParenting.h"

namespace guihelpers
{
void attachPopup (juce::Component& popup, juce::Component* targetParent)
{
    // A popup already in targetParent stays where it is, with its visibility untouched.
    if (auto* parent = popup.getParentComponent(); parent != nullptr && parent != targetParent)
        parent->removeChildComponent (&popup);

    if (popup.getParentComponent() == nullptr)
    {
        if (targetParent != nullptr)
            targetParent->addChildComponent (popup, -1);
        else if (! popup.isOnDesktop())
            popup.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }
}

void detachPopup (juce::Component& popup, juce::Component* targetParent)
{
    if (targetParent != nullptr)
        targetParent->removeChildComponent (&popup);
    else if (popup.isOnDesktop())
        popup.removeFromDesktop();
}

void fadeInPopup (juce::Component& popup, int fadeTimeMs)
{
    popup.setAlpha (0.0f);
    popup.setVisible (true);
    // The target bounds are the current ones, so only alpha changes; equal start and end speeds
    // make the fade linear.
    juce::Desktop::getInstance().getAnimator().animateComponent (&popup, popup.getBounds(), 1.0f, fadeTimeMs, false, 1.0, 1.0);
}

void fadeOutPopupThroughProxy (juce::Component& popup, int fadeTimeMs)
{
    juce::Desktop::getInstance().getAnimator().animateComponent (&popup, popup.getBounds(), 0.0f, fadeTimeMs, true, 1.0, 1.0);
}
} // namespace guihelpers
