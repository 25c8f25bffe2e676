/*
 * Renders a path's shadow once and redraws it from a cache. setPath builds the casting shape,
 * fills it in white into a single-channel mask and blurs that; draw has updateTint colour the mask
 * when needed, then blits the result. Offset, radius and spread are baked into the mask, so
 * changing them shows only after the next setPath, while a new colour is picked up by the next
 * draw.
 */
#include "PathShadowCache.h"

#include <cmath>
#include <cstring>

namespace
{
// The smallest integer rectangle around bounds, ignoring rounding noise of a transform
// (an edge within a thousandth of a pixel of a whole pixel counts as on it).
juce::Rectangle<int> wholePixelsAround (juce::Rectangle<float> r)
{
    // A right edge at 10.0004 gives 10 instead of 11, and a left edge at 2.9995 gives 3 instead of
    // 2.
    constexpr float noise = 1.0e-3f;
    const int left = (int) std::floor (r.getX() + noise), top = (int) std::floor (r.getY() + noise);
    const int right = (int) std::ceil (r.getRight() - noise), bottom = (int) std::ceil (r.getBottom() - noise);
    return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
}

// One pass of the 3-tap box over every column of a w x h block of bytes (rows are
// contiguous): each pixel becomes (above + itself + below + 1) / 3 of the values
// before the pass, an edge pixel (itself + its one neighbour + 1) / 3. Working a
// whole row at a time lets the compiler vectorise across the columns.
void blurColumnsOnce (juce::uint8* data, int w, int h, juce::uint8* previousRow, juce::uint8* currentRow)
{
    if (h < 2)
        return;

    std::memcpy (previousRow, data, (size_t) w);
    // An edge pixel still divides by 3, as if a zero lay outside: two neighbours of 255 give 511 /
    // 3 = 170. The largest inner sum, 766 / 3 = 255, still fits a byte.
    for (int x = 0; x < w; ++x)
        data[x] = (juce::uint8) ((data[x] + data[w + x] + 1) / 3);

    for (int y = 1; y < h - 1; ++y)
    {
        auto* row = data + (size_t) y * (size_t) w;
        const auto* next = row + w;
        std::memcpy (currentRow, row, (size_t) w);
        for (int x = 0; x < w; ++x)
            row[x] = (juce::uint8) (((unsigned) previousRow[x] + currentRow[x] + next[x] + 1) / 3);
        // The unblurred copy of this row becomes the row above for the next one; reading the row
        // from data would mix in blurred values.
        std::swap (previousRow, currentRow);
    }

    auto* last = data + (size_t) (h - 1) * (size_t) w;
    for (int x = 0; x < w; ++x)
        last[x] = (juce::uint8) ((previousRow[x] + last[x] + 1) / 3);
}

// The result is h wide and w high. With w = 3 and h = 2, the pixel at x = 2, y = 0 moves from
// index 2 to index 4. The two buffers must not overlap.
void transpose (const juce::uint8* source, int w, int h, juce::uint8* destination)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            destination[(size_t) x * (size_t) h + (size_t) y] = source[(size_t) y * (size_t) w + (size_t) x];
}
} // namespace

PathShadowCache::PathShadowCache (juce::Colour c, juce::Point<int> o, int r, int s)
    : colour (c), offset (o), radius (r), spread (s)
{
}

