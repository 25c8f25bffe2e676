/*
 * Pins down the look and feel by numbers: some tests read colours, fonts and sizes straight from
 * it, others let it draw into a small off-screen image and compare single pixels. A fresh look is
 * built in each test that needs one, so no test depends on another's state. Expected pixels come
 * either from the palette or from blending a palette colour over a known background, with a
 * tolerance where glyph or curve edges are antialiased. The fixture-based tests at the end put the
 * same drawing code into real widgets and menu windows, where layout, fading and look inheritance
 * also take part.
 */
#include "ui/foundation/Button.h"
#include "ui/foundation/LookAndFeel.h"

#include "PopupMenuTestSupport.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/Drawable.h"

#include <gtest/gtest.h>

// Values are ARGB with the alpha first, so 0x00000000 is a fully clear editor background and
// 0x1affffff is white at 26/255. The comparison is exact, so changing a palette entry means
// changing its row here as well.
TEST (LookAndFeel, AppliesThePaletteToTheToolkitsColourIds)
{
    orv::LookAndFeel look;
    const std::pair<int, juce::uint32> table[] = {
        { juce::TextButton::buttonColourId, 0xfffcc400 },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0x1affffff },
        { juce::TextEditor::outlineColourId, 0xff3e4351 },
        { juce::Label::textColourId, 0xff92969e },
        { juce::CaretComponent::caretColourId, 0xfffcc400 },
        { juce::ScrollBar::thumbColourId, 0x33ffffff },
        { juce::PopupMenu::highlightedTextColourId, 0xfffcc400 },
        { juce::ComboBox::focusedOutlineColourId, 0xff92969e },
        { juce::AlertWindow::backgroundColourId, 0xff24262b },
        { juce::AlertWindow::outlineColourId, 0xff586368 },
        { juce::ListBox::textColourId, 0xfff1f1f1 },
        { orv::Button::backgroundColourId, 0xffe9a602 },
        { orv::Button::textColourId, 0xff000000 },
    };
    // The failing id is printed in hex, the form in which JUCE's headers declare colour ids, so it
    // can be searched for there directly.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;

    // Ids the table leaves alone keep the toolkit's dark scheme.
    juce::LookAndFeel_V4 plain;
    // A default LookAndFeel_V4 serves as the reference instead of a literal, so this line checks
    // that the id was not overridden, whatever value the toolkit gives it.
    EXPECT_EQ (look.findColour (juce::Slider::thumbColourId), plain.findColour (juce::Slider::thumbColourId));
}

// Typefaces are compared as pointers, so a style passes when it shares the very instance that the
// matching getter returns. A second typeface object loaded from the same data would fail, even
// though it would draw identical glyphs.
TEST (LookAndFeel, FontStylesUseTheEmbeddedFacesAtTheirHeights)
{
    const auto body = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    const auto bodyBold = orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold);
    EXPECT_FLOAT_EQ (body.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (bodyBold.getHeight(), 15.0f);
    EXPECT_NE (body.getTypefacePtr(), bodyBold.getTypefacePtr());
    EXPECT_EQ (body.getTypefacePtr(), orv::LookAndFeel::getBookTypeface());
    EXPECT_NE (orv::LookAndFeel::getBookTypefaceAlt(), orv::LookAndFeel::getBookTypeface());

    const std::pair<orv::LookAndFeel::FontStyle, float> heights[] = {
        { orv::LookAndFeel::heading, 21.0f }, { orv::LookAndFeel::title, 26.0f }, { orv::LookAndFeel::display, 38.0f }
    };
    for (const auto& [style, height] : heights)
    {
        const auto font = orv::LookAndFeel::getFont (style);
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefacePtr(), orv::LookAndFeel::getSemiBoldTypeface());
        // A positive width shows that the face really supplies glyphs; a font without usable
        // outlines could still report the right height.
        EXPECT_GT (font.getStringWidthFloat ("Rumblix"), 0.0f);
    }
}

TEST (LookAndFeel, TextStylesMakeASingleLineFieldIndentedTwelvePixels)
{
    juce::TextEditor editor;
    // Starts from the opposite state, multi-line with word wrap, so the single-line result below
    // has to come from the styling call and not from the editor's default.
    editor.setMultiLine (true, true);
    orv::LookAndFeel::styleTextEditor (editor);
    EXPECT_FALSE (editor.isMultiLine());
    // BorderSize takes top, left, bottom, right, so this is 12 px on the left and right and
    // nothing above or below. The label further down gets the same indent, which lines its text up
    // with that of a field of equal bounds.
    EXPECT_EQ (editor.getBorder(), juce::BorderSize<int> (0, 12, 0, 12));
    EXPECT_EQ (editor.getFont().getHeight(), 15.0f);

    juce::Label label;
    orv::LookAndFeel::styleLabel (label);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0, 12, 0, 12));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
}

