/*
 * Paints an opaque panel-coloured bar with a centred caption; property changes are ignored.
 */
#include "TopBarMacroPage.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

TopBarMacroPage::TopBarMacroPage (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    // This promises JUCE that paint covers every pixel, which its fillAll does; a translucent
    // background would need the flag removed.
    setOpaque (true);
}

TopBarMacroPage::~TopBarMacroPage() = default;

void TopBarMacroPage::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText ("Macro page top bar", getLocalBounds(), juce::Justification::centred);
}

void TopBarMacroPage::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
}
