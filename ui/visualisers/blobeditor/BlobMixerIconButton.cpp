/*
 * Paints a round button from its current hover and press state, with an optional icon recoloured
 * once at construction.
 */
#include "BlobMixerIconButton.h"

#include "shared/identifiers/ThemePalette.h"

namespace BlobMixer
{
IconButton::IconButton (const juce::String& name, std::unique_ptr<juce::Drawable> newIcon)
    : juce::Button (name), icon (std::move (newIcon))
{
    // Exactly opaque black is replaced; other colours in the drawing stay. An icon assigned later
    // to the public member is not recoloured.
    if (icon != nullptr)
        icon->replaceColour (juce::Colour (0xff000000), ThemePalette::textPrimary);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    if (highlighted || down)
    {
        g.setColour (ThemePalette::textPrimary.withAlpha ((juce::uint8) (down ? 0x33 : 0x1a)));
        g.fillEllipse (bounds);
    }

    if (icon != nullptr)
    {
        // A 32-pixel button with an inset of 6 leaves a 20-pixel icon; the clamp keeps tiny
        // buttons from producing a negative size.
        const auto area = juce::Rectangle<float> (bounds.getX() + iconInset, bounds.getY() + iconInset,
                                                  std::max (bounds.getWidth() - 2.0f * iconInset, 0.0f),
                                                  std::max (bounds.getHeight() - 2.0f * iconInset, 0.0f));
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }
}
} // namespace BlobMixer