TEST (LookAndFeel, KeepsTheComboArrowInTheSecondaryTextColour)
{
    orv::LookAndFeel look;
    ASSERT_NE (look.getComboArrow(), nullptr);
    // The last argument clears the image, so a pixel the arrow does not cover reads back as
    // transparent black and cannot match the expected colour.
    juce::Image image (juce::Image::ARGB, 20, 12, true);
    {
        // The inner block ends the Graphics object before the image is read, so all drawing is
        // finished by then.
        juce::Graphics g (image);
        look.getComboArrow()->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    // Forcing the alpha to 1 discards how much of the pixel the arrow covers and leaves its hue,
    // so an antialiased edge pixel still compares exactly.
    EXPECT_EQ (image.getPixelAt (10, 3).withAlpha (1.0f).getARGB(), ThemePalette::textSecondary.getARGB());
}

namespace
{
// Opaque backdrop for the blended expectations below: a colour at alpha 0x1a over black gives one
// definite opaque value to compare with.
const juce::Colour black (0xff000000);
const juce::Colour textColour (0xff92969e); // the popup text colour of the look's table

// Draws the background alone, without the button's text, at the button's own size. Hover and press
// are passed in as flags, so no mouse or window is needed, while the enabled and focus states are
// still those of the button.
juce::Image drawButton (orv::LookAndFeel& look, juce::TextButton& button, juce::Colour colour, bool highlighted,
                        bool down)
{
    return popuptest::draw (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
        look.drawButtonBackground (g, button, colour, highlighted, down);
    });
}
} // namespace

TEST (LookAndFeel, ButtonBackgroundIsAPillDarkenedWhenHoveredAndMoreWhenPressed)
{
    orv::LookAndFeel look;
    juce::TextButton button;
    // An odd height gives the pill a true middle row: rows 0 to 20 centre on 10, and (30, 10) is
    // the centre pixel, far from the antialiased edges.
    button.setSize (60, 21);
    const juce::Colour grey (0xff808080);

    const auto normal = drawButton (look, button, grey, false, false).getPixelAt (30, 10);
    const auto hovered = drawButton (look, button, grey, true, false).getPixelAt (30, 10);
    // A pressed button is also passed as highlighted, as happens when the pointer is over it. The
    // expected red of 0x80 * 0.8 = 102.4 shows that the press overlay replaces the hover one: both
    // together would give about 97, outside the tolerance.
    const auto pressed = drawButton (look, button, grey, true, true).getPixelAt (30, 10);
    EXPECT_EQ (normal.getARGB(), 0xff808080u); // a grey has no saturation to change
    EXPECT_LT (hovered.getBrightness(), normal.getBrightness());
    EXPECT_LT (pressed.getBrightness(), hovered.getBrightness());
    EXPECT_NEAR (pressed.getRed(), 0x80 * 0.8, 1.5);  // black at 0.2 over a light grey
    EXPECT_NEAR (hovered.getRed(), 0x80 * 0.95, 1.5); // black at 0.05

    // Pill ends: the corner radius is (height - 1) / 2 = 10, so the corner pixel stays clear
    // while the middle of the left edge is covered.
    const auto image = drawButton (look, button, grey, false, false);
    // With a radius of 10 around a centre near (10.5, 10.5), pixel (2, 2) lies about 11 px away
    // and is still outside the curve. Pixel (1, 10) is on the middle row, where the pill reaches
    // its full width, so it is almost solid.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (1, 10).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (30, 0).getAlpha(), 0x80); // half a pixel row at the top

    // A saturated colour loses a tenth of its saturation without the keyboard focus.
    const auto red = drawButton (look, button, juce::Colour (0xffff0000), false, false).getPixelAt (30, 10);
    // Pure red has saturation 1.0, so losing a tenth leaves 0.9. The tolerance absorbs the
    // rounding of the colour to 8-bit channels.
    EXPECT_NEAR (red.getSaturation(), 0.9f, 0.01f);
}

