#include "ui/foundation/Button.h"
#include "ui/foundation/LookAndFeel.h"

#include "shared/identifiers/ThemePalette.h"

#include <gtest/gtest.h>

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
    for (const auto& [id, argb] : table)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;

    // Ids the table leaves alone keep the toolkit's dark scheme.
    juce::LookAndFeel_V4 plain;
    EXPECT_EQ (look.findColour (juce::Slider::thumbColourId), plain.findColour (juce::Slider::thumbColourId));
}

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
        EXPECT_GT (font.getStringWidthFloat ("Rumblix"), 0.0f);
    }
}

TEST (LookAndFeel, TextStylesMakeASingleLineFieldIndentedTwelvePixels)
{
    juce::TextEditor editor;
    editor.setMultiLine (true, true);
    orv::LookAndFeel::styleTextEditor (editor);
    EXPECT_FALSE (editor.isMultiLine());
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
    juce::Image image (juce::Image::ARGB, 20, 12, true);
    {
        juce::Graphics g (image);
        look.getComboArrow()->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (10, 3).withAlpha (1.0f).getARGB(), ThemePalette::textSecondary.getARGB());
}
