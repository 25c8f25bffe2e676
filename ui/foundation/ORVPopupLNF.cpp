/*
 * Paints popup menus as a rounded panel with inset rows, and tells JUCE how large those rows must
 * be. Sizing and drawing are a pair: the extra width and height added in getIdealPopupMenuItemSize
 * cover the insets that drawPopupMenuItem takes off, so they have to change together. itemColour
 * holds the rule for the text colour and also serves derived looks that draw their own rows.
 */
#include "ORVPopupLNF.h"

#include "LookAndFeel.h"
#include "PopupMenuDrawing.h"
#include "shared/identifiers/ThemePalette.h"

#include <cmath>

ORVPopupLNF::ORVPopupLNF()
{
    // Zero alpha lets the popup window be non-opaque, so nothing square shows behind the panel's
    // round corners.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
}

void ORVPopupLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path panel;
    panel.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.setColour (ThemePalette::windowBackground);
    g.fillPath (panel);

    g.setColour (ThemePalette::popupOutline);
    // The half-pixel inset centres the 1 px stroke on whole pixels, which keeps the straight edges
    // sharp and inside the window.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

juce::Colour ORVPopupLNF::itemColour (bool isActive, bool isHighlighted, bool isTicked)
{
    // A ticked row has the highlight colour even when inactive; an unticked one needs to be both
    // active and highlighted.
    return (isActive && isHighlighted) || isTicked ? findColour (juce::PopupMenu::highlightedTextColourId)
                                                   : ThemePalette::textSecondary;
}

void ORVPopupLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    auto r = area.reduced (16, 6);

    if (isSeparator)
    {
        g.setColour (ThemePalette::separator);
        g.fillRect (r.getX(), r.getY() + (r.getHeight() - 1) / 2, r.getWidth(), 1);
        return;
    }

    const auto colour = itemColour (isActive, isHighlighted, isTicked);
    const auto font = getPopupMenuFont();
    g.setColour (colour);
    g.setFont (font);

    if (icon != nullptr)
    {
        const auto iconArea = r.removeFromLeft (juce::jmin (14, r.getWidth()));
        if (auto tinted = popupdrawing::recolouredCopy (icon, juce::Colours::black, colour))
            tinted->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
        g.setColour (colour);
    }

    if (hasSubMenu)
        popupdrawing::drawSubMenuArrow (g, r, font);

    // Rows without an icon skip this gap, so their text begins right at the 16 px inset.
    if (icon != nullptr)
        r.removeFromLeft (juce::jmin (10, r.getWidth()));

    popupdrawing::drawItemText (g, r, text, shortcutKeyText, font);
}

void ORVPopupLNF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawText (sectionName, area.toFloat(), juce::Justification::centredLeft, true);
}

juce::Font ORVPopupLNF::getPopupMenuFont()
{
    return orv::LookAndFeel::getFont (orv::LookAndFeel::body);
}

void ORVPopupLNF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                             int& idealHeight)
{
    const auto font = getPopupMenuFont();
    // Of the 56 px, 32 are the two side insets and the other 24 match the 14 px icon plus its 10
    // px gap. A text 80.3 px wide asks for 81 + 56 = 137.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 56;
    // The 12 px restore the upper and lower insets of 6: fonts up to 14 px high give a 26 px row,
    // and one of 16.5 gives 28.
    idealHeight = isSeparator ? 18 : (int) (juce::jmax (font.getHeight(), 14.0f) + 12.0f);
}

void ORVPopupLNF::preparePopupMenuWindow (juce::Component& window)
{
    juce::Desktop::getInstance().getAnimator().fadeIn (&window, 200);
}

int ORVPopupLNF::getPopupMenuBorderSize()
{
    // JUCE keeps this margin free around the rows, which holds them clear of the outline and
    // rounded corners.
    return 10;
}