// The enabled flag is read from the button itself, not from the drawing arguments. The opaque grey
// 0xff808080 ends up as 0x80808080: the same grey, with its alpha of 255 halved and rounded to
// 128.
TEST (LookAndFeel, DisabledButtonIsFilledAtHalfAlpha)
{
    orv::LookAndFeel look;
    juce::TextButton button;
    button.setSize (60, 21);
    button.setEnabled (false);
    const auto image = drawButton (look, button, juce::Colour (0xff808080), false, false);
    EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (30, 10), juce::Colour (0x80808080)));
}

TEST (LookAndFeel, FontsOfButtonsAndAlertWindowsComeFromTheEmbeddedFaces)
{
    orv::LookAndFeel look;
    juce::TextButton button;
    // The second argument is the button's height. At 80 px the font still measures 14, so a tall
    // button does not scale its text up.
    const auto buttonFont = look.getTextButtonFont (button, 80);
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 14.0f);
    EXPECT_EQ (buttonFont.getTypefacePtr(), orv::LookAndFeel::getBookTypeface());

    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 21.0f);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr(), orv::LookAndFeel::getSemiBoldTypeface());
    // Message text, alert widgets and menu rows share one body font, so a change to that style
    // moves all three together and also alters the row heights derived from the menu font.
    for (const auto& font : { look.getAlertWindowMessageFont(), look.getAlertWindowFont(), look.getPopupMenuFont() })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
        EXPECT_EQ (font.getTypefacePtr(), orv::LookAndFeel::getBookTypeface());
    }

    juce::Slider slider;
    EXPECT_EQ (look.getSliderThumbRadius (slider), 8);
    EXPECT_EQ (look.getPopupMenuBorderSize(), 8);
    double progress = 0.5;
    // ProgressBar keeps a reference to the variable it displays, so progress has to be declared
    // before the bar and outlive it.
    juce::ProgressBar bar (progress);
    EXPECT_FALSE (look.isProgressBarOpaque (bar));
}

// Both editors get a red background colour, so the different results come from where the editor
// sits and not from its colours. The standalone one must leave no red pixel at all, even though
// red was set on it explicitly.
TEST (LookAndFeel, TextEditorsAreTransparentExceptInAlertWindows)
{
    orv::LookAndFeel look;
    juce::TextEditor onPanel;
    onPanel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    const auto panelImage = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 40, 20, onPanel); });
    EXPECT_EQ (popuptest::countNear (panelImage, juce::Colours::red, panelImage.getBounds(), 0), 0);

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "text");
    // The alert window owns the editor and hands out a plain pointer, valid for as long as alert
    // exists.
    auto* inAlert = alert.getTextEditor ("name");
    ASSERT_NE (inAlert, nullptr);
    inAlert->setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    inAlert->setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
    const auto alertImage = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 40, 20, *inAlert); });
    // In a 20 px high image the last row is y = 19. That row takes the outline colour and row 18
    // is still background, so the underline is exactly one pixel thick.
    EXPECT_EQ (alertImage.getPixelAt (20, 5).getARGB(), 0xffff0000u);
    EXPECT_EQ (alertImage.getPixelAt (20, 19).getARGB(), 0xff0000ffu); // the bottom line
    EXPECT_EQ (alertImage.getPixelAt (20, 18).getARGB(), 0xffff0000u);

    // No outline inside an alert window, nor on a disabled editor.
    const auto alertOutline = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 40, 20, *inAlert); });
    EXPECT_EQ (alertOutline.getPixelAt (20, 0).getAlpha(), 0);
    onPanel.setEnabled (false);
    const auto disabledOutline = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 40, 20, onPanel); });
    EXPECT_EQ (disabledOutline.getPixelAt (20, 0).getAlpha(), 0);
    onPanel.setEnabled (true);
    // The outline colour is looked up through the editor, so the editor needs this look attached
    // to find the table's separator colour instead of the default look's.
    onPanel.setLookAndFeel (&look);
    const auto idleOutline = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 40, 20, onPanel); });
    EXPECT_EQ (idleOutline.getPixelAt (20, 0).getARGB(), ThemePalette::separator.getARGB());
    onPanel.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, PopupSeparatorIsAFaintLineAtTheMiddleFiveInFromEachSide)
{
    orv::LookAndFeel look;
    // The first flag after the size marks the row as a separator; the remaining flags and the text
    // are left off, so the line is the one thing drawn over the black backdrop.
    const auto image = popuptest::drawItem (look, 100, 24, true, false, false, false, false, {});
    const auto expected = black.overlaidWith (textColour.withAlpha ((juce::uint8) 0x1a));
    // The line covers x = 5 to 94 of a 100 px row. The four neighbours tested next, one past each
    // end and one above and below, must stay pure black, which fixes both its length and its
    // one-pixel thickness.
    for (int x = 5; x < 95; ++x)
        ASSERT_TRUE (popuptest::sameColour (image.getPixelAt (x, 12), expected, 1)) << x;
    for (const auto& [x, y] : { std::pair { 4, 12 }, { 95, 12 }, { 50, 11 }, { 50, 13 } })
        EXPECT_EQ (image.getPixelAt (x, y), black) << x << "," << y;

    // Other row heights keep the line at the rounded middle; a 1 px row keeps it at the top.
    const std::pair<int, int> rows[] = { { 2, 0 }, { 3, 1 }, { 10, 4 }, { 11, 5 }, { 1, 0 } };
    // The expected rows follow (height - 1) / 2 with halves rounded to the even number: 2 gives
    // 0.5 and row 0, 10 gives 4.5 and row 4, while the 24 px row above gives 11.5 and row 12.
    // Plain integer division would put that last one at 11.
    for (const auto& [height, lineY] : rows)
    {
        const auto row = popuptest::drawItem (look, 40, height, true, false, false, false, false, {}, nullptr, {});
        // This image has a clear backdrop instead of black, so non-zero alpha alone identifies the
        // line, and each row of pixels is checked for having it or not.
        for (int y = 0; y < height; ++y)
            EXPECT_EQ (row.getPixelAt (20, y).getAlpha() > 0, y == lineY) << height << " " << y;
    }
}

