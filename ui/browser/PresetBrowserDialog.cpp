#include "PresetBrowserDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

PresetBrowserDialog::GradientComponent::GradientComponent() : fillColour (ThemePalette::panelBackground)
{
    setInterceptsMouseClicks (false, false);
}

void PresetBrowserDialog::GradientComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (fillColour.withAlpha (0.0f), 0.0f, 0.0f, fillColour, 0.0f,
                                             (float) getHeight(), false));
    g.fillAll();
}

PresetBrowserDialog::PresetBrowserDialog (RumblixAudioProcessorEditor& owner, Style) : editor (owner)
{
    setName ("PresetBrowserDialog");
    bottomFade = std::make_unique<GradientComponent>();
    addAndMakeVisible (*bottomFade);
    presetButton = std::make_unique<orv::PresetButton> (editor, orv::PresetButton::topBar);
    presetButton->onClick = [this] { sendActionMessage ("hide preset browser"); };
    presetButton->onSavePresetRequested = [this] { sendActionMessage ("show saveas dialog"); };
    addAndMakeVisible (*presetButton);
}

PresetBrowserDialog::~PresetBrowserDialog() = default;

void PresetBrowserDialog::setStyle (int newStyle)
{
    style = newStyle;
    presetButton->style = newStyle;
    presetButton->updateStyle();
    presetButton->repaint();
    resized();
    repaint();
}

void PresetBrowserDialog::setDropOverlayShown (bool shown)
{
    if (shown == dropOverlayShown)
        return;
    dropOverlayShown = shown;
    repaint();
}

void PresetBrowserDialog::resized()
{
    panelBounds = style == macroPage ? juce::Rectangle<int> (0, 104, 536, 664) : juce::Rectangle<int> (0, 0, 536, 720);
    panelBounds.setX ((getWidth() - panelBounds.getWidth()) / 2);
    presetButton->setBounds (panelBounds.getX() + 16, panelBounds.getY() + 16, panelBounds.getWidth() - 32, 44);
    bottomFade->setBounds (panelBounds.withTop (panelBounds.getBottom() - 40));
}

void PresetBrowserDialog::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::panelBackground);
    g.fillRect (panelBounds);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText (dropOverlayShown ? "Drop a Pack to Import" : "Presets", panelBounds, juce::Justification::centred);
}

void PresetBrowserDialog::mouseDown (const juce::MouseEvent& event)
{
    if (!panelBounds.contains (event.getPosition()))
        sendActionMessage ("hide preset browser");
}

void PresetBrowserDialog::actionListenerCallback (const juce::String&)
{
}

void PresetBrowserDialog::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
}
