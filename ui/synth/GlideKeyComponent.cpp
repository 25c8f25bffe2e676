/*
 * Draws one key with a fixed look and lets pointer events pass through it.
 */
#include "GlideKeyComponent.h"

#include "shared/identifiers/ThemePalette.h"

GlideKeyComponent::GlideKeyComponent()
{
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
}

void GlideKeyComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 1.0f);
    g.setColour (ThemePalette::mutedA);
    // The 2 px stroke straddles its path, so the 1 px inset keeps it inside the bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 1.0f, 2.0f);
}