namespace
{
/** The look with a big popup font, so that glyph stems cover whole pixels. */
struct BigFontLook : orv::LookAndFeel
{
    // At ordinary sizes thin stems are antialiased and no pixel may reach the full text colour. At
    // 60 px the straight strokes of "HIH" contain fully covered pixels, which allows exact
    // comparisons.
    juce::Font getPopupMenuFont() override { return getFont (body).withHeight (60.0f); }
};

// Finds the pure text colour, on the assumption that text is the lightest thing in the image.
// Brightness is judged by red alone, and ties keep the first pixel found. An image without any red
// returns the default transparent black.
juce::Colour brightestPixel (const juce::Image& image)
{
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > best.getRed())
                best = image.getPixelAt (x, y);
    return best;
}
} // namespace

TEST (LookAndFeel, PopupPanelIsRoundedWithAnOutlineAndAShadowOnlyAtItsLowerCorners)
{
    orv::LookAndFeel look;
    for (int pass = 0; pass < 2; ++pass) // the second draw reuses the cached shadow
    {
        const auto image = popuptest::draw (120, 80, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });
        EXPECT_EQ (image.getPixelAt (60, 40).getARGB(), ThemePalette::popupBackground.getARGB());
        EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (60, 0), ThemePalette::separator, 3));
        EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (0, 40), ThemePalette::separator, 3));
        // Corner 8 outside the corner-4 outline: the top corner is clear, the bottom one
        // holds the faint shadow (black, offset 10 down).
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // Alpha between 0 and 0x1a at the bottom corner means shadow and no panel: the opaque fill
        // or outline would give a far higher value.
        EXPECT_GT (image.getPixelAt (0, 79).getAlpha(), 0);
        EXPECT_LT (image.getPixelAt (0, 79).getAlpha(), 0x1a);
    }
}

