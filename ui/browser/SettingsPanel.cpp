/*
 * Paints the settings page's background and keeps the tabs at a fixed place, whatever the page's
 * size.
 */
#include "SettingsPanel.h"

#include "shared/identifiers/ThemePalette.h"

SettingsPanel::SettingsPanel (RumblixAudioProcessorEditor& owner) : editor (owner), tabs (owner)
{
    // Opaque means JUCE draws nothing behind, so paint must cover everything.
    setOpaque (true);
    addAndMakeVisible (tabs);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
}

void SettingsPanel::resized()
{
    tabs.setBounds (40, 56, 1040, 620);
}
