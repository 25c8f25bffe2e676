/*
 * Paints an opaque bar with a one-pixel separator along its bottom edge and a centred caption;
 * property changes are ignored.
 */
#include "TopBar.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

TopBar::TopBar (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    // JUCE skips drawing what lies behind an opaque component, so paint must fill the whole
    // bounds.
    setOpaque (true);
}

TopBar::~TopBar() = default;

void TopBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::topBarBackground);
    g.setColour (ThemePalette::separator);
    g.fillRect (getLocalBounds().removeFromBottom (1));
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText ("Top bar", getLocalBounds(), juce::Justification::centred);
}

void TopBar::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
}