void PathShadowCache::setPath (const juce::Path& path)
{
    if (&path != &shapePath)
        shapePath = path;
    shapeBounds = path.getBounds();
    // Kept with its top-left at the origin, so draw can place the clip with a plain translation.
    shapePath.applyTransform (juce::AffineTransform::translation (-shapeBounds.getX(), -shapeBounds.getY()));

    juce::Path working (path);
    if (inner)
    {
        // For an inner shadow the caster is a frame 10 pixels wide around the shape, with the
        // shape as the hole under the even-odd rule.
        working.addRectangle (shapeBounds.expanded (10.0f));
        working.setUsingNonZeroWinding (innerNonZeroWinding);
    }

    if (spread != 0)
    {
        const auto b = working.getBounds();
        // Proportions are kept, so the tighter side decides: a 40 x 20 shape with spread 2 is
        // fitted into 44 x 24, scales by 1.1 and becomes 44 x 22.
        working.applyTransform (working.getTransformToScaleToFit (b.expanded ((float) spread), true));
    }

    const auto area = wholePixelsAround (working.getBounds()).translated (offset.x, offset.y).expanded (radius + 1);
    // Stored relative to the shape's floored corner. A shape at x = 10.4 with radius 4 and no
    // offset or spread has its image start at 5, giving -5; drawn at 30.7, the image lands at 30 -
    // 5 = 25.
    imagePosition = { area.getX() - (int) std::floor (shapeBounds.getX()), area.getY() - (int) std::floor (shapeBounds.getY()) };

    if (area.getWidth() <= 2 || area.getHeight() <= 2)
    {
        // Too small to cast a visible shadow: none, rather than the previous shape's.
        image = {};
        tintIsCurrent = false;
        return;
    }

    juce::Image rendered (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        // The block ends the Graphics before blur reads the pixels.
        juce::Graphics g (rendered);
        g.setColour (juce::Colours::white);
        g.fillPath (working, juce::AffineTransform::translation ((float) (offset.x - area.getX()), (float) (offset.y - area.getY())));
    }
    blur (rendered, 2 * radius);
    image = rendered;
    tintIsCurrent = false;
}

void PathShadowCache::updateTint() const
{
    if (tintIsCurrent && tintedColour == colour)
        return;

    // Reused while the size stays the same, and not cleared, since the loop below writes each
    // pixel.
    if (tinted.getBounds() != image.getBounds())
        tinted = juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());

    const juce::Image::BitmapData mask (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (tinted, juce::Image::BitmapData::writeOnly);
    const auto premultiplied = colour.getPixelARGB();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto pixel = premultiplied;
            // The colour is already premultiplied, so scaling all its channels by the mask value
            // yields a valid premultiplied pixel.
            pixel.multiplyAlpha (*mask.getPixelPointer (x, y));
            *reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y)) = pixel;
        }

    tintedColour = colour;
    tintIsCurrent = true;
}

void PathShadowCache::blur (juce::Image& image, int passes)
{
    if (passes <= 0 || ! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    const int w = image.getWidth(), h = image.getHeight();
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);

    std::vector<juce::uint8> pixels ((size_t) w * (size_t) h), turned (pixels.size());
    // Sized for the longer side, because the passes run once with rows of h bytes and once with
    // rows of w.
    std::vector<juce::uint8> rowA ((size_t) juce::jmax (w, h)), rowB (rowA.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[(size_t) y * (size_t) w + (size_t) x] = *bitmap.getPixelPointer (x, y);

    // Rows first: turned on their side, the rows are columns.
    transpose (pixels.data(), w, h, turned.data());
    for (int pass = 0; pass < passes; ++pass)
        blurColumnsOnce (turned.data(), h, w, rowA.data(), rowB.data());
    transpose (turned.data(), h, w, pixels.data());

    for (int pass = 0; pass < passes; ++pass)
        blurColumnsOnce (pixels.data(), w, h, rowA.data(), rowB.data());

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *bitmap.getPixelPointer (x, y) = pixels[(size_t) y * (size_t) w + (size_t) x];
}

void PathShadowCache::draw (juce::Graphics& g, juce::Point<float> position) const
{
    const juce::Graphics::ScopedSaveState state (g);

    if (inner)
        g.reduceClipRegion (shapePath, juce::AffineTransform::translation (position.x, position.y));

    // An area clipped away entirely skips the tinting as well as the blit.
    if (image.isValid() && ! g.isClipEmpty())
    {
        updateTint();
        // Image drawing uses the context's current opacity, so a translucent colour set earlier by
        // the caller would fade the shadow.
        g.setOpacity (1.0f);
        g.drawImageAt (tinted, (int) std::floor (position.x) + imagePosition.x, (int) std::floor (position.y) + imagePosition.y);
    }
}
