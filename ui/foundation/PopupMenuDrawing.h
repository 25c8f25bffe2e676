#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps the program's popup-menu and combo-box looks share (sizes in
    pixels). Message thread (painting).
*/
namespace popupdrawing
{
/** Strokes the sub-menu arrow (2 px line) in the right end of r, 0.6 x the font's
    ascent wide at most, and removes that strip from r. */
void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, const juce::Font& font);

/** The item's text fitted on one line, centred left, and the shortcut (the font at
    0.75 x its height, horizontal scale 0.95) right-aligned in the same area. */
void drawItemText (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text,
                   const juce::String& shortcutKeyText, const juce::Font& font);

/** Fills the faint rounded highlight (corner 4) behind a hot item, in the ticked or
    the plain text colour, and returns the colour the item's text is drawn in: the
    ticked colour, the text colour brightened while hot, or the text colour. */
juce::Colour drawItemHighlight (juce::Graphics& g, juce::Rectangle<float> box, bool isTicked, bool hot,
                                juce::Colour textColour, juce::Colour tickedColour, juce::uint8 faintAlpha);

/** The combo looks' popup panel: a rounded (corner 8) fill in the popup background
    and a 1 px outline (corner 4) in the separator colour. */
void drawComboPopupPanel (juce::Graphics& g, int width, int height);

/** The square a combo box's arrow of the given size is drawn in: centred in the
    strip that ends rightGap pixels from the box's right edge and vertically centred
    (for a narrow box the strip shrinks and the square slides left, past 0). */
juce::Rectangle<int> comboArrowSquare (int boxWidth, int boxHeight, int rightGap, int size) noexcept;

/** A copy of the icon with one colour replaced by another; null for a null icon. */
std::unique_ptr<juce::Drawable> recolouredCopy (const juce::Drawable* icon, juce::Colour from, juce::Colour to);
} // namespace popupdrawing