TEST (LookAndFeel, HighlightedItemTextTurnsTowardsWhiteAndGetsAFaintFill)
{
    BigFontLook look;
    const auto hot = popuptest::drawItem (look, 300, 90, false, true, true, false, false, "HIH");
    // 146, 150, 158 become 255 - (255 - c) / 1.9: 197, 199, 203.
    const auto text = brightestPixel (hot);
    // The channels are truncated, not rounded: 146 gives 255 - 109 / 1.9 = 197.6 and becomes 197,
    // and 158 gives 203.9 and becomes 203.
    EXPECT_EQ (text.getRed(), 197);
    EXPECT_EQ (text.getGreen(), 199);
    EXPECT_EQ (text.getBlue(), 203);
    // The faint rounded fill covers (3, 3) to (w - 3, h - 3) and leaves the corner.
    const auto fill = juce::Colours::black.overlaidWith (textColour.withAlpha ((juce::uint8) 0x1a));
    // (290, 80) is to the right of the text but inside the fill, which ends at (297, 87) in this
    // 300 x 90 row, so it shows the fill without any glyph on it.
    EXPECT_EQ (hot.getPixelAt (290, 80).getARGB(), fill.getARGB());
    EXPECT_EQ (hot.getPixelAt (1, 1).getARGB(), 0xff000000u);

    // Plain and inactive rows: the text colour, no fill; ticked rows: the highlighted colour.
    const auto plain = popuptest::drawItem (look, 300, 90, false, true, false, false, false, "HIH");
    EXPECT_EQ (brightestPixel (plain).getARGB(), textColour.getARGB());
    EXPECT_EQ (plain.getPixelAt (290, 80).getARGB(), 0xff000000u);
    const auto ticked = popuptest::drawItem (look, 300, 90, false, true, false, true, false, "HIH");
    // A tolerance of 0 counts pixels of exactly the accent colour, so antialiased edges are
    // excluded and the 50 come from solid strokes.
    EXPECT_GT (popuptest::countNear (ticked, ThemePalette::accent, ticked.getBounds(), 0), 50);
    EXPECT_EQ (ticked.getPixelAt (290, 80).getARGB(), 0xff000000u);
    const auto tickedHot = popuptest::drawItem (look, 300, 90, false, true, true, true, false, "HIH");
    // The fill is derived from the row's current text colour: a ticked row that is also hovered
    // gets a faint accent tint where an unticked one gets a grey tint.
    EXPECT_EQ (tickedHot.getPixelAt (290, 80).getARGB(),
               juce::Colours::black.overlaidWith (ThemePalette::accent.withAlpha ((juce::uint8) 0x1a)).getARGB());
}

TEST (LookAndFeel, PopupItemTextStartsAfterTheInsetAndLeavesRoomForTheSubMenuArrow)
{
    orv::LookAndFeel look;
    const auto ink = popuptest::inkColumns (popuptest::drawItem (look, 200, 30, false, true, false, false, false, "Item"),
                                            juce::Colours::black, { 0, 0, 200, 30 });
    ASSERT_FALSE (ink.empty());
    // i = min(5, 200 / 10) = 5: the text box starts at 5 + 9 = 14.
    EXPECT_GE (ink.front(), 14);
    EXPECT_LE (ink.front(), 16);

    // The arrow sits at the right end of the text box (x' + width = 200 - 1 - 5 - 8 = 186).
    const auto arrow = popuptest::inkColumns (popuptest::drawItem (look, 200, 30, false, true, false, false, true, {}),
                                              juce::Colour (0xff000000), { 0, 0, 200, 30 });
    ASSERT_FALSE (arrow.empty());
    // The arrow's box is 0.6 of the font's ascent wide, truncated to whole pixels, and ends at the
    // right edge of the text box, so its left edge moves with the popup font.
    const int m = (int) (0.6f * look.getPopupMenuFont().getAscent());
    EXPECT_NEAR (arrow.front(), 186 - m, 1);
    EXPECT_LE (arrow.back(), 186);
}

// Width is the text width plus twice the row height, and height is the standard height if one is
// given. A standard of 30 thus adds 60, and 13 adds 26. Without one, the height comes from the
// font, 20, which adds 40.
TEST (LookAndFeel, IdealPopupItemSizesFollowTheStandardHeightAndTheBookFont)
{
    orv::LookAndFeel look;
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    struct Case
    {
        bool separator;
        int standard, width, height;
    };
    const int textWidth = (int) std::ceil (font.getStringWidthFloat ("Audio Settings"));
    // A row too low for the body font shrinks it: at 13 px the limit is 13 / 1.3 = 10, below 15,
    // so the text is measured at height 10. At 30 px the limit is about 23 and the font stays at
    // 15.
    const int smallWidth = (int) std::ceil (font.withHeight (13.0f / 1.3f).getStringWidthFloat ("Audio Settings"));
    const Case cases[] = {
        { true, 24, 40, 2 },  { true, 0, 40, 10 }, { true, -5, 40, 10 }, { false, 30, textWidth + 60, 30 },
        { false, 0, textWidth + 40, 20 }, // 15 x 1.3 = 19.5, rounded to 20
        { false, 13, smallWidth + 26, 13 },
    };
    // Separators take a tenth of the standard height, so 24 gives 2, and fall back to 10 when the
    // standard is zero or negative.
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Audio Settings", c.separator, c.standard, w, h);
        EXPECT_EQ (w, c.width) << c.separator << " " << c.standard;
        EXPECT_EQ (h, c.height) << c.separator << " " << c.standard;
    }
}

