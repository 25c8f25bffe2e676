/*
 * Tests a single wave button without the selector around it: where its picture is placed for given
 * sizes and insets, and which colour it takes when selected, hovered or left alone. Positions are
 * read from the button's own image bounds, colours from its current colour and from snapshots. A
 * button built without a picture must still draw its caption.
 */
#include "ui/synth/WaveSelectorOptionButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
class WaveSelectorOptionButtonTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (WaveSelectorOptionButtonTest, PictureSitsInTheTopSquareLessItsInset)
{
    // The test keeps the drawable and lends each button a raw pointer, so it must be declared
    // before the buttons and outlive them.
    const auto icon = juce::Drawable::createFromImageData (BinaryData::wave_saw_svg, (size_t) BinaryData::wave_saw_svgSize);
    // A button size and inset, followed by the expected left, top and side of the picture. For 40
    // x 10 and inset 3.5, x is (40 - 24) / 2 + 3.5 = 11.5 and y is -7 + 3.5 = -3.5. An inset of 14
    // would give 24 - 28 = -4, and the side stops at 0.
    struct Case
    {
        int w, h;
        float inset, x, y, side;
    };
    // Centred across (integer halves), at the top; a button shorter than the square
    // moves the picture up by half the shortfall; a large inset leaves no room.
    for (const auto& c : { Case { 56, 60, 3.5f, 19.5f, 3.5f, 17.0f }, Case { 57, 60, 5.43f, 21.43f, 5.43f, 13.14f },
                           Case { 40, 10, 3.5f, 11.5f, -3.5f, 17.0f }, Case { 48, 60, 14.0f, 26.0f, 14.0f, 0.0f } })
    {
        WaveSelectorOptionButton b (ed(), "Saw", icon.get(), ThemePalette::synthSpectrum, 1, c.inset, "");
        b.setSize (c.w, c.h);
        const auto area = b.getImageBounds();
        EXPECT_NEAR (area.getX(), c.x, 1e-4) << c.w << " x " << c.h << " inset " << c.inset;
        EXPECT_NEAR (area.getY(), c.y, 1e-4);
        EXPECT_NEAR (area.getWidth(), c.side, 1e-4);
        EXPECT_NEAR (area.getHeight(), c.side, 1e-4);
    }
}

TEST_F (WaveSelectorOptionButtonTest, ASelectedButtonKeepsItsColourWhileHoveredAndNoIconIsHarmless)
{
    const auto icon = juce::Drawable::createFromImageData (BinaryData::wave_sine_svg, (size_t) BinaryData::wave_sine_svgSize);
    WaveSelectorOptionButton b (ed(), "Sine", icon.get(), ThemePalette::pink, 2, 3.5f, "");
    b.setSize (56, 44);
    EXPECT_EQ (b.getCurrentColour(), ThemePalette::textSecondary);
    // Sets the state without telling listeners, so only the drawing side of the selection is
    // involved.
    b.setToggleState (true, juce::dontSendNotification);
    hover (b);
    EXPECT_EQ (b.getCurrentColour(), ThemePalette::pink);
    const auto image = snapshot (b, "wave-option-selected-hovered");
    EXPECT_GT (countPixelsNear (image, ThemePalette::pink, 30), 20);
    // Selection wins over hover: the primary text colour, used for a hovered button that is off,
    // must not appear at all.
    EXPECT_EQ (countPixelsNear (image, ThemePalette::textPrimary, 30), 0);
    exit (b);

    WaveSelectorOptionButton bare (ed(), "None", nullptr, ThemePalette::pink, 2, 3.0f, "");
    bare.setSize (56, 44);
    const auto plain = snapshot (bare, "wave-option-no-icon");
    EXPECT_GT (countPixelsNear (plain, ThemePalette::textSecondary, 30), 5) << "the caption still shows";
}
