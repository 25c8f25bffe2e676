/*
 * Tests a button of text with an optional icon, first by its computed sizes and then by counting
 * pixels near a given colour in a painted picture, and also the pill behind it that fades with the
 * mouse. make() builds the button at its ideal size, with the same font that the tests use to
 * measure text, so the expected widths hold for whatever the typeface yields. The counts are
 * bounds and not exact figures, because smoothed edges blend into the background.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/IconTextButton.h"
#include "ui/foundation/LookAndFeel.h"

#include <cmath>

namespace
{
// A filled black square, the way the program's icons are drawn.
std::unique_ptr<juce::Drawable> squareIcon()
{
    // The black fill differs from the colours the tests look for, so icon pixels found in those
    // colours must have been recoloured by the button. At padding 0 the icon covers 16 x 16 = 256
    // pixels, the figure behind the counts below.
    auto icon = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 16.0f, 16.0f);
    icon->setPath (p);
    icon->setFill (juce::Colours::black);
    return icon;
}

// The button painted over the page colour (a transparent image would count faint edge
// pixels as colours).
juce::Image shown (juce::Component& c)
{
    auto picture = rumblix::test::GuiFixture::render (c);
    // The image is created without being cleared, so fillAll has to cover it before the picture is
    // drawn.
    juce::Image result (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
    juce::Graphics g (result);
    g.fillAll (ThemePalette::windowBackground);
    g.drawImageAt (picture, 0, 0);
    return result;
}

juce::Font bookFont()
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
}

struct IconTextButtonTest : public rumblix::test::GuiFixture
{
    // The button was given a raw pointer to the icon. It is deleted here, while the icon, a member
    // of the fixture, still exists.
    void TearDown() override
    {
        button.reset();
        GuiFixture::TearDown();
    }

    // The icon is set before the size is taken, because the ideal size depends on it. A second
    // call deletes the earlier button, so references to that one end there.
    IconTextButton& make (const juce::String& text, bool withIcon, int padding = 0)
    {
        button = std::make_unique<IconTextButton> (text, bookFont());
        if (withIcon)
            button->setIcon (icon.get(), padding);
        button->setSize (button->getIdealWidth(), button->getIdealHeight());
        return *button;
    }

    std::unique_ptr<juce::Drawable> icon = squareIcon();
    std::unique_ptr<IconTextButton> button;
};
} // namespace

TEST_F (IconTextButtonTest, IdealSizeFollowsTextWidthIconAndMinimum)
{
    struct Case
    {
        const char* text;
        bool withIcon;
    };
    for (const auto& c : {Case{"Copy Tech Specs to Clipboard", true}, Case{"Copy Tech Specs to Clipboard", false},
                          Case{"i", false}, Case{"i", true}, Case{"", false}})
    {
        SCOPED_TRACE (juce::String (c.text) + (c.withIcon ? " with icon" : ""));
        auto& b = make (c.text, c.withIcon);
        const float textWidth = bookFont().getStringWidthFloat (c.text);
        // An icon adds its 16 px and a gap of 4. The content counts as at least 22 px wide, and 16
        // px of margin come on top, so a lone "i" gives 22 + 16 = 38.
        const float content = textWidth + (c.withIcon ? 16.0f + 4.0f : 0.0f);
        EXPECT_EQ (b.getIdealWidth(), std::max ((int)std::round (content), 22) + 16);
        EXPECT_EQ (b.getIdealHeight(), c.withIcon ? 24 : 20);
    }
    EXPECT_EQ (make ("i", false).getIdealWidth(), 38);
}

TEST_F (IconTextButtonTest, ImageBoundsAreTheIconSquareLessPaddingNeverNegative)
{
    // With an icon the block is textWidth + 20 wide and 16 tall, centred.
    auto& b = make ("Copy", true, 3);
    b.setSize (200, 40);
    const float textWidth = bookFont().getStringWidthFloat ("Copy");
    const float x0 = (200.0f - (textWidth + 20.0f)) / 2.0f;
    // The 16 px block starts at (40 - 16) / 2 = 12 from the top. The padding of 3 comes off every
    // side, which leaves 16 - 6 = 10.
    EXPECT_EQ (b.getImageBounds(), juce::Rectangle<float> (x0 + 3.0f, 12.0f + 3.0f, 10.0f, 10.0f));

    // A padding past half the icon side leaves an empty square.
    auto& big = make ("Copy", true, 9);
    // 16 - 2 * 9 is -2, which has to be clamped to 0. The button behind b was deleted by the
    // second make().
    EXPECT_TRUE (big.getImageBounds().isEmpty());
    EXPECT_EQ (big.getImageBounds().getWidth(), 0.0f);
    EXPECT_EQ (big.getImageBounds().getHeight(), 0.0f);

    // Without an icon: (min(textWidth, 16) - 2p) by (16 - 2p), clamped at 0.
    for (int padding : {0, 2, 8, 12})
    {
        SCOPED_TRACE (padding);
        auto& plain = make ("Wide text here", false);
        // The padding is set directly, since no setIcon call passes it here. The text is taken to
        // be wider than 16 px, so the paddings give sides of 16, 12, 0 and 0.
        plain.iconPadding = padding;
        const auto r = plain.getImageBounds();
        EXPECT_EQ (r.getWidth(), std::max (16.0f - 2.0f * (float)padding, 0.0f));
        EXPECT_EQ (r.getHeight(), std::max (16.0f - 2.0f * (float)padding, 0.0f));
    }
}

TEST_F (IconTextButtonTest, ToggledTextAndIconTakeTheHighlightColourIconOnlyAfterSetIcon)
{
    auto& b = make ("Copy Tech Specs", true);
    const auto white = juce::Colours::white;
    auto normal = shown (b);
    const int normalGrey = countPixelsNear (normal, ThemePalette::textSecondary, 20);
    // The bound lies a little under the 256 pixels of the icon, which leaves room for edges that
    // blend.
    EXPECT_GT (normalGrey, 230); // icon and text
    EXPECT_EQ (countPixelsNear (normal, white, 20), 0);

    b.setToggleState (true, juce::dontSendNotification);
    auto toggled = shown (b);
    EXPECT_GT (countPixelsNear (toggled, white, 20), 230);                      // icon and text
    EXPECT_LT (countPixelsNear (toggled, ThemePalette::textSecondary, 20), 20); // edges only

    // A new highlight colour reaches the text at once, the icon only with the next setIcon.
    const auto red = juce::Colour (0xffff0000);
    b.highlightTextColour = red;
    auto textOnly = shown (b);
    EXPECT_GT (countPixelsNear (textOnly, white, 20), 200); // the icon alone
    // Together with the lower bound of 200 this admits the icon's 256 pixels and hardly more, so
    // no white text can be left.
    EXPECT_LT (countPixelsNear (textOnly, white, 20), 16 * 16 + 10);
    EXPECT_GT (countPixelsNear (textOnly, red, 60), 20);

    b.setIcon (icon.get(), 0);
    auto both = shown (b);
    EXPECT_LT (countPixelsNear (both, white, 20), 10);
    EXPECT_GT (countPixelsNear (both, red, 20), 200 + 20);
}

TEST_F (IconTextButtonTest, HoverFadesThePillInAndOutAndHighlightsTheText)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The parent is a local and dies before the button. That is in order, since a JUCE component
    // does not delete its children but detaches them.
    juce::Component parent;
    parent.setSize (300, 60);
    auto& b = make ("Copy Tech Specs", true);
    parent.addAndMakeVisible (b);
    b.setTopLeftPosition (20, 10);
    bool clicked = false;
    b.onClick = [&] { clicked = true; };

    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_FALSE (b.background.isVisible());

    hover (b);
    EXPECT_TRUE (b.background.isVisible());
    // The fade has to be running straight after the mouse event. pumpUntil then waits for its end,
    // for at most 2000 ms, before the final alpha is read.
    EXPECT_TRUE (animator.isAnimating (&b.background));
    EXPECT_TRUE (pumpUntil ([&] { return !animator.isAnimating (&b.background); }, 2000));
    EXPECT_FLOAT_EQ (b.background.getAlpha(), 1.0f);
    EXPECT_EQ (b.background.getBounds(), b.getLocalBounds());
    // The pill (transparent black at 10 %) lies over the text, so allow for it.
    EXPECT_GT (countPixelsNear (shown (b), juce::Colours::white, 80), 16 * 16 + 20);

    click (b);
    EXPECT_TRUE (clicked);

    exit (b);
    EXPECT_TRUE (animator.isAnimating (&b.background));
    EXPECT_TRUE (pumpUntil ([&] { return !animator.isAnimating (&b.background); }, 2000));
    EXPECT_FLOAT_EQ (b.background.getAlpha(), 0.0f);
    EXPECT_EQ (countPixelsNear (shown (b), juce::Colours::white, 20), 0);
}

TEST (FadingBackgroundTest, PaintsAPillAtTenPercentWhateverTheColoursAlpha)
{
    for (auto colour : {juce::Colour (0x00ffffff), juce::Colour (0xffffffff), juce::Colour (0x80ffffff)})
    {
        SCOPED_TRACE (colour.toDisplayString (true));
        FadingBackground pill;
        pill.colour = colour;
        pill.setSize (60, 20);
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so the drawing
            // is complete by then.
            juce::Graphics g (image);
            pill.paint (g);
        }
        // 0x1a is 26, a tenth of 255 rounded up. It is the same for the alphas 0x00, 0x80 and
        // 0xff, so the colour's own alpha has to be replaced and not multiplied.
        EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0x1a);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // the rounded corner
        // Both start as true, so the false values can only come from the call. The pill must let
        // clicks through to the button.
        bool self = true, children = true;
        pill.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}
