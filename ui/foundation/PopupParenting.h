#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What both popup bases do to enter and leave their parent and to fade: a popup
    lives in its target parent or, without one, on the desktop as a temporary window;
    fades are linear and run on the desktop's component animator. Message thread.
*/
namespace guihelpers
{
/** Takes the popup out of a parent other than targetParent, then, when it has no
    parent, adds it to targetParent at the front (invisible) or to the desktop. */
void attachPopup (juce::Component& popup, juce::Component* targetParent);
/** Removes the popup from targetParent, or from the desktop without one. */
void detachPopup (juce::Component& popup, juce::Component* targetParent);
/** Alpha 0, visible, then a linear fade to alpha 1 over the time. */
void fadeInPopup (juce::Component& popup, int fadeTimeMs);
/** A linear fade to alpha 0 of a snapshot standing in for the popup, so the popup
    itself can leave at once. */
void fadeOutPopupThroughProxy (juce::Component& popup, int fadeTimeMs);
} // namespace guihelpers
