#include "PresetButton.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

namespace orv
{
PresetButton::PresetButton (RumblixAudioProcessorEditor& owner, int newStyle)
    : juce::Button ("Show Presets"), editor (owner), style (newStyle), tintColour (ThemePalette::accent)
{
    for (auto* slot : { &favouriteButton, &optionsButton, &nextButton, &previousButton })
    {
        *slot = std::make_unique<RoundedButton> (editor, juce::String());
        (*slot)->style = 2;
        (*slot)->pill = true;
        (*slot)->contentInsetX = 0.0f;
        (*slot)->contentInsetY = 0.0f;
        (*slot)->mainColour = ThemePalette::accent;
        addAndMakeVisible (**slot);
    }
    favouriteButton->style = 3;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateStyle();
}

PresetButton::~PresetButton() = default;

void PresetButton::updateStyle()
{
    if (style == macroPage)
    {
        for (auto* b : { favouriteButton.get(), optionsButton.get(), nextButton.get(), previousButton.get() })
        {
            b->backgroundColour = juce::Colour (0x66ffffff);
            b->repaint();
        }
    }
    else if (style == topBar)
    {
        favouriteButton->backgroundColour = ThemePalette::textSecondary;
        favouriteButton->repaint();
        for (auto* b : { optionsButton.get(), nextButton.get(), previousButton.get() })
        {
            b->mainColour = ThemePalette::accent;
            b->backgroundColour = ThemePalette::outline;
            b->repaint();
        }
    }
}

void PresetButton::resized()
{
    auto area = getLocalBounds().reduced (4);
    const int side = juce::jmin (area.getHeight(), 28);
    previousButton->setBounds (area.removeFromRight (side).withSizeKeepingCentre (side, side));
    nextButton->setBounds (area.removeFromRight (side).withSizeKeepingCentre (side, side));
    optionsButton->setBounds (area.removeFromRight (side).withSizeKeepingCentre (side, side));
    favouriteButton->setBounds (area.removeFromLeft (side).withSizeKeepingCentre (side, side));
}

void PresetButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (style == macroPage ? juce::Colour (0x33ffffff) : ThemePalette::buttonDark);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (style == macroPage ? tintColour : ThemePalette::textPrimary);
    g.setFont (LookAndFeel::getFont (LookAndFeel::bodyBold));
    g.drawText ("Preset", getLocalBounds().reduced (40, 0), juce::Justification::centredLeft, true);
}
} // namespace orv
