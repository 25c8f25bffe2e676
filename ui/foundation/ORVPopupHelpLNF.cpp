/*
 * Draws a help menu row by cutting one rectangle from the outside in: an icon column off the left,
 * a tick column off the right, and the text in what remains. Each cut is capped at the width still
 * left, so narrow rows shrink their parts instead of going negative. The row colour comes from the
 * base look's itemColour.
 */
#include "ORVPopupHelpLNF.h"

#include "PopupMenuDrawing.h"
#include "shared/identifiers/ThemePalette.h"

void ORVPopupHelpLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                         const juce::String&, const juce::Drawable* icon, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    const auto colour = itemColour (isActive, isHighlighted, isTicked);
    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    // A 26 px row is 24 px high after the inset, so m is 18.46: the icon and tick columns are 18
    // px wide and the gap after an icon is 9 px.
    const float m = (float) r.getHeight() / 1.3f;
    const int n = juce::roundToInt (m);
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The column is taken even without an icon; only the gap after it depends on one.
    const auto iconArea = r.removeFromLeft (juce::jmin (n, r.getWidth()));
    if (icon != nullptr)
    {
        const auto tint = isHighlighted ? findColour (juce::PopupMenu::highlightedTextColourId) : ThemePalette::textSecondary;
        if (auto tinted = popupdrawing::recolouredCopy (icon, juce::Colours::white, tint))
            tinted->drawWithin (g, iconArea.toFloat(),
                                juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // Set again so that the dot and text do not depend on the colour left by drawing the icon.
        g.setColour (colour);
        r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt (m * 0.5f)));
    }

    const auto tickArea = r.removeFromRight (juce::jmin (r.getWidth(), n));
    if (isTicked)
    {
        const juce::Rectangle<float> dot ((float) tickArea.getX() + 4.0f, (float) (r.getY() + r.getHeight() / 2) - 2.0f,
                                          4.0f, 4.0f);
        g.fillEllipse (dot);
        g.fillEllipse (dot);
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

void ORVPopupHelpLNF::preparePopupMenuWindow (juce::Component& window)
{
    juce::Desktop::getInstance().getAnimator().fadeIn (&window, 300);
}
