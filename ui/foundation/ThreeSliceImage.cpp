/*
 * Cuts the area into caps and middle, the left cap claiming its width first, and draws each from
 * its own slice.
 */
#include "ThreeSliceImage.h"

namespace guihelpers
{
void drawThreeSliceImage (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& image)
{
    if (! image.isValid())
        return;

    const int iw = image.getWidth(), ih = image.getHeight();
    // An area 30 wide and 20 high gives left 20, right 10 and middle 0.
    const int left = juce::jmin (area.getWidth(), area.getHeight());
    const int right = juce::jmin (area.getWidth() - left, area.getHeight());
    const int middle = area.getWidth() - left - right;

    if (left > 0)
        g.drawImage (image, area.getX(), area.getY(), left, area.getHeight(), 0, 0, ih, ih);
    // An image no wider than two caps has no middle slice.
    if (middle > 0 && iw > 2 * ih)
        g.drawImage (image, area.getX() + left, area.getY(), middle, area.getHeight(), ih, 0, iw - 2 * ih, ih);
    if (right > 0)
        g.drawImage (image, area.getRight() - right, area.getY(), right, area.getHeight(), iw - ih, 0, ih, ih);
}
} // namespace guihelpers
