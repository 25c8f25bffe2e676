#include "EditSampleDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

EditSampleDialog::EditSampleDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
}

EditSampleDialog::~EditSampleDialog() = default;

void EditSampleDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::dialogDim);
    const auto panel = getLocalBounds().withSizeKeepingCentre (420, 300);
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Edit Sample", panel, juce::Justification::centred);
}
