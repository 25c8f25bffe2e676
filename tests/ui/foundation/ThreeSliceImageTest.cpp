/*
 * Checks how a three-part image is stretched over an area: square end caps scaled to the area's
 * height, and a middle that fills what is left. The first test paints a source with one colour per
 * part, turns a pixel row of the result into letters and compares them with expected widths. The
 * others draw the real slider shadow over tracks of several lengths, and pass a null image.
 */
#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/ThreeSliceImage.h"

#include <gtest/gtest.h>

namespace
{
// 180 x 24: the left cap red, the middle green, the right cap blue.
juce::Image slicedImage()
{
    juce::Image image (juce::Image::ARGB, 180, 24, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, 24, 24);
    g.setColour (juce::Colours::lime);
    g.fillRect (24, 0, 132, 24);
    g.setColour (juce::Colours::blue);
    g.fillRect (156, 0, 24, 24);
    return image;
}

// Turns a pixel into a letter for the part it came from, '.' where little or nothing was drawn,
// and '?' for a blend in which no channel is above 200.
char regionAt (const juce::Image& image, int x, int y)
{
    const auto p = image.getPixelAt (x, y);
    if (p.getAlpha() < 128)
        return '.';
    if (p.getRed() > 200)
        return 'L';
    if (p.getGreen() > 200)
        return 'M';
    if (p.getBlue() > 200)
        return 'R';
    return '?';
}

// One area and the widths its three parts should get. In each row the widths add up to the area's
// width, for example 24 + 0 + 6 = 30.
struct SliceCase
{
    juce::Rectangle<int> area;
    int leftWidth, middleWidth, rightWidth;
};

TEST (ThreeSliceImage, CapsTakeTheAreaHeightAndTheMiddleStretchesOverTheRest)
{
    // The left cap is served first, then the right cap, then the middle. At 30 x 24 the left cap
    // takes 24, the right cap gets the remaining 6 and the middle vanishes; at 10 x 24 the left
    // cap itself is cut to 10.
    const SliceCase cases[] = {
        { { 10, 4, 200, 24 }, 24, 152, 24 }, // wide
        { { 0, 0, 120, 12 }, 12, 96, 12 },   // half height: caps scale down
        { { 3, 0, 30, 24 }, 24, 0, 6 },      // narrower than twice the height
        { { 0, 2, 10, 24 }, 10, 0, 0 },      // narrower than the height
        { { 0, 0, 48, 24 }, 24, 0, 24 },     // exactly two caps
    };
    const auto image = slicedImage();

    for (const auto& c : cases)
    {
        juce::Image target (juce::Image::ARGB, 260, 40, true);
        {
            juce::Graphics g (target);
            guihelpers::drawThreeSliceImage (g, c.area, image);
        }
        // Sampling starts at x = 0, so an index into the string is also an x coordinate in the
        // target. Two columns past the right edge are included to catch drawing outside the area.
        const int y = c.area.getCentreY();
        juce::String row;
        for (int x = 0; x < c.area.getRight() + 2; ++x)
            row << regionAt (target, x, y);

        // Each region's inner pixels (one pixel away from the seams, which blend).
        const auto expectRegion = [&] (int from, int width, char region)
        {
            // A part of width 6 starting at 27 is checked at 28 to 31. Parts of width 0 to 2 have
            // no inner pixels and pass through here untested.
            for (int x = from + 1; x < from + width - 1; ++x)
                EXPECT_EQ (row[x], region) << "x " << x << " in " << row << " for " << c.area.toString();
        };
        expectRegion (c.area.getX(), c.leftWidth, 'L');
        expectRegion (c.area.getX() + c.leftWidth, c.middleWidth, 'M');
        expectRegion (c.area.getRight() - c.rightWidth, c.rightWidth, 'R');
        // The end index is exclusive, so the area's last column, which may be blended, is left out
        // of the search for gaps.
        EXPECT_FALSE (row.substring (c.area.getX(), c.area.getRight() - 1).containsChar ('.')) << row;
        EXPECT_EQ (row[c.area.getRight() + 1], '.') << row;
        // The region check above looks at nothing when a width is 0, so the part's absence is
        // tested separately.
        if (c.middleWidth == 0)
        {
            EXPECT_FALSE (row.containsChar ('M')) << row;
        }
        if (c.rightWidth == 0)
        {
            EXPECT_FALSE (row.containsChar ('R')) << row;
        }
    }
}

TEST (ThreeSliceImage, TheSliderShadowShadesTheTopOfTracksOfAnyLength)
{
    // Tracks 12 pixels high as the sliders draw them, at twice the size, on a panel.
    const auto shadow = juce::ImageFileFormat::loadFrom (BinaryData::slider_shadow_3_slice_2x_png,
                                                         (size_t) BinaryData::slider_shadow_3_slice_2x_pngSize);
    ASSERT_TRUE (shadow.isValid());
    const int widths[] = { 200, 60, 30, 12 };
    juce::Image gallery (juce::Image::ARGB, 460, 4 * 36 + 12, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::innerPanelBackground);
    // From here on coordinates are in logical units and each covers two pixels, while the pixel
    // reads further down use the doubled values.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    for (int i = 0; i < 4; ++i)
    {
        const juce::Rectangle<int> track (8, 6 + i * 18, widths[i], 12);
        g.setColour (ThemePalette::controlBackground);
        g.fillRoundedRectangle (track.toFloat(), 6.0f);
        guihelpers::drawThreeSliceImage (g, track, shadow);
    }
    rumblix::test::GuiFixture::writeSnapshot (gallery, "ThreeSliceImage_slider_tracks");

    // Darker just under the top edge than near the bottom, along the whole long track.
    for (int x : { 40, 200, 380 })
    {
        // The first track spans y = 6 to 18 in logical units, so pixels 12 to 36. The samples lie
        // at 14, two pixels under its top edge, and at 33, three above its bottom edge.
        const auto top = gallery.getPixelAt (x, 2 * 6 + 2).getBrightness();
        const auto bottom = gallery.getPixelAt (x, 2 * 18 - 3).getBrightness();
        EXPECT_LT (top, bottom - 0.02f) << x;
        // Near the bottom the plain track colour has to come through almost unchanged, so the
        // shadow may not darken the whole height.
        EXPECT_NEAR (bottom, ThemePalette::controlBackground.getBrightness(), 0.02f) << x;
    }
}

TEST (ThreeSliceImage, ANullImageDrawsNothing)
{
    juce::Image target (juce::Image::ARGB, 50, 20, true);
    juce::Graphics g (target);
    // The empty braces build a null juce::Image, which has no size to slice.
    guihelpers::drawThreeSliceImage (g, { 0, 0, 50, 20 }, {});
    EXPECT_EQ (target.getPixelAt (25, 10).getAlpha(), 0);
}
} // namespace
