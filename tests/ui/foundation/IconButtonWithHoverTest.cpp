/*
 * Checks a button that fades a round disc in behind its icon while the pointer is over it. The
 * disc is a child component whose alpha is the state of the fade: the desktop's animator moves it,
 * and a resize sets it back to zero. The animator needs the message loop, so the hover test pumps
 * until the fade has settled before it reads the alpha. The other tests set or paint the disc
 * directly and need no pointer.
 */
#include "ui/foundation/IconButtonWithHover.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
class IconButtonWithHoverTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Each call replaces the fixture's icon. Buttons made earlier keep their image, because
    // juce::DrawableButton stores its own copy of what setImages receives.
    std::unique_ptr<IconButtonWithHover> make()
    {
        auto button = std::make_unique<IconButtonWithHover> (ed(), "Close");
        icon = juce::Drawable::createFromImageData (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize);
        // The recolouring has to come before setImages, since the button's copy would not follow a
        // later change.
        icon->replaceColour (juce::Colours::black, ThemePalette::textPrimary);
        button->setImages (icon.get());
        button->setEdgeIndent (8);
        button->setBounds (10, 10, 32, 32);
        return button;
    }

    // Also true when no fade has begun yet, which is why the hover test first checks that one is
    // running.
    static bool fadeSettled (juce::Component& c)
    {
        return ! juce::Desktop::getInstance().getAnimator().isAnimating (&c);
    }

    std::unique_ptr<juce::Drawable> icon;
};
} // namespace

TEST_F (IconButtonWithHoverTest, TheDiscCoversTheButtonAndIsInvisibleAfterAResize)
{
    auto button = make();
    auto& disc = button->getBackground();
    EXPECT_EQ (disc.getBounds(), button->getLocalBounds());
    EXPECT_FLOAT_EQ (disc.getAlpha(), 0.0f);
    bool clicks = true, childClicks = true;
    disc.getInterceptsMouseClicks (clicks, childClicks);
    // The disc covers the whole button, so if it took clicks it would catch the mouse events meant
    // for the button.
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The icon is drawn above the disc.
    ASSERT_NE (button->getCurrentImage(), nullptr);
    // Children with a higher index are painted later, so the lower index keeps the disc behind the
    // icon.
    EXPECT_LT (button->getIndexOfChildComponent (&disc), button->getIndexOfChildComponent (button->getCurrentImage()));

    // Raised to full alpha first, so that the zero found afterwards must come from the resize and
    // not from the starting state.
    disc.setAlpha (1.0f);
    button->setSize (40, 40);
    EXPECT_EQ (disc.getBounds(), button->getLocalBounds());
    EXPECT_FLOAT_EQ (disc.getAlpha(), 0.0f);
}

TEST_F (IconButtonWithHoverTest, TheDiscFadesInWhileHoveredAndOutAfterwards)
{
    auto button = make();
    ed().addAndMakeVisible (*button);
    auto& disc = button->getBackground();

    hover (*button);
    EXPECT_TRUE (button->isOver());
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&disc));
    ASSERT_TRUE (pumpUntil ([&] { return fadeSettled (disc); }, 2000));
    EXPECT_FLOAT_EQ (disc.getAlpha(), 1.0f);
    EXPECT_TRUE (disc.isVisible());

    exit (*button);
    ASSERT_TRUE (pumpUntil ([&] { return fadeSettled (disc); }, 2000));
    EXPECT_FLOAT_EQ (disc.getAlpha(), 0.0f);
}

TEST_F (IconButtonWithHoverTest, TheDiscIsAHalfTransparentEllipse)
{
    IconButtonBackground disc (ThemePalette::mutedB);
    disc.setSize (20, 20);
    // The image starts out fully transparent, so the alpha read below is that of the disc alone.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        disc.paintEntireComponent (g, false);
    }
    const auto centre = image.getPixelAt (10, 10);
    EXPECT_NEAR (centre.getAlpha(), 0x80, 1);
    // The colour may be off by 2 because ARGB images store colours multiplied by their alpha, and
    // at half alpha reading them back loses some precision.
    EXPECT_NEAR (centre.getRed(), ThemePalette::mutedB.getRed(), 2);
    EXPECT_NEAR (centre.getBlue(), ThemePalette::mutedB.getBlue(), 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the ellipse";
    EXPECT_EQ (image.getPixelAt (1, 10).getAlpha() > 0, true) << "the ellipse spans the width";
}

TEST_F (IconButtonWithHoverTest, SnapshotsOfEveryState)
{
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::panelBackground); }
    } panel;
    panel.setSize (5 * 48, 48);

    std::vector<std::unique_ptr<IconButtonWithHover>> buttons;
    for (int state = 0; state < 5; ++state)
    {
        auto button = make();
        // Every state gets a cell of 48 pixels with the 32 pixel button centred in it, so the last
        // one starts at 4 * 48 + 8 = 200 in a panel of 240.
        button->setBounds (state * 48 + 8, 8, 32, 32);
        panel.addAndMakeVisible (*button);
        // The disc is shown by setting its alpha, which makes the picture independent of the
        // pointer and of fade timing. It follows setBounds because a resize would hide the disc
        // again.
        if (state == 1 || state == 2) // hovered, pressed
            button->getBackground().setAlpha (1.0f);
        if (state == 2)
            button->setState (juce::Button::buttonDown);
        if (state == 3)
        {
            button->setClickingTogglesState (true);
            button->setToggleState (true, juce::dontSendNotification);
        }
        if (state == 4)
            button->setEnabled (false);
        // The panel does not own its children, so the vector keeps the buttons alive until the
        // snapshot is taken.
        buttons.push_back (std::move (button));
    }

    const auto image = snapshot (panel, "IconButtonWithHover_rest_hover_pressed_toggled_disabled", 2.0f);
    EXPECT_GT (countPixelsNear (image, ThemePalette::textPrimary, 30), 20) << "the icon is drawn";
}
