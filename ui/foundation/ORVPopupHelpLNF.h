#pragma once

#include "ORVPopupLNF.h"

/** The help menu's look: the popup look with its own rows (an icon column on the
    left, a dot at the right of a ticked row, no sub-menu arrows or shortcuts, faint
    separators) and a slower fade-in of 300 ms. Sizes in pixels.

    Kept by the help menu's owner for its whole life. Message thread.
*/
class ORVPopupHelpLNF : public ORVPopupLNF
{
public:
    ORVPopupHelpLNF() = default;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void preparePopupMenuWindow (juce::Component& window) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVPopupHelpLNF)
};
