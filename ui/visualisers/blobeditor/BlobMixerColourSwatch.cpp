/*
 * Draws a colour row as a chip at the right and its hex text at the left, both laid out from the
 * current size on each paint.
 */
#include "BlobMixerColourSwatch.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

namespace BlobMixer
{
ColourSwatch::ColourSwatch()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> ColourSwatch::getChipArea() const noexcept
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // At 200 x 30 the slot is min(200, 48) = 48 wide, so the chip starts at x 153 and is 46 x 22.
    const float s = std::min (w, 1.6f * h);
    return { w - s + 1.0f, 4.0f, std::max (s - 2.0f, 0.0f), std::max (h - 8.0f, 0.0f) };
}

juce::Rectangle<int> ColourSwatch::getTextArea() const noexcept
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = std::min (w, 1.6f * h);
    // Uses the same slot width as the chip, less a gap of 8: 200 - 48 - 8 = 144. Change both
    // together or the text meets the chip.
    return { 0, 0, std::max ((int) (w - s - 8.0f), 0), getHeight() };
}

void ColourSwatch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto colour = findColour (juce::TextButton::buttonColourId, false);
    const auto chip = getChipArea();

    g.setColour (colour);
    g.fillRoundedRectangle (chip, 4.0f);
    g.setColour (highlighted ? ThemePalette::textPrimary : ThemePalette::textPrimary.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (chip, 4.0f, 1.0f);

    g.setColour (highlighted ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypefaceAlt()).withHeight (14.0f));
    // Passing false leaves the alpha out, giving six digits.
    g.drawText ("#" + colour.toDisplayString (false), getTextArea(), juce::Justification::centredRight, true);
}
} // namespace BlobMixer
