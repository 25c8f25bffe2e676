/*
 * Checks the captioned combo box: how it shares its height between caption and inner box, that it
 * owns the inner box and its look, and how the caption reacts to the pointer. The colour checks
 * paint the component into an image and count pixels near or unlike a given colour.
 */
#include "ui/browser/ComboBox.h"

#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct ComboBoxTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor* ed() { return dynamic_cast<RumblixAudioProcessorEditor*> (&editor()); }

    // The image is opaque and starts black, so whatever differs from black was painted by the
    // component.
    static juce::Image paintOver (juce::Component& c)
    {
        juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, false);
        return image;
    }
};

struct ZoomBox : public juce::ComboBox
{
    ZoomBox() : juce::ComboBox ("zoom") {}
};
} // namespace

TEST_F (ComboBoxTest, CaptionTakesTwentyTwoPixelsAndAnEmptyOneNothing)
{
    orv::ComboBox box (ed());
    box.caption = "Spectrum Resolution";
    box.setSize (200, 60);
    EXPECT_EQ (box.comboBox->getBounds(), juce::Rectangle<int> (0, 22, 200, 38));

    box.caption = {};
    // The size has not changed, so setSize would not lay out again; resized is called directly.
    box.resized();
    EXPECT_EQ (box.comboBox->getBounds(), juce::Rectangle<int> (0, 0, 200, 60));

    // Without caption nothing of its own is painted.
    box.comboBox->setVisible (false);
    EXPECT_EQ (countPixelsUnlike (paintOver (box), juce::Colours::black, 0.05f), 0);

    // A box shorter than the caption gives the caption all of it.
    box.caption = "Octave";
    box.setSize (200, 10);
    EXPECT_EQ (box.comboBox->getBounds(), juce::Rectangle<int> (0, 10, 200, 0));
}

TEST_F (ComboBoxTest, OwnsTheLookAndTheBoxItIsGiven)
{
    auto zoom = std::make_unique<ZoomBox>();
    // Kept before the move, to show that the same object ends up inside; valid only in the block
    // below, as the box deletes it.
    auto* raw = zoom.get();
    {
        orv::ComboBox box (ed(), std::move (zoom));
        EXPECT_EQ (box.comboBox.get(), raw);
        EXPECT_EQ (&raw->getLookAndFeel(), &box.getLook());
        EXPECT_EQ (raw->getParentComponent(), &box);
        EXPECT_TRUE (raw->isVisible());
        EXPECT_EQ (box.getLook().findColour (juce::ComboBox::focusedOutlineColourId), ThemePalette::accent);
        EXPECT_EQ (box.getLook().findColour (juce::PopupMenu::highlightedTextColourId), ThemePalette::accent);
        EXPECT_EQ (box.getLook().findColour (juce::ComboBox::textColourId), ThemePalette::textSecondary);
        EXPECT_EQ (raw->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST_F (ComboBoxTest, CaptionBrightensWhileThePointerIsOverTheBox)
{
    orv::ComboBox box (ed());
    box.caption = "Octave Offset";
    box.comboBox->addItemList ({ "-1", "0", "+1" }, 1);
    // Item ids start at 1, so id 2 selects "0".
    box.comboBox->setSelectedId (2);
    box.setSize (200, 60);
    // Only 16 of the caption's 22 rows are examined, which keeps the inner box's pixels out of the
    // count.
    const auto captionArea = juce::Rectangle<int> (0, 0, 200, 16);

    auto image = paintOver (box);
    EXPECT_GT (countPixelsNear (image.getClippedImage (captionArea), ThemePalette::textSecondary, 30), 6);

    hover (*box.comboBox);
    EXPECT_TRUE (box.isComboHovered());
    image = snapshot (box, "ComboBox_captioned_hover");
    EXPECT_GT (countPixelsNear (image.getClippedImage (captionArea), ThemePalette::textPrimary, 30), 6);

    // Back over the caption only: the box is no longer hovered.
    hover (box, juce::Point<float> (10.0f, 5.0f));
    EXPECT_FALSE (box.isComboHovered());
    exit (box);
}
