#include "LookAndFeel.h"

#include "BinaryData.h"
#include "Button.h"
#include "shared/identifiers/ThemePalette.h"

namespace orv
{
namespace
{
juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}
} // namespace

juce::Typeface::Ptr LookAndFeel::getBookTypeface()
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::UiSansBook_otf, BinaryData::UiSansBook_otfSize);
    return typeface;
}

juce::Typeface::Ptr LookAndFeel::getSemiBoldTypeface()
{
    static const juce::Typeface::Ptr typeface =
        typefaceFrom (BinaryData::UiSansSemiBold_otf, BinaryData::UiSansSemiBold_otfSize);
    return typeface;
}

juce::Typeface::Ptr LookAndFeel::getBookTypefaceAlt()
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::UiSansBook_otf, BinaryData::UiSansBook_otfSize);
    return typeface;
}

LookAndFeel::LookAndFeel()
{
    const juce::Colour transparent (0x00000000);
    const juce::Colour black (0xff000000);

    setColour (juce::TextButton::buttonColourId, ThemePalette::accent);
    setColour (juce::TextButton::buttonOnColourId, ThemePalette::accent);
    setColour (juce::TextButton::textColourOffId, black);
    setColour (juce::TextButton::textColourOnId, black);

    setColour (Button::textColourId, black);
    setColour (Button::backgroundColourId, juce::Colour (0xffe9a602));
    setColour (Button::outlineColourId, juce::Colour (0xffe9a602));

    setColour (juce::TextEditor::backgroundColourId, transparent);
    setColour (juce::TextEditor::textColourId, ThemePalette::textPrimary);
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x1affffff));
    setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::textPrimary);
    setColour (juce::TextEditor::outlineColourId, ThemePalette::separator);
    setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::accent);
    setColour (juce::TextEditor::shadowColourId, transparent);
    setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    setColour (juce::Label::textWhenEditingColourId, ThemePalette::textPrimary);
    setColour (juce::Label::outlineWhenEditingColourId, ThemePalette::accent);
    setColour (juce::CaretComponent::caretColourId, ThemePalette::accent);
    setColour (juce::ScrollBar::backgroundColourId, transparent);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33ffffff));
    setColour (juce::ScrollBar::trackColourId, transparent);
    setColour (juce::AlertWindow::backgroundColourId, ThemePalette::popupBackground);
    setColour (juce::AlertWindow::textColourId, ThemePalette::textPrimary);
    setColour (juce::AlertWindow::outlineColourId, ThemePalette::popupOutline);

    // The icon is black; the drawable's colour replacement turns it into the text colour.
    comboArrow = juce::Drawable::createFromImageData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    if (comboArrow != nullptr)
        comboArrow->replaceColour (juce::Colours::black, ThemePalette::textSecondary);

    setColour (juce::PopupMenu::textColourId, ThemePalette::textSecondary);
    setColour (juce::PopupMenu::backgroundColourId, transparent);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    setColour (juce::ComboBox::textColourId, ThemePalette::textPrimary);
    setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::textSecondary);
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::outlineColourId, ThemePalette::separator);
    setColour (juce::ListBox::textColourId, ThemePalette::textPrimary);
}

LookAndFeel::~LookAndFeel() = default;

juce::Font LookAndFeel::getFont (FontStyle style)
{
    struct Entry
    {
        bool bold;
        float height;
    };
    static constexpr Entry table[] = { { false, 15.0f }, { true, 15.0f }, { true, 21.0f }, { true, 26.0f }, { true, 38.0f } };

    const auto& entry = table[juce::jlimit (0, 4, static_cast<int> (style))];
    auto typeface = entry.bold ? getSemiBoldTypeface() : getBookTypeface();
    if (typeface == nullptr)
        return juce::Font (entry.height, entry.bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (typeface).withHeight (entry.height);
}

void LookAndFeel::styleTextEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false, false);
    editor.setIndents (0, 0);
    editor.setBorder (ThemePalette::textBorder);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setFont (getFont (body));
}

void LookAndFeel::styleLabel (juce::Label& label)
{
    label.setBorderSize (ThemePalette::textBorder);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (getFont (body));
}
} // namespace orv
