#include "MacroEditDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

MacroEditDialog::MacroEditDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    setOpaque (true);
}

MacroEditDialog::~MacroEditDialog() = default;

void MacroEditDialog::refresh()
{
    repaint();
}

void MacroEditDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Macros", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}
