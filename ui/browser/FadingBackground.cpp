/*
 * Draws a translucent pill that fits its bounds and lets the mouse through to whatever lies
 * beneath it.
 */
#include "FadingBackground.h"

FadingBackground::FadingBackground()
{
    setInterceptsMouseClicks (false, false);
}

FadingBackground::~FadingBackground() = default;

void FadingBackground::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour.withAlpha ((juce::uint8)0x1a));
    g.fillRoundedRectangle (bounds, bounds.getHeight() / 2.0f);
}
