#include "SettingsPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

SettingsPanel::SettingsPanel (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    setOpaque (true);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Settings", getLocalBounds(), juce::Justification::centred);
}
