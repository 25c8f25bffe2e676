/*
 * Checks the shadow cache at three levels: the bounds of the image it builds, the exact blur
 * arithmetic, and the pixels that end up on a canvas. In each shadow test a cache gets its colour,
 * offset, radius and perhaps a spread, then setPath builds the image, and draw or getImage exposes
 * the result. A slow reference blur gives the expected values for the real one. The last tests
 * paint a picture for the eye and check that an empty path discards the previous image.
 */
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/PathShadowCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::Path rectangle (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRectangle (x, y, w, h);
    return p;
}

// The canvas starts fully transparent, so a pixel with alpha above zero must have come from the
// shadow.
juce::Image drawn (const PathShadowCache& shadow, juce::Point<float> position, int size = 200)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    shadow.draw (g, position);
    return image;
}

// The blur as its rule reads, one pixel at a time, for comparison.
std::vector<int> plainBlur (std::vector<int> p, int w, int h, int passes)
{
    // The index function maps a line and a step along it to an array position, so the same code
    // blurs rows and columns.
    const auto pass = [&] (int count, int length, auto index)
    {
        for (int line = 0; line < count; ++line)
        {
            // Neighbours must be read from an unchanged copy. Writing straight into the line would
            // feed each new value into the next pixel and smear the blur to one side.
            std::vector<int> before (length);
            for (int i = 0; i < length; ++i)
                before[i] = p[index (line, i)];
            for (int i = 0; i < length; ++i)
            {
                // Beyond the ends counts as zero, so edges fade. The added 1 rounds to nearest: a
                // sum of 2 gives 1, a sum of 1 gives 0.
                const int left = i > 0 ? before[i - 1] : 0, right = i < length - 1 ? before[i + 1] : 0;
                p[index (line, i)] = (left + before[i] + right + 1) / 3;
            }
        }
    };
    // All row passes run before the first column pass. Each pass rounds to whole numbers, so
    // interleaving the two directions could change single values and break the exact comparison.
    for (int i = 0; i < passes; ++i)
        pass (h, w, [w] (int y, int x) { return y * w + x; });
    for (int i = 0; i < passes; ++i)
        pass (w, h, [w] (int x, int y) { return y * w + x; });
    return p;
}

TEST (PathShadowCache, ADropShadowImageCoversTheShapeMovedAndGrownByTheRadius)
{
    // Each side grows by the radius plus one pixel: 100 + 2 * 11 = 122 and 40 + 2 * 11 = 62. The
    // position is relative to the shape's own top left, not to the path's origin, so 20 and 30
    // don't appear in it: 0 - 11 = -11 and 10 - 11 = -1.
    PathShadowCache shadow (juce::Colours::black, { 0, 10 }, 10);
    shadow.setPath (rectangle (20.0f, 30.0f, 100.0f, 40.0f));
    EXPECT_EQ (shadow.getImage().getWidth(), 122);
    EXPECT_EQ (shadow.getImage().getHeight(), 62);
    EXPECT_EQ (shadow.getImagePosition(), juce::Point<int> (-11, -1));
    EXPECT_EQ (shadow.getImage().getFormat(), juce::Image::SingleChannel);
}

TEST (PathShadowCache, SpreadGrowsTheShapeAlongItsLongerSideAndProportionallyAlongTheOther)
{
    PathShadowCache shadow (juce::Colours::black, {}, 0, 10);
    shadow.setPath (rectangle (0.0f, 0.0f, 100.0f, 40.0f));
    // 1.2 times about the centre: 120 x 48, plus a pixel each side.
    EXPECT_EQ (shadow.getImage().getBounds(), juce::Rectangle<int> (0, 0, 122, 50));
    // Half the growth falls on each side, 10 across and 4 down, and the extra pixel makes that 11
    // and 5.
    EXPECT_EQ (shadow.getImagePosition(), juce::Point<int> (-11, -5));
}

TEST (PathShadowCache, ARadiusOfZeroGivesASharpOffsetCopyInTheShadowColour)
{
    PathShadowCache shadow (juce::Colour (0x80ff0000), { 3, 5 }, 0);
    shadow.setPath (rectangle (10.0f, 10.0f, 20.0f, 20.0f));
    const auto image = drawn (shadow, { 50.0f, 60.0f });

    // The 20-pixel square covers columns 53 to 72 and rows 65 to 84. Both end pixels are tested,
    // then the first column outside on each side.
    EXPECT_NEAR (image.getPixelAt (53, 65).getAlpha(), 0x80, 1); // the shape's corner, moved by the offset
    EXPECT_NEAR (image.getPixelAt (72, 84).getAlpha(), 0x80, 1);
    EXPECT_EQ (image.getPixelAt (52, 65).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (73, 84).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (60, 70).getRed(), 0xff, 2);
}

TEST (PathShadowCache, TheBlurFollowsItsRuleAndSoftensEdgesSymmetrically)
{
    // The fixed seed repeats the same noise on every run, and the unequal odd sides would expose
    // swapped rows and columns.
    juce::Random random (7);
    const int w = 37, h = 23;
    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    std::vector<int> values ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto v = (juce::uint8) random.nextInt (256);
            values[(size_t) (y * w + x)] = v;
            image.setPixelAt (x, y, juce::Colour (v, v, v, v));
        }

    PathShadowCache::blur (image, 5);
    const auto expected = plainBlur (values, w, h, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), expected[(size_t) (y * w + x)]) << x << ", " << y;

    // A blurred square is darkest at its centre and falls off evenly to both sides.
    PathShadowCache shadow (juce::Colours::black, {}, 6);
    shadow.setPath (rectangle (0.0f, 0.0f, 30.0f, 30.0f));
    const auto& blurred = shadow.getImage();
    // The image is 30 + 2 * 7 = 44 wide, so the centre lies between columns 21 and 22. Column 12
    // therefore mirrors column 31, which is why an even width subtracts 1. The shape itself starts
    // at column 7.
    const int centre = blurred.getWidth() / 2;
    EXPECT_GT (blurred.getPixelAt (centre, centre).getAlpha(), 250);
    EXPECT_EQ (blurred.getPixelAt (centre - 10, centre).getAlpha(), blurred.getPixelAt (centre + 10 - (blurred.getWidth() % 2 == 0 ? 1 : 0), centre).getAlpha());
    EXPECT_LT (blurred.getPixelAt (1, centre).getAlpha(), 20);
    EXPECT_GT (blurred.getPixelAt (7, centre).getAlpha(), 60);
}

