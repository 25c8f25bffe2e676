/*
 * Paints a round button whose letter fades into a cross as the pointer comes over it. The single
 * value hoverRamp.value drives both: the letter's alpha falls as the cross's opacity rises. At 0
 * just the letter shows, at 1 just the cross.
 */
#include "MacroExitButton.h"

#include "BinaryData.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/MacroDropTarget.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

MacroExitButton::MacroExitButton (RumblixAudioProcessorEditor& ed, const juce::String& letter)
    : orv::AnimatedButton (ed, letter), letterColour (ThemePalette::windowBackground)
{
    setButtonText (letter);
    icon = orv::Drawable::fromData (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize);
    // The icon can be null if its data gives no drawable, so it is tested here and again when
    // painting.
    if (icon != nullptr)
        icon->setColour (ThemePalette::windowBackground);
}

MacroExitButton::~MacroExitButton() = default;

void MacroExitButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto v = hoverRamp.value;

    juce::Path disc;
    // The inset of 4 pixels leaves room for the shadow, which spreads by the same amount.
    disc.addEllipse (4.0f, 4.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 8));
    juce::DropShadow (juce::Colour (0xbf000000), 4, {}).drawForPath (g, disc);
    g.setColour (MacroDropTarget::getHighlightColour (editor));
    g.fillPath (disc);

    const auto fade = 1.0f - v;
    // The limits keep the alpha within 0 to 255, as a value outside would wrap in the uint8 cast.
    // With v at 0.25 the fade is 0.75 and the alpha 191.
    const auto alpha = fade <= 0.0f ? 0 : fade >= 1.0f ? 255 : juce::roundToInt (fade * 255.0f);
    g.setColour (letterColour.withAlpha ((juce::uint8) alpha));
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText (getButtonText(), 0, 0, w, h, juce::Justification::centred, true);

    if (icon != nullptr)
        icon->drawWithin (g, { (float) ((w - 10) / 2), (float) ((h - 10) / 2), 10.0f, 10.0f },
                          juce::RectanglePlacement::centred, v);
}
