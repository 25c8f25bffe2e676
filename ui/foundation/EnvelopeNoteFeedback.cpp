/*
 * Fills the ellipse that fits its current bounds, so the owner's sizing sets the shape.
 */
#include "EnvelopeNoteFeedback.h"

EnvelopeNoteFeedback::EnvelopeNoteFeedback (juce::Colour c) : colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void EnvelopeNoteFeedback::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillEllipse (getLocalBounds().toFloat());
}