TEST (LookAndFeel, ComboArrowSitsTwelvePixelsFromTheRightAndSlidesLeftInNarrowBoxes)
{
    // (a - 8) / 2 truncates towards zero, as integer rectangles centre.
    const std::pair<int, int> table[] = { { 100, 80 }, { 20, 0 }, { 19, 0 }, { 17, -1 }, { 16, -2 },
                                          { 13, -3 },   { 12, -4 }, { 0, -4 } };
    // Here a is the width left after taking 12 off the right, not below 0. Width 17 leaves 5, and
    // (5 - 8) / 2 = -1.5 becomes -1; width 19 leaves 7, and -0.5 becomes 0. From 20 upwards the
    // square is simply x = width - 20.
    for (const auto& [width, x] : table)
        EXPECT_EQ (orv::LookAndFeel::comboArrowArea (width, 24), juce::Rectangle<int> (x, 8, 8, 8)) << width;
    EXPECT_EQ (orv::LookAndFeel::comboArrowArea (100, 7).getY(), 0);

    orv::LookAndFeel look;
    juce::ComboBox box;
    box.setBounds (0, 0, 100, 24);
    const auto image = popuptest::draw (100, 24, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box); });
    // Outline in the separator colour, no fill, the arrow inside its 8 x 8 square.
    EXPECT_EQ (image.getPixelAt (50, 0).withAlpha (1.0f).getARGB(), ThemePalette::separator.getARGB());
    EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0);
    // The search area starts at y = 2 and stops 2 px before the right edge, which keeps the box's
    // own outline from being counted as arrow.
    const auto arrow = popuptest::inkColumns (image, {}, { 60, 2, 38, 20 });
    ASSERT_FALSE (arrow.empty());
    EXPECT_GE (arrow.front(), 80);
    EXPECT_LE (arrow.back(), 87);
    EXPECT_GT (popuptest::countNear (image, ThemePalette::textSecondary, { 80, 8, 8, 8 }, 30), 4);
}

TEST (LookAndFeel, CallOutBoxesShowOnlyTheirContent)
{
    orv::LookAndFeel look;
    juce::Label content;
    content.setSize (40, 20);
    juce::CallOutBox box (content, { 0, 0, 10, 10 }, nullptr);
    EXPECT_EQ (look.getCallOutBoxBorderSize (box), 0);
    EXPECT_EQ (look.getCallOutBoxCornerSize (box), 0.0f);
    juce::Path outline;
    // The outline path covers the whole image, so a look that filled or stroked it would put ink
    // in its columns; the expected count of zero shows that the path is ignored.
    outline.addRectangle (0.0f, 0.0f, 40.0f, 20.0f);
    juce::Image cache;
    const auto image = popuptest::draw (40, 20, [&] (juce::Graphics& g) { look.drawCallOutBoxBackground (box, g, outline, cache); });
    EXPECT_EQ (popuptest::inkColumns (image, {}, image.getBounds()).size(), 0u);
}

TEST (LookAndFeel, ComboTextBoxIgnoresTheMouse)
{
    orv::LookAndFeel look;
    juce::ComboBox box;
    // The look returns a newly created label that belongs to the caller, so the unique_ptr takes
    // it over and deletes it.
    std::unique_ptr<juce::Label> label (look.createComboBoxTextBox (box));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->getText().isEmpty());
    // Both flags start as true, the opposite of the expected result, so a pass proves that the
    // label reported them. With clicks let through, a press on the text reaches the combo box
    // underneath and can open its menu.
    bool self = true, children = true;
    label->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

class LookAndFeelGui : public rumblix::test::GuiFixture
{
};

