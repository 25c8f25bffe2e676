/*
 * Paints a text button in three passes: fill, outline, text. Colours are looked up first, then
 * replaced for the text-only styles, then brightened for the pointer state, and that order lets
 * the palette colours react to hovering and pressing as well. Styles 3 to 5 match no fill or
 * outline branch, so only their text appears.
 */
#include "Button.h"

#include "LookAndFeel.h"
#include "shared/identifiers/ThemePalette.h"

#include <cmath>

namespace orv
{
Button::Button (const juce::String& text, int tagToKeep, int styleToUse)
    : juce::Button (text), style (styleToUse), font (LookAndFeel::getFont (LookAndFeel::body)), tag (tagToKeep)
{
    setButtonText (text);
    // Rounding up keeps a fractional text width from making the button narrower than its text.
    setSize (static_cast<int> (std::ceil (font.getStringWidthFloat (text))), static_cast<int> (font.getHeight()));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Button::~Button() = default;

void Button::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto background = findColour (backgroundColourId);
    auto outline = findColour (outlineColourId);
    auto text = findColour (textColourId);

    if (getClickingTogglesState())
    {
        // The off ids are the on ids plus one: the toggle state flips the lowest bit.
        const int on = getToggleState() ? 1 : 0;
        // When on, 0x1095001 ^ 1 gives 0x1095000; when off, the id is unchanged. This needs every
        // on id to be even.
        background = findColour (backgroundOffColourId ^ on);
        outline = findColour (outlineOffColourId ^ on);
        text = findColour (textOffColourId ^ on);
    }

    if (style == 3 || style == 5)
        text = getToggleState() ? ThemePalette::accent : ThemePalette::outline;
    else if (style == 4)
        text = ThemePalette::accent;

    // Down is tested first because a pressed button also counts as highlighted.
    if (shouldDrawButtonAsDown)
    {
        background = background.brighter (0.13f);
        outline = outline.brighter (0.13f);
        text = text.brighter (0.8f);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        background = background.brighter (0.1f);
        outline = outline.brighter (0.1f);
        text = text.brighter (0.5f);
    }

    const int w = getWidth();
    const int h = getHeight();
    // The half-pixel inset puts the one-pixel rounded stroke on whole pixels: at width 100 it runs
    // from 0.5 to 99.5 and covers 0 to 100. The clamp prevents a negative size.
    const juce::Rectangle<float> rect (0.5f, 0.5f, static_cast<float> (juce::jmax (w - 1, 0)),
                                       static_cast<float> (juce::jmax (h - 1, 0)));

    g.setColour (background);
    if (style == 0)
        g.fillRoundedRectangle (rect, 2.0f);
    else if (style == 1)
        g.fillRoundedRectangle (rect, 16.0f);
    else if (style == 2)
        g.fillRect (rect);

    g.setColour (outline);
    if (style == 0)
        g.drawRoundedRectangle (rect, 2.0f, 1.0f);
    else if (style == 1)
        g.drawRoundedRectangle (rect, 16.0f, 1.0f);
    else if (style == 2)
        g.drawRect (rect, 1.0f);

    g.setColour (text);
    g.setFont (font);
    const auto justification = (style == 4 || style == 5) ? juce::Justification::left : juce::Justification::centred;
    g.drawFittedText (getButtonText(), 0, 0, w, h, justification, 2, 0.5f);
}
} // namespace orv