TEST (PathShadowCache, AnInnerShadowStaysInsideTheShapeAndDarkensOnlyNearItsEdges)
{
    PathShadowCache shadow (juce::Colours::black, { 0, 4 }, 4);
    shadow.inner = true;
    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, 80.0f, 80.0f);
    shadow.setPath (disc);
    const auto image = drawn (shadow, { 20.0f, 20.0f });

    // The disc's centre lands on (60, 60) with radius 40. Counting starts beyond 41 to leave the
    // antialiased rim out.
    int outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ 60.0f, 60.0f }) > 41.0f)
                outside += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (outside, 0);
    EXPECT_GT (image.getPixelAt (60, 22).getAlpha(), 150); // just inside the top edge, where the offset shows
    EXPECT_EQ (image.getPixelAt (60, 60).getAlpha(), 0);   // the middle stays clear
}

TEST (PathShadowCache, DrawsNothingBeforeSetPathAndMovesOnlyInWholePixels)
{
    PathShadowCache shadow (juce::Colours::black, { 0, 2 }, 3);
    EXPECT_EQ (drawn (shadow, { 10.0f, 10.0f }).getPixelAt (20, 20).getAlpha(), 0);

    shadow.setPath (rectangle (5.5f, 5.5f, 30.0f, 20.0f));
    const auto whole = drawn (shadow, { 40.0f, 40.0f });
    // Fractions are dropped, not rounded: 40.9 has to land on 40, where rounding would give 41.
    const auto fractional = drawn (shadow, { 40.9f, 40.2f });
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ (whole.getPixelAt (x, y), fractional.getPixelAt (x, y)) << x << ", " << y;

    // The shadow follows the position: the moved shape's shadow is the same picture moved.
    const auto moved = drawn (shadow, { 60.0f, 70.0f });
    // The position changed by (20, 30), so the pixel at (55, 55) must reappear at (75, 85).
    EXPECT_EQ (moved.getPixelAt (75, 85), whole.getPixelAt (55, 55));
}

TEST (PathShadowCache, ShadowsLookSoftUnderAndInsideTheirShapes)
{
    // A handle disc with its drop shadow, a spread shadow, and a panel with an inner shadow.
    juce::Image gallery (juce::Image::ARGB, 360, 140, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::innerPanelBackground);

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, 68.0f, 68.0f);
    PathShadowCache drop (juce::Colour (0x80000000), { 0, 4 }, 10);
    drop.setPath (disc);
    // The drop and spread shadows go down before their discs, which cover the middle. The inner
    // shadow is drawn after its panel, or the fill would hide it.
    drop.draw (g, { 30.0f, 30.0f });
    g.setColour (ThemePalette::textPrimary);
    g.fillPath (disc, juce::AffineTransform::translation (30.0f, 30.0f));

    PathShadowCache spread (juce::Colour (0x80000000), { 0, 0 }, 6, 6);
    spread.setPath (disc);
    spread.draw (g, { 140.0f, 30.0f });
    g.setColour (ThemePalette::accent);
    g.fillPath (disc, juce::AffineTransform::translation (140.0f, 30.0f));

    juce::Path panel;
    panel.addRoundedRectangle (0.0f, 0.0f, 100.0f, 80.0f, 12.0f);
    g.setColour (ThemePalette::controlBackground);
    g.fillPath (panel, juce::AffineTransform::translation (240.0f, 30.0f));
    PathShadowCache inset (juce::Colour (0xc0000000), { 0, 3 }, 4);
    inset.inner = true;
    inset.setPath (panel);
    inset.draw (g, { 240.0f, 30.0f });

    rumblix::test::GuiFixture::writeSnapshot (gallery, "PathShadowCache_shadows");

    // Below the disc the panel darkens, more near the disc than further away.
    const auto near = gallery.getPixelAt (64, 102).getBrightness(), far = gallery.getPixelAt (64, 116).getBrightness();
    EXPECT_LT (near, far);
    EXPECT_LT (near, ThemePalette::innerPanelBackground.getBrightness() - 0.03f);
    EXPECT_NEAR (gallery.getPixelAt (64, 135).getBrightness(), ThemePalette::innerPanelBackground.getBrightness(), 0.01f);
}

TEST (PathShadowCache, AShapeTooSmallForAShadowClearsTheOldOne)
{
    PathShadowCache shadow (juce::Colours::black, {}, 0);
    shadow.setPath (rectangle (0.0f, 0.0f, 20.0f, 20.0f));
    // Without a valid image here, the check after the empty path would prove nothing.
    ASSERT_TRUE (shadow.getImage().isValid());
    shadow.setPath (juce::Path());
    EXPECT_FALSE (shadow.getImage().isValid());
    // The old square would have covered this pixel, so a stale image would show up.
    EXPECT_EQ (drawn (shadow, { 10.0f, 10.0f }).getPixelAt (10, 20).getAlpha(), 0);
}
} // namespace
