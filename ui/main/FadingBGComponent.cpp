/*
 * Paints a bar anchored at the left edge; colour and state are read only while painting, so a
 * change shows at the next repaint.
 */
#include "FadingBGComponent.h"

FadingBGComponent::FadingBGComponent()
{
    setInterceptsMouseClicks (false, false);
}

void FadingBGComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int W = state == 0 ? juce::jmax (w - 20, 0) : state == 1 ? juce::jmax (w - 10, 0) : w;

    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (0.0f, 2.0f, (float) W, (float) juce::jmax (getHeight() - 4, 0), 18.0f);
}
