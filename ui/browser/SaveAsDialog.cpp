#include "SaveAsDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

SaveAsDialog::SaveAsDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
}

SaveAsDialog::~SaveAsDialog() = default;

void SaveAsDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::dialogDim);
    const auto panel = getLocalBounds().withSizeKeepingCentre (380, 220);
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Save Preset", panel, juce::Justification::centred);
}
