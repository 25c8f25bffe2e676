/*
 * Draws the parts of menu rows and combo boxes with free functions that keep no state, so each
 * result depends on the arguments and the theme colours alone. The arrow function shrinks the
 * caller's rectangle, so it runs before the item text is drawn into what is left.
 */
#include "PopupMenuDrawing.h"

#include "shared/identifiers/ThemePalette.h"

namespace popupdrawing
{
void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r, const juce::Font& font)
{
    // With an ascent of 15, a is 9: the strip is 9 px wide and the arrow 5.4 px wide and 9 px
    // high.
    const float a = 0.6f * font.getAscent();
    const auto strip = r.removeFromRight (juce::jmin (r.getWidth(), (int) a));
    const auto x = (float) strip.getX();
    const auto cy = (float) (r.getY() + r.getHeight() / 2);

    juce::Path arrow;
    arrow.startNewSubPath (x, cy - a * 0.5f);
    arrow.lineTo (x + 0.6f * a, cy);
    arrow.lineTo (x, cy + a * 0.5f);
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

void drawItemText (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text,
                   const juce::String& shortcutKeyText, const juce::Font& font)
{
    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

void drawComboPopupPanel (juce::Graphics& g, int width, int height)
{
    juce::Path panel;
    panel.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
    g.setColour (ThemePalette::popupBackground);
    g.fillPath (panel);

    // The half-pixel inset puts the 1 px line on whole pixels inside the panel.
    g.setColour (ThemePalette::separator);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

juce::Rectangle<int> comboArrowSquare (int boxWidth, int boxHeight, int rightGap, int size) noexcept
{
    const int k = boxWidth - juce::jmin (boxWidth, rightGap);
    const int a = juce::jmin (k, size);
    // For a 100 x 30 box, gap 10 and size 20, k is 90 and the square starts at (70, 5). For a box
    // 20 wide, k and a are both 10 and x becomes -5.
    return { k - a + (a - size) / 2, (boxHeight - size) / 2, size, size };
}

std::unique_ptr<juce::Drawable> recolouredCopy (const juce::Drawable* icon, juce::Colour from, juce::Colour to)
{
    if (icon == nullptr)
        return nullptr;
    // replaceColour changes a drawable in place, so it works on a copy and the shared icon keeps
    // its colours.
    auto copy = icon->createCopy();
    copy->replaceColour (from, to);
    return copy;
}
juce::Colour drawItemHighlight (juce::Graphics& g, juce::Rectangle<float> box, bool isTicked, bool hot,
                                juce::Colour textColour, juce::Colour tickedColour, juce::uint8 faintAlpha)
{
    if (hot)
    {
        g.setColour ((isTicked ? tickedColour : textColour).withAlpha (faintAlpha));
        g.fillRoundedRectangle (box, 4.0f);
    }
    // The tick wins over hover: a hot ticked item gets the highlight but its text is not
    // brightened.
    if (isTicked)
        return tickedColour;
    return hot ? textColour.brighter (0.9f) : textColour;
}
} // namespace popupdrawing
