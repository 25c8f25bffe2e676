/*
 * Checks how a button looks and moves by setting its public fields directly, painting it into an
 * image over a known colour and comparing pixels or bounds. Two ramps, hover and toggle, run from
 * 0 to 1 and drive fills, text colours and icon opacity. Painting tests write the ramp values by
 * hand to reach a state without waiting; the later tests send mouse events and advance time with
 * tick instead. Those that use the mouse first add the button to the editor.
 */
#include "ui/foundation/RoundedButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/AllocationCounter.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The strongest channel is blue in M, red in B and green in A, so a wrong pick or mix shows up
// clearly in a pixel.
const juce::Colour mainM { 0xff40a0ff };
const juce::Colour backgroundB { 0xff804020 };
const juce::Colour alternateA { 0xff20c040 };
const juce::Colour backdrop { 0xff000000 };

std::unique_ptr<juce::Drawable> svg (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

std::unique_ptr<juce::Drawable> closeIcon()
{
    return svg (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize);
}

/** The component painted with its children over an opaque backdrop. */
juce::Image paintOver (juce::Component& c, juce::Colour under = backdrop)
{
    // The image has no alpha channel, so translucent fills end up mixed with the colour underneath
    // and can be compared as plain colours. Child components have to be painted too, because the
    // icons are children of the button.
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (under);
    c.paintEntireComponent (g, false);
    return image;
}

/** Bounds of the pixels that differ clearly from the colour under them. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> within, juce::Colour under = backdrop)
{
    // The three channel differences are added up. Over black, (8, 8, 8) sums to 24 and is still
    // background, while (9, 8, 8) counts as ink, which keeps faint anti-aliasing out of the
    // bounds.
    const auto differs = [under] (juce::Colour p)
    {
        return std::abs (p.getRed() - under.getRed()) + std::abs (p.getGreen() - under.getGreen())
                   + std::abs (p.getBlue() - under.getBlue())
               > 24;
    };
    // Stays empty when nothing differs. Hits at (3, 5) and (7, 6) give (3, 5, 5, 2). The search
    // area should lie inside the image, since JUCE returns transparent black for pixels outside it
    // and that would count as ink over a lighter colour.
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (differs (image.getPixelAt (x, y)))
            {
                bounds = any ? bounds.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return bounds;
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

class RoundedButtonTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // The button has no parent yet, which is enough for painting and layout. Tests that need the
    // mouse add it to the editor themselves.
    std::unique_ptr<orv::RoundedButton> make (const juce::String& text, int style, int w = 100, int h = 30)
    {
        auto button = std::make_unique<orv::RoundedButton> (ed(), text);
        button->style = style;
        button->mainColour = mainM;
        button->backgroundColour = backgroundB;
        button->alternateColour = alternateA;
        button->setSize (w, h);
        return button;
    }
};
} // namespace

TEST_F (RoundedButtonTest, FillsByStyleHoverToggleAndEnablement)
{
    const auto outline = ThemePalette::outline;
    struct Case
    {
        const char* what;
        int style;
        bool enabled, clickingToggles;
        float hover, toggle;
        juce::Colour fill; // painted over black
    };
    // The toggle state is never switched on here, so the "toggled" rows show that fills follow the
    // toggle ramp and not the state. Tints scale with the ramp: at full strength M has alpha 0.2,
    // the same as 0x33 (51 of 255), and half a hover gives 0.1. On black the full tint of M is
    // about (13, 32, 51).
    const Case cases[] = {
        { "0 at rest", 0, true, false, 0.0f, 0.0f, mainM },
        { "0 hovered", 0, true, false, 1.0f, 0.0f, backdrop.overlaidWith (mainM.withAlpha ((juce::uint8) 0x33)) },
        { "0 disabled", 0, false, false, 1.0f, 0.0f, outline },
        { "1 at rest: outline only", 1, true, false, 0.0f, 0.0f, backdrop },
        { "1 hovered fully", 1, true, false, 1.0f, 0.0f, mainM },
        { "1 disabled keeps its fill", 1, false, false, 1.0f, 0.0f, mainM },
        { "2 toggled on", 2, true, true, 0.0f, 1.0f, backdrop.overlaidWith (mainM.withAlpha (0.2f)) },
        { "2 half hovered, not toggling", 2, true, false, 0.5f, 1.0f, backdrop.overlaidWith (mainM.withAlpha (0.1f)) },
        { "3 hovered, off", 3, true, true, 1.0f, 0.0f, backdrop.overlaidWith (backgroundB.withAlpha (0.2f)) },
        { "3 hovered, on", 3, true, true, 1.0f, 1.0f, backdrop.overlaidWith (mainM.withAlpha (0.2f)) },
        { "4 never fills", 4, true, true, 1.0f, 1.0f, backdrop },
        { "4 disabled never fills", 4, false, false, 1.0f, 1.0f, backdrop },
        { "5 disabled", 5, false, true, 0.0f, 0.0f, outline },
        { "6 off at rest", 6, true, true, 0.0f, 0.0f, backdrop },
        { "6 on", 6, true, true, 0.0f, 1.0f, mainM },
        { "other styles: accent", 9, true, false, 0.0f, 0.0f, ThemePalette::accent },
    };
    for (const auto& c : cases)
    {
        auto button = make ("", c.style);
        button->setEnabled (c.enabled);
        button->setClickingTogglesState (c.clickingToggles);
        // The ramps are written after the setters, so that nothing those calls trigger can move
        // them before the paint.
        button->hoverRamp.value = c.hover;
        button->toggleRamp.value = c.toggle;
        // The centre of a 100 x 30 button without text or icon shows nothing but the fill.
        expectNear (paintOver (*button).getPixelAt (50, 15), c.fill, 1, c.what);
    }
}

TEST_F (RoundedButtonTest, OutlinesOfStylesOneAndTwo)
{
    // Style 1: an outline in M, or in the palette's outline colour when disabled.
    auto outlined = make ("", 1);
    // The wide tolerance leaves room for an edge pixel that the outline covers just in part.
    expectNear (paintOver (*outlined).getPixelAt (50, 0), mainM, 60, "style 1 top edge");
    outlined->setEnabled (false);
    expectNear (paintOver (*outlined).getPixelAt (50, 0), ThemePalette::outline, 40, "style 1 disabled");

    // Style 2 outlines only a toggling, enabled button, in (B to M by t) at the hover value.
    auto iconButton = make ("", 2);
    iconButton->hoverRamp.value = 1.0f;
    iconButton->toggleRamp.value = 1.0f;
    const auto plain = paintOver (*iconButton).getPixelAt (50, 0);
    // Both ramps stay at 1, so the clicking-toggles flag is the one difference between the two
    // paints.
    iconButton->setClickingTogglesState (true);
    const auto toggling = paintOver (*iconButton).getPixelAt (50, 0);
    // Blue is compared because it is 0xff in M but 0x20 in B. At a toggle value of 1 the outline
    // is pure M, which must stand well clear of the faint tint below it.
    EXPECT_GT (toggling.getBlue(), plain.getBlue() + 60);
    iconButton->setEnabled (false);
    // The flat disabled fill already has the palette's outline colour. A stroke in B or M on top
    // would push the pixel out of the narrow tolerance.
    expectNear (paintOver (*iconButton).getPixelAt (50, 0), ThemePalette::outline, 2, "style 2 disabled: no outline");
}

TEST_F (RoundedButtonTest, TextColourByStyle)
{
    // With M and B equal, a blend between them cannot change the colour. What remains is the hover
    // effect of style 4, which lifts 0x80 to 0xbc.
    const juce::Colour grey { 0xff808080 };
    struct Case
    {
        const char* what;
        int style;
        // The field on is the button's real toggle state, while toggle below is the ramp's value.
        // The rows keep the two in step, except for the last one.
        bool enabled, clickingToggles, on, useValueState;
        float hover, toggle;
        juce::Colour m, b;
        juce::uint32 text;
    };
    // Styles 3 and 5 choose M when on, and A when off and hovered; style 5 falls back to B at
    // rest. Style 0 swaps roles on hover: its fill fades to a tint, so the text changes from dark
    // to M to stay readable.
    const Case cases[] = {
        { "0 at rest", 0, true, false, false, false, 0.0f, 0.0f, mainM, backgroundB, 0xff2d2f34 },
        { "0 hovered", 0, true, false, false, false, 1.0f, 0.0f, mainM, backgroundB, mainM.getARGB() },
        { "0 disabled", 0, false, false, false, false, 1.0f, 0.0f, mainM, backgroundB, 0xff92969e },
        { "1 hovered fully", 1, true, false, false, false, 1.0f, 0.0f, mainM, backgroundB, 0xfff1f1f1 },
        { "1 at rest", 1, true, false, false, false, 0.0f, 0.0f, mainM, backgroundB, 0xff92969e },
        { "2 toggled, clicking toggles", 2, true, true, true, false, 0.0f, 1.0f, mainM, backgroundB, mainM.getARGB() },
        { "2 hovered, plain", 2, true, false, false, false, 1.0f, 0.0f, mainM, backgroundB, mainM.getARGB() },
        { "3 value state, on", 3, true, true, true, true, 0.0f, 1.0f, mainM, backgroundB, mainM.getARGB() },
        { "3 value state, off, hovered", 3, true, true, false, true, 1.0f, 0.0f, mainM, backgroundB,
          alternateA.getARGB() },
        { "4 hovered, grey on grey", 4, true, false, false, false, 1.0f, 0.0f, grey, grey, 0xffbcbcbc },
        { "4 at rest", 4, true, false, false, false, 0.0f, 0.0f, grey, grey, 0xff808080 },
        { "5 on", 5, true, true, true, false, 0.0f, 1.0f, mainM, backgroundB, mainM.getARGB() },
        { "5 off, hovered", 5, true, true, false, false, 1.0f, 0.0f, mainM, backgroundB, alternateA.getARGB() },
        { "5 off, at rest", 5, true, true, false, false, 0.0f, 0.0f, mainM, backgroundB, backgroundB.getARGB() },
        { "6 on", 6, true, true, true, false, 0.0f, 1.0f, mainM, backgroundB, 0xff2d2f34 },
        { "6 off", 6, true, true, false, false, 0.0f, 0.0f, mainM, backgroundB, mainM.getARGB() },
        { "other styles", 8, true, false, false, false, 1.0f, 1.0f, mainM, backgroundB, 0xff2d2f34 },
    };
    for (const auto& c : cases)
    {
        auto button = make ("Save", c.style);
        button->mainColour = c.m;
        button->backgroundColour = c.b;
        button->setEnabled (c.enabled);
        button->setClickingTogglesState (c.clickingToggles);
        // Without a notification the ramp is not started, so the value written below is the one in
        // force.
        button->setToggleState (c.on, juce::dontSendNotification);
        button->useValueState = c.useValueState;
        button->hoverRamp.value = c.hover;
        button->toggleRamp.value = c.toggle;
        // No painting is involved, so the colour can be compared exactly.
        EXPECT_EQ (button->getTextColour().getARGB(), c.text) << c.what;
    }
}

TEST_F (RoundedButtonTest, TextIsDrawnInTheTextColourWithTheSemiBoldFont)
{
    auto button = make ("Save Preset", 0, 140, 30);
    button->hoverRamp.value = 0.0f;
    const auto image = paintOver (*button);
    // Solid text pixels: their number moves by a few with the glyph cache's state
    // (anti-aliased edges), so the bound only asks for clearly drawn text.
    EXPECT_GT (countPixelsNear (image, ThemePalette::innerPanelBackground, 6), 20);

    // The text is centred in the content area and as wide as the font says.
    const auto ink = inkBounds (image, { 16, 6, 108, 18 }, mainM);
    const auto width = orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold).getStringWidthFloat ("Save Preset");
    // The ink was searched inside the content area, which is the button less 16 at each side and 6
    // at top and bottom: 140 - 32 = 108 by 30 - 12 = 18. The fill M is passed as the background,
    // so that the text alone counts. Ink and font width differ slightly through the space around
    // the outer glyphs.
    EXPECT_NEAR (ink.getWidth(), width, 3.0f);
    EXPECT_NEAR (ink.getCentreX(), 70, 2);
}

TEST_F (RoundedButtonTest, APillHasCornersOfHalfItsHeightWhateverTheCornerRadius)
{
    juce::Image reference (juce::Image::RGB, 100, 30, true);
    {
        juce::Graphics g (reference);
        g.fillAll (backdrop);
        g.setColour (mainM);
        // The radius is half the height, 30 / 2 = 15.
        g.fillRoundedRectangle (0.0f, 0.0f, 100.0f, 30.0f, 15.0f);
    }

    // The radii lie on both sides of 15, so neither a smaller nor a larger setting may leak into
    // the pill's shape.
    for (float radius : { 0.0f, 4.0f, 10.0f, 40.0f })
    {
        auto button = make ("", 0);
        button->pill = true;
        button->cornerRadius = radius;
        EXPECT_FLOAT_EQ (button->getCornerSize(), 15.0f);
        const auto image = paintOver (*button);
        // Pixel (2, 2) has its centre 17.7 from the arc's centre at (15, 15), so it stays black,
        // whereas a radius of 0 or 4 would fill it. (97, 27) mirrors it in the opposite corner.
        // (4, 8) is 12.3 away and filled, and (15, 0) is where the arc meets the straight top
        // edge.
        for (auto [x, y] : { std::pair { 2, 2 }, { 4, 8 }, { 97, 27 }, { 50, 15 }, { 15, 0 } })
            EXPECT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << radius << " at " << x << "," << y;
    }

    auto rounded = make ("", 0);
    rounded->cornerRadius = 4.0f;
    // Without the pill flag the set radius is used as it is.
    EXPECT_FLOAT_EQ (rounded->getCornerSize(), 4.0f);
    EXPECT_EQ (paintOver (*rounded).getPixelAt (4, 8), mainM);
}

TEST_F (RoundedButtonTest, TextAreaMakesRoomForTheIcons)
{
    struct Case
    {
        const char* what;
        int placement;
        bool leading, trailing;
        int w, h;
        juce::Rectangle<float> area;
        juce::Justification justification;
    };
    const auto centred = juce::Justification::centred;
    // The content area of a 100 x 30 button is (16, 6, 68, 18). A leading icon takes 21 from the
    // left, giving x 37 and width 47; the arrow takes 14 from the right, 47 - 14 = 33. With the
    // icon above, the cuts are vertical: 48 - 21 = 27, then 10 more for the arrow. Cuts stop at
    // zero: a width of 40 leaves 8 of content, so the text starts at 16 + 8 = 24 with no width.
    const Case cases[] = {
        { "leading icon, text right-aligned 21 px in", 0, true, false, 100, 30, { 37, 6, 47, 18 },
          juce::Justification::centredRight },
        { "leading and trailing", 0, true, true, 100, 30, { 37, 6, 33, 18 }, centred },
        { "trailing only", 0, false, true, 100, 30, { 16, 6, 54, 18 }, centred },
        { "no icons", 0, false, false, 100, 30, { 16, 6, 68, 18 }, centred },
        { "icon above", 1, true, false, 60, 60, { 16, 27, 28, 27 }, centred },
        { "icon above, trailing", 1, true, true, 60, 60, { 16, 27, 28, 17 }, centred },
        { "icons fill the content", 2, true, true, 100, 30, { 16, 6, 68, 18 }, centred },
        { "too narrow for the icon", 0, true, true, 40, 30, { 24, 6, 0, 18 }, juce::Justification::centred },
        { "narrower than its insets", 0, true, false, 20, 10, { 16, 6, 0, 0 }, juce::Justification::centredRight },
    };
    // One source serves every case, because each button installs its own copy.
    auto icon = closeIcon();
    for (const auto& c : cases)
    {
        auto button = make ("Text", 0, c.w, c.h);
        button->iconPlacement = c.placement;
        if (c.leading)
            button->setIcon (icon.get(), 0);
        button->setShowDropdownArrow (c.trailing);
        // Starts with no flags set, so the expected justification has to come from the call.
        auto justification = juce::Justification (0);
        EXPECT_EQ (button->getTextArea (justification), c.area) << c.what;
        EXPECT_EQ (justification, c.justification) << c.what;
    }
}

TEST_F (RoundedButtonTest, LeadingIconAndRightAlignedTextArePainted)
{
    auto button = make ("Load", 0, 120, 30);
    auto icon = closeIcon();
    button->setIcon (icon.get(), 0);
    // Painting over M hides the fill and its rounded corners, since the button is filled with M
    // too. What differs is text or icon.
    const auto image = paintOver (*button, mainM);

    // The search starts at x 37, where the text area begins, and covers the remaining 83 pixels to
    // the button's edge.
    const auto textInk = inkBounds (image, { 37, 0, 83, 30 }, mainM);
    EXPECT_NEAR (textInk.getRight(), 120 - 16, 2) << "right-aligned at the content's right edge";
    EXPECT_GT (textInk.getX(), 37);
    const auto iconInk = inkBounds (image, { 0, 0, 36, 30 }, mainM);
    EXPECT_NEAR (iconInk.getX(), 16, 1);
    EXPECT_NEAR (iconInk.getWidth(), 16, 1);
}

TEST_F (RoundedButtonTest, IconsAreFittedIntoTheirBoxes)
{
    struct Case
    {
        const char* what;
        int placement;
        const char* text;
        bool trailing;
        int inset;
        juce::Rectangle<int> bounds;
    };
    // Beside text or an arrow the icon gets a 16 pixel box, centred in the content height: 6 + (18
    // - 16) / 2 = 7. An inset of 4 trims every side, so 16 becomes 8 at (20, 11). Alone or with
    // placement 2 it fits the whole 68 x 18 content as an 18 pixel square at x 16 + (68 - 18) / 2
    // = 41. Above the text the box is 16 high and the icon sits at x 42.
    const Case cases[] = {
        { "left of the text", 0, "Go", false, 0, { 16, 7, 16, 16 } },
        { "left of the text, inset 4", 0, "Go", false, 4, { 20, 11, 8, 8 } },
        { "left of a trailing icon", 0, "", true, 0, { 16, 7, 16, 16 } },
        { "alone: the whole content", 0, "", false, 0, { 41, 6, 18, 18 } },
        { "above the text", 1, "Go", false, 0, { 42, 6, 16, 16 } },
        { "filling the content", 2, "Go", false, 0, { 41, 6, 18, 18 } },
    };
    auto icon = closeIcon();
    for (const auto& c : cases)
    {
        auto button = make (c.text, 0);
        button->iconPlacement = c.placement;
        button->setShowDropdownArrow (c.trailing);
        // Set last, when text, placement and arrow are known, because these decide which box the
        // icon gets.
        button->setIcon (icon.get(), c.inset);
        // Nothing has been painted yet, so the layout must be up to date without a paint.
        const auto bounds = button->icon->get()->getBoundsInParent();
        EXPECT_NEAR (bounds.getX(), c.bounds.getX(), 1) << c.what;
        EXPECT_NEAR (bounds.getY(), c.bounds.getY(), 1) << c.what;
        EXPECT_NEAR (bounds.getWidth(), c.bounds.getWidth(), 1) << c.what;
        EXPECT_NEAR (bounds.getHeight(), c.bounds.getHeight(), 1) << c.what;
    }
}

TEST_F (RoundedButtonTest, TheDropdownArrowSitsInAnEightPixelColumnTwoPixelsFromTheRight)
{
    auto button = make ("Preset", 0, 100, 30);
    button->setShowDropdownArrow (true);
    // The repeated call must not add a second arrow; the child count below checks this.
    button->setShowDropdownArrow (true);
    ASSERT_TRUE (button->isShowingDropdownArrow());
    ASSERT_NE (button->trailingIcon, nullptr);
    EXPECT_EQ (button->getNumChildComponents(), 1);
    EXPECT_EQ (button->trailingIcon->getColour(), mainM) << "recoloured to the main colour";
    // Both flags start as true, so the getter has to clear them for the check to pass.
    bool clicks = true, childClicks = true;
    button->trailingIcon->get()->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // Content (16, 6, 68, 18): the column is x 74..82; the 10 x 6 chevron becomes 8 x 4.8.
    const auto bounds = button->trailingIcon->get()->getBoundsInParent();
    // The column ends 2 before the content's right edge: 84 - 2 - 8 = 74. Together with a gap of 4
    // to the text, that makes up the 14 pixels the arrow takes from the text area.
    EXPECT_NEAR (bounds.getX(), 74, 1);
    EXPECT_NEAR (bounds.getWidth(), 8, 1);
    EXPECT_NEAR (bounds.getCentreY(), 15, 1);

    button->setShowDropdownArrow (false);
    // Switching the arrow off destroys it and takes it out of the child list, not just out of
    // sight.
    EXPECT_EQ (button->trailingIcon, nullptr);
    EXPECT_FALSE (button->hasTrailingIcon);
    EXPECT_EQ (button->getNumChildComponents(), 0);
}

TEST_F (RoundedButtonTest, InstalledIconsAreRecolouredCopiesThatIgnoreTheMouse)
{
    auto source = closeIcon();
    auto button = make ("", 0);
    button->setIcon (source.get(), 3);
    ASSERT_TRUE (button->hasIcon);
    EXPECT_EQ (button->iconInset, 3);
    EXPECT_EQ (button->icon->getColour(), mainM);
    // The button must own a copy, because it recolours its icon on painting. Recolouring a shared
    // source would change the icon in every other button that uses it.
    EXPECT_NE (button->icon->get(), source.get());
    bool clicks = true, childClicks = true;
    button->icon->get()->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_TRUE (button->icon->get()->isVisible());
    EXPECT_EQ (button->icon->get()->getParentComponent(), button.get());

    // The source stays black: painting it shows black pixels.
    juce::Image image (juce::Image::ARGB, 12, 12, true);
    {
        juce::Graphics g (image);
        source->drawWithin (g, { 0.0f, 0.0f, 12.0f, 12.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (6, 6), juce::Colours::black);

    // Painting recolours the icon to the text colour.
    paintOver (*button);
    // The colour was M when the icon was installed; painting at rest changes it to the dark text
    // colour of style 0.
    EXPECT_EQ (button->icon->getColour(), button->getTextColour());

    // Replacing keeps one child; null removes it.
    button->setIcon (source.get(), 0);
    EXPECT_EQ (button->getNumChildComponents(), 1);
    button->setIcon (nullptr, 0);
    EXPECT_FALSE (button->hasIcon);
    EXPECT_EQ (button->icon, nullptr);
    EXPECT_EQ (button->getNumChildComponents(), 0);
}

TEST_F (RoundedButtonTest, ToggledAndHoverIconsCrossFadeWithTheLeadingIcon)
{
    auto first = closeIcon();
    auto second = svg (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    struct Case
    {
        bool hoverIcon, invert;
        float hover, toggle;
        float leading, toggled, hovered;
    };
    // The leading icon's opacity is the toggle value and the toggled icon's is the rest: at 0.25
    // they get 0.25 and 0.75. So a toggle value of 1 shows the leading icon, and invertToggle
    // swaps the two. With a hover icon, the leading one gets 1 minus the hover value instead, here
    // 0.75, while the toggled icon still follows the toggle value.
    const Case cases[] = {
        { false, false, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },   { false, false, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f },
        { false, false, 0.0f, 0.25f, 0.25f, 0.75f, 0.0f }, { false, true, 0.0f, 0.25f, 0.75f, 0.25f, 0.0f },
        { true, false, 0.25f, 1.0f, 0.75f, 0.0f, 0.25f },  // the hover cross-fade wins for the leading icon
    };
    for (const auto& c : cases)
    {
        auto button = make ("", 2);
        button->setIcons (first.get(), 0, second.get(), 0);
        if (c.hoverIcon)
            button->setHoverIcon (second.get(), 0);
        button->invertToggle = c.invert;
        button->hoverRamp.value = c.hover;
        button->toggleRamp.value = c.toggle;
        // Writing the ramp fields triggers nothing by itself, so a paint comes before the
        // opacities are read.
        paintOver (*button);
        EXPECT_NEAR (button->icon->get()->getAlpha(), c.leading, 0.01f);
        EXPECT_NEAR (button->toggledIcon->get()->getAlpha(), c.toggled, 0.01f);
        // Without setHoverIcon there is no hover icon to read from.
        if (c.hoverIcon)
        {
            EXPECT_NEAR (button->hoverIcon->get()->getAlpha(), c.hovered, 0.01f);
        }
    }

    auto button = make ("", 2);
    button->setIcons (first.get(), 2, second.get(), 4);
    EXPECT_EQ (button->getNumChildComponents(), 2);
    EXPECT_EQ (button->toggledIconInset, 4);
    // A missing second icon clears the whole pair, including the valid first one.
    button->setIcons (first.get(), 2, nullptr, 0);
    EXPECT_FALSE (button->hasIcon);
    EXPECT_FALSE (button->hasToggledIcon);
    EXPECT_EQ (button->getNumChildComponents(), 0);
}

TEST_F (RoundedButtonTest, HoverRampsOverSixteenHundredthsOfASecondAndThenStops)
{
    auto& ed = this->ed();
    auto button = make ("Hover", 0);
    // The button needs a place in the editor before it can receive the simulated pointer.
    ed.addAndMakeVisible (*button);

    hover (*button);
    EXPECT_TRUE (button->hoverRamp.forward);
    EXPECT_TRUE (button->isTimerRunning());
    EXPECT_TRUE (button->isOver());
    tick (0.08);
    // Half of the 0.16 s has passed, 0.08 / 0.16 = 0.5. The next tick brings the total to 0.18 s,
    // which would be 1.125, so the value has to be clamped at 1 and the timer stopped.
    EXPECT_NEAR (button->hoverRamp.value, 0.5f, 0.01f);
    tick (0.1);
    EXPECT_FLOAT_EQ (button->hoverRamp.value, 1.0f);
    EXPECT_FALSE (button->isTimerRunning());

    exit (*button);
    EXPECT_FALSE (button->hoverRamp.forward);
    // Leaving turns the direction round but does not touch the value, so the fade back starts
    // where the button was. After 0.04 s a quarter is gone: 1 - 0.04 / 0.16 = 0.75.
    EXPECT_FLOAT_EQ (button->hoverRamp.value, 1.0f);
    tick (0.04);
    EXPECT_NEAR (button->hoverRamp.value, 0.75f, 0.01f);
    tick (0.2);
    EXPECT_FLOAT_EQ (button->hoverRamp.value, 0.0f);
    EXPECT_FALSE (button->isTimerRunning());
}

TEST_F (RoundedButtonTest, WithoutAnimationHoverJumpsAndNoTimerRuns)
{
    auto button = make ("Hover", 0);
    // Has to be switched off before the pointer arrives, as that is when a ramp would start.
    button->animated = false;
    ed().addAndMakeVisible (*button);

    hover (*button);
    EXPECT_FLOAT_EQ (button->hoverRamp.value, 1.0f);
    EXPECT_FALSE (button->isTimerRunning());
    exit (*button);
    EXPECT_FLOAT_EQ (button->hoverRamp.value, 0.0f);
    EXPECT_FALSE (button->isTimerRunning());
}

TEST_F (RoundedButtonTest, ClickingAToggleButtonRampsTheToggleValue)
{
    auto button = make ("Toggle", 6);
    button->setClickingTogglesState (true);
    ed().addAndMakeVisible (*button);

    click (*button);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (button->toggleRamp.forward);
    // 0.2 s is longer than the full ramp of 0.16 s, so one tick is enough to reach the end.
    tick (0.2);
    EXPECT_FLOAT_EQ (button->toggleRamp.value, 1.0f);

    click (*button);
    EXPECT_FALSE (button->toggleRamp.forward);
    tick (0.2);
    EXPECT_FLOAT_EQ (button->toggleRamp.value, 0.0f);

    // A toggle set without notification is picked up at the next state change.
    button->setToggleState (true, juce::dontSendNotification);
    tick (0.2);
    EXPECT_FLOAT_EQ (button->toggleRamp.value, 0.0f);
    // The click left the pointer over the button. It has to leave first, so that coming back is a
    // real state change, and that change makes the button notice its toggle state and start the
    // ramp.
    exit (*button);
    hover (*button);
    ASSERT_TRUE (button->isOver());
    tick (0.2);
    EXPECT_FLOAT_EQ (button->toggleRamp.value, 1.0f);
}

TEST_F (RoundedButtonTest, TwoHundredAnimationTicksAllocateNothing)
{
    auto button = make ("Tick", 3);
    button->setClickingTogglesState (true);
    juce::Component parent;
    parent.setSize (200, 100);
    parent.addAndMakeVisible (*button);

    button->hoverRamp.restart (true);
    // The synchronous notification starts the toggle ramp before the call returns. Unlike the
    // silent variant, it does not wait for a later state change.
    button->setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (button->toggleRamp.forward);

    // With a stopped timer the ticks would do no work, and a count of zero would mean nothing.
    ASSERT_TRUE (button->isTimerRunning());

    // Through the timer's own callback, as the message loop would run it.
    AllocationCounter::ScopedArm arm;
    for (int i = 0; i < 200; ++i)
        tick (0.0005); // 0.1 s in all: both ramps still move at the end
    // The count is read before the other checks, so that nothing they allocate is included.
    EXPECT_EQ (arm.count(), 0u);
    // 200 ticks of 0.0005 s make 0.1 s, and 0.1 / 0.16 = 0.625. Both ramps having moved shows that
    // the callback did its work during the count.
    EXPECT_NEAR (button->hoverRamp.value, 0.625f, 0.01f);
    EXPECT_NEAR (button->toggleRamp.value, 0.625f, 0.01f);
    EXPECT_TRUE (button->isTimerRunning());
}

TEST_F (RoundedButtonTest, SnapshotsOfEveryStyleInEveryState)
{
    // Rows: styles 0 to 7, then icon rows; columns: rest, hover, pressed, toggled, disabled.
    struct Panel : juce::Component
    {
        // The flat background gives the pixel counts below a known colour to compare with.
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::panelBackground); }
    } panel;
    constexpr int cellW = 130, cellH = 40, rows = 11;
    panel.setSize (5 * cellW, rows * cellH);

    auto close = closeIcon();
    auto arrow = svg (BinaryData::ButtonArrowTopRight_svg, BinaryData::ButtonArrowTopRight_svgSize);
    auto down = svg (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);

    // The panel does not own its children, so the buttons are kept here until the snapshots are
    // taken. Being declared after the panel, they are destroyed before it.
    std::vector<std::unique_ptr<orv::RoundedButton>> buttons;
    for (int row = 0; row < rows; ++row)
    {
        for (int state = 0; state < 5; ++state)
        {
            // The first eight rows use their own number as style. Row 8 repeats style 0 with an
            // icon and arrow, row 9 is style 2 with icons instead of text, and row 10 is style 5
            // as a pill.
            const int style = row < 8 ? row : (row == 8 ? 0 : (row == 9 ? 2 : 5));
            auto button = make (row == 9 ? "" : "Style " + juce::String (style), style, cellW - 10, 30);
            button->mainColour = style <= 1 || style == 6 ? ThemePalette::accent : ThemePalette::textPrimary;
            button->backgroundColour = ThemePalette::textSecondary;
            button->alternateColour = ThemePalette::textPrimary;
            button->pill = row == 1 || row == 10;
            if (row == 8)
            {
                button->setIcon (close.get(), 3);
                button->setShowDropdownArrow (true);
            }
            if (row == 9)
            {
                button->iconPlacement = 2;
                button->setIcons (close.get(), 4, down.get(), 6);
            }
            if (row == 10)
            {
                button->setIcon (arrow.get(), 2);
                button->setButtonText ("Open");
            }

            // Each 120 x 30 button sits in a 130 x 40 cell with 5 pixels free on every side.
            button->setTopLeftPosition (state * cellW + 5, row * cellH + 5);
            panel.addAndMakeVisible (*button);
            // The pressed column is hovered as well, since a pointer that presses a button is over
            // it.
            if (state == 1 || state == 2)
                button->hoverRamp.value = 1.0f;
            if (state == 2)
                button->setState (juce::Button::buttonDown);
            if (state == 3)
            {
                button->setClickingTogglesState (true);
                button->setToggleState (true, juce::sendNotificationSync);
                // Switching the state on has just started the ramp; this jumps to its end, so that
                // the image shows the finished look.
                button->toggleRamp.value = 1.0f;
            }
            if (state == 4)
                button->setEnabled (false);
            buttons.push_back (std::move (button));
        }
    }

    const auto image = snapshot (panel, "RoundedButton_styles_by_rest_hover_pressed_toggled_disabled");
    EXPECT_GT (countPixelsUnlike (image, ThemePalette::panelBackground), 5000);
    EXPECT_GT (countPixelsNear (image, ThemePalette::innerPanelBackground, 8), 200) << "text of style 0 at rest";
    // The enlarged image is written for viewing by eye, so its result is not used.
    snapshot (panel, "RoundedButton_styles_by_rest_hover_pressed_toggled_disabled_zoom2", 2.0f);
}
