#pragma once

#include <juce_graphics/juce_graphics.h>

namespace guihelpers
{
/** Draws an image made of a left cap, a stretchable middle and a right cap across
    an area: each cap is as wide as the image is high (square in the image) and is
    drawn at most as wide as the area is high; the middle stretches over the rest.
    Used for the slider shadows. Message thread (painting).
*/
void drawThreeSliceImage (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& image);
} // namespace guihelpers
