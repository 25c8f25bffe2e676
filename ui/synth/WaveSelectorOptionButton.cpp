/*
 * Builds and paints one radio toggle: a tinted picture with a caption below it. The constructor
 * tints the icon into three images and hands them to the DrawableButton base, which picks one by
 * button state and places it through getImageBounds. paintButton then adds the caption in the
 * colour getCurrentColour derives from the same state. Entering and leaving with the mouse shows
 * and hides the help tip through the editor, which must therefore outlive the button.
 */
#include "WaveSelectorOptionButton.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

namespace
{
std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable* icon, juce::Colour colour)
{
    if (icon == nullptr)
        return {};

    // replaceColour works in place, so the caller's icon is left alone and can be tinted again for
    // the next image.
    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colour (orv::Drawable::baseColourArgb), colour);
    return copy;
}
} // namespace

WaveSelectorOptionButton::WaveSelectorOptionButton (RumblixAudioProcessorEditor& ed, const juce::String& name,
                                                    const juce::Drawable* icon, juce::Colour selectedColour,
                                                    int radioGroupId, float inset, std::string_view help)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted),
      caption (name),
      helpText (help),
      font (orv::LookAndFeel::getFont (orv::LookAndFeel::body)),
      colour (selectedColour),
      iconInset (inset),
      editor (ed)
{
    setButtonText (caption);

    // setImages takes its own copies, so these three can go at the end of the constructor.
    const auto normal = recoloured (icon, ThemePalette::textSecondary);
    const auto over = recoloured (icon, ThemePalette::textPrimary);
    const auto normalOn = recoloured (icon, colour);
    // No down or over-on images: a selected button keeps its colour while hovered.
    setImages (normal.get(), over.get(), nullptr, nullptr, normalOn.get());

    // Fully transparent, so a selected button gets no filled background.
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00ffffff));
    setClickingTogglesState (true);
    setRadioGroupId (radioGroupId);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WaveSelectorOptionButton::~WaveSelectorOptionButton() = default;

juce::Rectangle<float> WaveSelectorOptionButton::getImageBounds() const
{
    const float side = juce::jmax ((float) iconSize - 2.0f * iconInset, 0.0f);
    const float x = (float) ((getWidth() - iconSize) / 2) + iconInset;
    // A button 20 px high gives inset - (24 - 20) / 2, so the picture moves up 2 px and is cropped
    // evenly; from 24 px on, y is just the inset.
    const float y = iconInset - (float) ((iconSize - juce::jmin (getHeight(), iconSize)) / 2);
    return { x, y, side, side };
}

juce::Colour WaveSelectorOptionButton::getCurrentColour() const
{
    if (getToggleState())
        return colour;

    return isOver() ? ThemePalette::textPrimary : ThemePalette::textSecondary;
}

void WaveSelectorOptionButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    // The ImageFitted style draws no text, so the caption is added below.
    juce::DrawableButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const int top = juce::jmin (getHeight(), iconSize);
    // At 40 px high with a 14 px font this is min(16, 14) = 14; at 24 px or less nothing is left
    // and the caption is skipped.
    const int textHeight = juce::jmin (getHeight() - top, juce::roundToInt (font.getHeight()));
    if (textHeight <= 0)
        return;

    g.setFont (font);
    g.setColour (getCurrentColour());
    g.drawText (caption, juce::Rectangle<int> (0, top, getWidth(), textHeight), juce::Justification::centred, true);
}

void WaveSelectorOptionButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseEnter (e);
    // The length is passed because a string_view need not end in a null.
    if (! helpText.empty())
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
}

void WaveSelectorOptionButton::mouseExit (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseExit (e);
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}