TEST_F (LookAndFeelGui, MenusFadeInAndDrawAShadowedRoundedPanel)
{
    orv::LookAndFeel look;
    juce::Component host;
    host.setSize (400, 300);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addItem (1, "Audio/MIDI Settings...");
    menu.addItem (2, "Save current state...", true, true);
    menu.addSeparator();
    menu.addItem (3, "Reset to default state", false);
    juce::PopupMenu sub;
    sub.addItem (10, "Inner");
    menu.addSubMenu ("More", sub);

    juce::Component::SafePointer<juce::Component> window = popuptest::showInside (host, menu);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    // This has to be checked right after showing the menu, before later steps give the fade time
    // to finish.
    EXPECT_LT (window->getAlpha(), 1.0f); // fading in

    // Rows walked with the menu's iterator have the look's ideal heights.
    const auto rows = popuptest::rows (*window);
    // The iterator walks the top level and does not enter the submenu, so it yields five entries,
    // the separator and "More" included, to be matched one to one with the window's rows.
    juce::PopupMenu::MenuItemIterator it (menu);
    size_t index = 0;
    while (it.next())
    {
        ASSERT_LT (index, rows.size());
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, 0, w, h);
        EXPECT_EQ (rows[index]->getHeight(), h) << it.getItem().text;
        ++index;
    }
    EXPECT_EQ (index, rows.size());

    // A SafePointer becomes null when its component is deleted, so the window is checked again
    // before the snapshot dereferences it.
    ASSERT_NE (window, nullptr);
    const auto image = snapshot (*window, "LookAndFeel_menu");
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 20, image.getHeight() - 5).getARGB(), ThemePalette::popupBackground.getARGB());
    EXPECT_GT (countPixelsUnlike (image, ThemePalette::popupBackground), 100); // text is there
    popuptest::closeMenus();
}

TEST_F (LookAndFeelGui, SnapshotsOfButtonsComboBoxesAndTextEditors)
{
    orv::LookAndFeel look;
    popuptest::DarkPanel panel;
    panel.setLookAndFeel (&look);
    panel.setSize (420, 120);
    juce::TextButton normal ("Save"), disabled ("Disabled");
    juce::ComboBox combo, narrow;
    juce::TextEditor editor;
    disabled.setEnabled (false);
    combo.addItem ("Sine", 1);
    combo.setSelectedId (1);
    narrow.addItem ("A", 1);
    editor.setText ("Text field");
    orv::LookAndFeel::styleTextEditor (editor);
    // The element type is spelled out because the five pointers have different types, from which a
    // plain braced list could not deduce a common one.
    for (auto* c : std::initializer_list<juce::Component*> { &normal, &disabled, &combo, &narrow, &editor })
        panel.addAndMakeVisible (c);
    normal.setBounds (10, 10, 100, 28);
    disabled.setBounds (120, 10, 100, 28);
    combo.setBounds (10, 50, 140, 28);
    narrow.setBounds (160, 50, 16, 28);
    editor.setBounds (10, 86, 200, 28);

    const auto image = snapshot (panel, "LookAndFeel_widgets");
    // The button lacks keyboard focus, so its accent fill shows a tenth less saturation, as in the
    // drawing test above. The sampled pixel is the button's centre, (50, 14) in its own
    // coordinates.
    EXPECT_EQ (image.getPixelAt (60, 24).withAlpha (1.0f).getARGB(),
               ThemePalette::accent.withMultipliedSaturation (0.9f).getARGB());
    EXPECT_GT (countPixelsUnlike (image.getClippedImage ({ 10, 10, 100, 28 }), ThemePalette::accent), 20); // "Save"
    panel.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelGui, RowsInEveryStateSnapshot)
{
    orv::LookAndFeel look;
    popuptest::RowGallery gallery (look, 30, 3);
    gallery.useWhiteIcon = false;
    const auto image = snapshot (gallery, "LookAndFeel_rows");
    // The tolerance of 30 per count admits lightly antialiased glyph pixels, since text at normal
    // size has few pixels of the exact colour.
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 50);
    EXPECT_GT (countPixelsNear (image, look.findColour (juce::PopupMenu::highlightedTextColourId), 30), 20);
}

TEST_F (LookAndFeelGui, MenuWindowFadesInFromTransparentOver200Milliseconds)
{
    orv::LookAndFeel look;
    // Returns how long the window took to become opaque. The accepted range is 100 to 1199 ms, so
    // an instant appearance or a stuck fade fails while a slow machine still passes.
    const int elapsed = popuptest::fadeInMilliseconds (look);
    // The animator's ticks are coarse and may start late: only the order of magnitude.
    EXPECT_GE (elapsed, 200 / 2);
    EXPECT_LT (elapsed, 200 + 1000);
    EXPECT_EQ (popuptest::fadeInMilliseconds (look, true), 0); // already showing: left alone
}
