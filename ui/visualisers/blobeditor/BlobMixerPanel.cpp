#include "BlobMixerPanel.h"

#include "shared/identifiers/ThemePalette.h"

BlobMixerPanel::BlobMixerPanel (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree)
    : presetBar (editor, blobTree), controlLayout (editor, blobTree)
{
    setOpaque (true);
    addAndMakeVisible (presetBar);
    addAndMakeVisible (controlLayout);
}

BlobMixerPanel::~BlobMixerPanel() = default;

void BlobMixerPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textPrimary);
    g.drawText ("Blob Mixer", getLocalBounds().withTrimmedTop (96).withHeight (52).reduced (16, 0),
                juce::Justification::centredLeft);
}

void BlobMixerPanel::resized()
{
    const int width = std::max (getWidth() - 32, 0);
    presetBar.setBounds (16, 16, width, std::min (std::max (getHeight() - 32, 0), 64));
    controlLayout.setBounds (16, 148, width, std::max (getHeight() - 164, 0));
}
