#include "SynthPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

SynthPanel::SynthPanel (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    setOpaque (true);
}

SynthPanel::~SynthPanel() = default;

void SynthPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (getLocalBounds().reduced (8).toFloat(), 8.0f);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Synth", getLocalBounds(), juce::Justification::centred);
}
