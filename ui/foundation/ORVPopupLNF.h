#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the editor's popup menus: a dark panel with a rounded outline, item
    text in the secondary text colour (the highlighted colour when hot or ticked) with
    no highlight bar, item icons tinted to the text colour, and a fade-in of the menu
    window (sizes in pixels, times in milliseconds).

    A menu's owner keeps one as a member and sets it on its juce::PopupMenu; it must
    outlive every menu window shown with it. Keeps no state. Message thread.
*/
class ORVPopupLNF : public juce::LookAndFeel_V4
{
public:
    ORVPopupLNF();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    int getPopupMenuBorderSize() override;

protected:
    /** Colour of an item's text: the highlighted text colour when hot or ticked. */
    juce::Colour itemColour (bool isActive, bool isHighlighted, bool isTicked);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVPopupLNF)
};
