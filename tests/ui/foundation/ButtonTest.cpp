/*
 * Paints orv::Button into images and reads the pixels back to check its size, colours, shapes and
 * text layout for each style and state. Most tests call paintButton directly with the hover and
 * press flags as arguments, so no mouse or window is involved. Recognisable colours are given to
 * the button's colour ids beforehand, and a sampled pixel then tells which id was used. The last
 * test goes through the normal component painting instead, with all styles and states on one
 * panel.
 */
#include "ui/foundation/Button.h"

#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// The image starts fully transparent, so any pixel with alpha was drawn by the button. A button of
// zero width still gets an image one pixel wide, because an image needs a size to be painted into.
juce::Image paintPlain (orv::Button& button, bool highlighted = false, bool down = false)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

/** Pixels drawn mostly opaque (alpha over 100) whose red, green and blue lie within
    the tolerance of the colour's: filled areas and the well-covered part of glyphs. */
int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 6)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += p.getAlpha() > 100 && std::abs (p.getRed() - colour.getRed()) <= tolerance
                         && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                         && std::abs (p.getBlue() - colour.getBlue()) <= tolerance
                     ? 1
                     : 0;
        }
    return n;
}

/** Bounds of every pixel that is not fully transparent. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    // The first inked pixel replaces the empty rectangle instead of being joined to it, so the
    // origin cannot stretch the bounds. With no ink at all the result stays empty, which the test
    // of shapes relies on.
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}

struct ButtonTest : public rumblix::test::GuiFixture
{
    orv::LookAndFeel look;
};

// Six different colours, one for each id, so that a single pixel identifies its source.
const juce::Colour idColours[] = { juce::Colour (0xff102030), juce::Colour (0xff405060), juce::Colour (0xff708090),
                                   juce::Colour (0xffa0b0c0), juce::Colour (0xffd0e0f0), juce::Colour (0xff332211) };

void setAllIds (orv::Button& button)
{
    // Relies on the six colour ids being consecutive numbers from backgroundColourId. Index 0 is
    // the fill of a button that is on or does not toggle, and index 1 the fill of a toggle button
    // that is off.
    for (int i = 0; i < 6; ++i)
        button.setColour (orv::Button::backgroundColourId + i, idColours[i]);
}
} // namespace

TEST_F (ButtonTest, SizesItselfToItsTextInTheBodyFontKeepingItsPosition)
{
    const auto body = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    for (const juce::String text : { "Interface Settings", "Note Settings", "W", "" })
    {
        orv::Button button (text, 7, 5);
        // Rounding up keeps the last fraction of a pixel of the text. The empty string gives a
        // width of 0, while the height stays at 15.
        EXPECT_EQ (button.getWidth(), static_cast<int> (std::ceil (body.getStringWidthFloat (text)))) << text;
        EXPECT_EQ (button.getHeight(), 15);
        EXPECT_EQ (button.getButtonText(), text);
        EXPECT_EQ (button.getName(), text);
        EXPECT_EQ (button.getTag(), 7);
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
    EXPECT_GT (orv::Button ("Audio Settings", 0, 0).getWidth(), 60) << "the embedded face has real widths";
}

TEST_F (ButtonTest, AnOffToggleButtonWithoutOffColoursIsBlackAndOnTakesTheLookAndFeelsColours)
{
    orv::Button button ("Go", 0, 2);
    button.setLookAndFeel (&look);
    button.setClickingTogglesState (true);
    button.setSize (60, 24);

    const auto off = paintPlain (button);
    EXPECT_EQ (off.getPixelAt (3, 3), juce::Colours::black);
    // A tolerance of 0 over all 1440 pixels leaves no room for a visible outline or letter.
    EXPECT_EQ (countPixels (off, juce::Colours::black, 0), 60 * 24) << "fill, outline and text all black";

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = paintPlain (button);
    EXPECT_EQ (on.getPixelAt (3, 3).getARGB(), 0xffe9a602u);
    // At least 80 percent, 1152 of the 1440 pixels, must have the on colour; the rest is left to
    // the letters and their blended edges. The black text is counted with a wide tolerance for the
    // same reason.
    EXPECT_GT (countPixels (on, juce::Colour (0xffe9a602), 2), 60 * 24 * 8 / 10) << "fill and outline";
    EXPECT_GT (countPixels (on, juce::Colours::black, 60), 8) << "black text";
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonTest, ColourIdFollowsTheToggleOnlyWhenClickingToggles)
{
    struct Case
    {
        bool clickingToggles, on;
        int fillIndex, textIndex;
    };
    const Case cases[] = {
        { false, false, 0, 4 }, // a plain button always uses the on ids
        { false, true, 0, 4 },
        { true, false, 1, 5 },
        { true, true, 0, 4 },
    };
    for (const auto& c : cases)
    {
        orv::Button button ("", 0, 2);
        setAllIds (button);
        button.setClickingTogglesState (c.clickingToggles);
        // Sent without notification, so only the state changes and no click handling takes part in
        // the test.
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setSize (40, 20);
        // The button has no text, so its middle pixel shows the plain fill.
        EXPECT_EQ (paintPlain (button).getPixelAt (20, 10), idColours[c.fillIndex]) << c.clickingToggles << c.on;
    }
}

TEST_F (ButtonTest, PressedWinsOverHoveredAndBothBrightenTheFill)
{
    struct Case
    {
        bool highlighted, down;
        float amount;
    };
    // The last case has both flags set and expects 0.13, so the pressed amount replaces the
    // hovered one and the two are not added up.
    const Case cases[] = { { false, false, 0.0f }, { true, false, 0.1f }, { false, true, 0.13f }, { true, true, 0.13f } };
    for (const auto& c : cases)
    {
        orv::Button button ("", 0, 0);
        setAllIds (button);
        button.setSize (40, 20);
        const auto expected = idColours[0].brighter (c.amount);
        EXPECT_EQ (paintPlain (button, c.highlighted, c.down).getPixelAt (20, 10), expected) << c.highlighted << c.down;
    }
}

TEST_F (ButtonTest, ShapesByStyle)
{
    // Corner pixel (fill 2 px in) and whether a shape is drawn at all.
    struct Case
    {
        int style;
        bool filled;
        bool cornerFilled;
    };
    const Case cases[] = {
        { 0, true, true },   // corner 2: (2, 2) lies inside
        { 1, true, false },  // corner 16: (2, 2) lies outside the pill
        { 2, true, true },   // square corners
        { 3, false, false }, // text only
        { 4, false, false }, { 5, false, false },
    };
    for (const auto& c : cases)
    {
        orv::Button button ("", 0, c.style);
        setAllIds (button);
        // At a height of 32 a corner radius of 16 makes fully round ends. The middle of pixel (2,
        // 2) is then about 19 pixels from the centre of the corner's arc at (16, 16), and so
        // outside the shape.
        button.setSize (80, 32);
        const auto image = paintPlain (button);
        EXPECT_EQ (image.getPixelAt (40, 16) == idColours[0], c.filled) << c.style;
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha() == 255, c.cornerFilled) << c.style;
        if (! c.filled)
        {
            // No ink anywhere means that these styles draw no outline either, since the button has
            // no text.
            EXPECT_TRUE (inkBounds (image).isEmpty()) << c.style;
        }
    }
}

TEST_F (ButtonTest, TextOnlyStylesIgnoreTheIdsAndDrawAccentOrOutline)
{
    struct Case
    {
        int style;
        bool clickingToggles, on, highlighted;
        juce::Colour text;
        bool left;
    };
    // The third case is on without toggling on click and still takes the accent colour, so style 5
    // looks at the toggle state alone. Style 4 takes the accent colour even when off, where styles
    // 3 and 5 take the outline colour.
    const Case cases[] = {
        { 5, true, true, false, ThemePalette::accent, true },
        { 5, true, false, false, ThemePalette::outline, true },
        { 5, false, true, false, ThemePalette::accent, true },
        { 5, true, true, true, ThemePalette::accent.brighter (0.5f), true },
        { 3, true, false, false, ThemePalette::outline, false },
        { 4, true, false, false, ThemePalette::accent, true },
    };
    for (const auto& c : cases)
    {
        orv::Button button ("Audio Settings", 0, c.style);
        // The ids are set only to show that they have no effect: none of their colours may turn up
        // in the image.
        setAllIds (button);
        button.setClickingTogglesState (c.clickingToggles);
        button.setToggleState (c.on, juce::dontSendNotification);
        // The extra 40 pixels make the alignment visible. Left-aligned text begins at the edge,
        // while centred text begins about 20 pixels in.
        button.setSize (button.getWidth() + 40, 40);
        const auto image = paintPlain (button, c.highlighted);
        EXPECT_GT (countPixels (image, c.text), 10) << c.style;
        for (const auto& id : idColours)
            EXPECT_EQ (countPixels (image, id), 0) << c.style;

        const auto ink = inkBounds (image);
        // A left-only justification keeps fitted text vertically centred.
        if (c.left)
            EXPECT_LE (ink.getX(), 1) << c.style;
        else
            EXPECT_NEAR (ink.getCentreX(), button.getWidth() / 2, 2) << c.style;
        // The button is 40 high, so its middle is at 20. The 3 pixels of tolerance allow for
        // letters that reach below the baseline.
        EXPECT_NEAR (ink.getCentreY(), 20, 3) << c.style;
    }
}

TEST_F (ButtonTest, NarrowButtonsPaintAZeroWidthShape)
{
    for (int width : { 0, 1 })
    {
        orv::Button button ("", 0, 2);
        setAllIds (button);
        // Must come after setAllIds, which would overwrite it. Without a visible outline, the
        // pixel read below can only be covered by the fill.
        button.setColour (orv::Button::outlineColourId, juce::Colours::transparentBlack);
        button.setSize (width, 20);
        const auto image = paintPlain (button);
        EXPECT_LT (image.getPixelAt (0, 10).getAlpha(), 255) << width;
    }
}

TEST_F (ButtonTest, TextWiderThanTheButtonIsSquashedOrSplitNotCut)
{
    // Down to half width the line is squashed; below that it goes on two lines.
    struct Case
    {
        int percentOfTextWidth;
        bool twoLines;
    };
    for (const auto& c : { Case { 60, false }, Case { 40, true } })
    {
        orv::Button button ("Interface Settings", 0, 2);
        // With fill and outline transparent, the ink bounds are those of the text alone.
        button.setColour (orv::Button::backgroundColourId, juce::Colours::transparentBlack);
        button.setColour (orv::Button::outlineColourId, juce::Colours::transparentBlack);
        button.setColour (orv::Button::textColourId, juce::Colours::white);
        // The constructor has made the button exactly as wide as its text, so a percentage of that
        // width is a percentage of the text width.
        button.setSize (button.getWidth() * c.percentOfTextWidth / 100, 40);

        const auto ink = inkBounds (paintPlain (button));
        // One line of this font is about 15 pixels high, so ink taller than 20 means two lines.
        EXPECT_EQ (ink.getHeight() > 20, c.twoLines) << c.percentOfTextWidth;
        EXPECT_GT (ink.getWidth(), button.getWidth() * 8 / 10) << c.percentOfTextWidth;
        EXPECT_LE (ink.getRight(), button.getWidth());
    }
}

TEST_F (ButtonTest, SnapshotsOfEveryStyleInEveryState)
{
    // Rows: styles 0 to 5; columns: rest, hover, pressed, toggled on, toggling off, disabled.
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::panelBackground); }
    } panel;
    // The buttons have no look-and-feel of their own and take it from their parent, so setting it
    // on the panel covers all of them.
    panel.setLookAndFeel (&look);
    constexpr int cellW = 150, cellH = 44;
    panel.setSize (6 * cellW, 6 * cellH);

    // Adding a button to the panel does not pass on ownership, so this vector keeps the buttons
    // alive until the snapshot is taken. It is declared after the panel and therefore destroyed
    // first, and each button then removes itself from a panel that still exists.
    std::vector<std::unique_ptr<orv::Button>> buttons;
    for (int style = 0; style < 6; ++style)
    {
        for (int state = 0; state < 6; ++state)
        {
            auto button = std::make_unique<orv::Button> ("Note Settings", state, style);
            button->setBounds (state * cellW + 5, style * cellH + 5, cellW - 10, 32);
            panel.addAndMakeVisible (*button);
            // The states are set directly, so the hovered and pressed looks appear without a
            // pointer over the button.
            if (state == 1)
                button->setState (juce::Button::buttonOver);
            if (state == 2)
                button->setState (juce::Button::buttonDown);
            // Both columns toggle on click, but only column 3 is on, so the pair shows the on and
            // off colours side by side.
            if (state == 3 || state == 4)
            {
                button->setClickingTogglesState (true);
                button->setToggleState (state == 3, juce::dontSendNotification);
            }
            if (state == 5)
                button->setEnabled (false);
            buttons.push_back (std::move (button));
        }
    }

    const auto image = snapshot (panel, "orv_Button_styles_by_rest_hover_pressed_on_off_disabled");
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 10), 100) << "accent text of styles 3 to 5";
    EXPECT_GT (countPixelsNear (image, juce::Colour (0xffe9a602), 4), 1000) << "filled styles";
    // Detaches the look-and-feel before the panel goes, so no component keeps pointing to it.
    panel.setLookAndFeel (nullptr);
}
