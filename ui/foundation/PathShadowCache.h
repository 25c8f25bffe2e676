#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A soft drop shadow or inner shadow of a path, blurred once into a single-channel
    image by setPath and only tinted by draw, so painting never blurs. The tinted copy
    is kept too and made again only when the colour or the shape changes, so a paint is
    one plain image blit (the toolkit's alpha-channel fill is far slower).

    The owner sets colour, offset, radius, spread, inner and innerNonZeroWinding, then
    calls setPath when the shape or its size changes (from resized, never from paint);
    draw follows the position it is given. Pixels throughout. Message thread.
*/
class PathShadowCache
{
public:
    PathShadowCache() = default;
    PathShadowCache (juce::Colour colour, juce::Point<int> offset, int radius, int spread = 0);

    /** Renders and blurs the shadow of the path (2 x radius box passes per direction). */
    void setPath (const juce::Path& path);
    /** Draws the cached shadow for the shape placed with its bounds' top-left at
        position (floored to whole pixels); nothing before a successful setPath. */
    void draw (juce::Graphics& g, juce::Point<float> position) const;

    /** The 3-tap box blur of setPath over a single-channel image, passes times along
        rows, then passes times along columns. */
    static void blur (juce::Image& image, int passes);

    juce::Colour colour;
    juce::Point<int> offset;
    int radius = 0;
    int spread = 0;
    bool inner = false;
    bool innerNonZeroWinding = false; // even-odd: the frame stays hollow whatever way the shape runs

    juce::Point<int> getImagePosition() const noexcept { return imagePosition; }
    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<float> getShapeBounds() const noexcept { return shapeBounds; }

private:
    juce::Point<int> imagePosition;
    juce::Image image;
    juce::Path shapePath;
    juce::Rectangle<float> shapeBounds;

    void updateTint() const;
    mutable juce::Image tinted;
    mutable juce::Colour tintedColour;
    mutable bool tintIsCurrent = false;
};
