/*
 * Draws a section's title row and passes clicks on; it does not change its own expanded state.
 */
#include "BlobMixerSectionHeader.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

namespace BlobMixer
{
void SectionHeader::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

// The sign ends 16 pixels from the right edge: a 300 x 40 header gives a box at (272, 14). When
// under 12 pixels remain, the box keeps its size and is centred on the narrower slot.
juce::Rectangle<float> SectionHeader::getSignArea() const noexcept
{
    const float a = (float) std::max (getWidth() - 32, 0);
    const float s = std::min (a, 12.0f);
    return { 16.0f + a - s + (s - 12.0f) / 2.0f, (float) (getHeight() - 12) / 2.0f, 12.0f, 12.0f };
}

void SectionHeader::paint (juce::Graphics& g)
{
    const auto colour = isMouseOver() ? ThemePalette::textPrimary : ThemePalette::textSecondary;
    g.setColour (colour);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText (title, juce::Rectangle<int> (16, 0, std::max (getWidth() - 32, 0), getHeight()),
                juce::Justification::centredLeft, true);

    const auto sign = getSignArea();
    g.drawLine (sign.getX(), sign.getCentreY(), sign.getRight(), sign.getCentreY(), 1.5f);

    // The vertical stroke turns the minus into a plus.
    if (! expanded)
        g.drawLine (sign.getCentreX(), sign.getY(), sign.getCentreX(), sign.getBottom(), 1.5f);
}
} // namespace BlobMixer
