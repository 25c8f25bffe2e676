/*
 * Paints an opaque strip with a one-pixel separator on its right edge and an accent disc near the
 * top left; tree and editor are just stored.
 */
#include "SideNavBar.h"

#include "shared/identifiers/ThemePalette.h"

SideNavBar::SideNavBar (juce::ValueTree tree, RumblixAudioProcessorEditor& owner) : stateTree (tree), editor (owner)
{
    setOpaque (true);
}

SideNavBar::~SideNavBar() = default;

void SideNavBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::topBarBackground);
    g.setColour (ThemePalette::separator);
    g.fillRect (getLocalBounds().removeFromRight (1));
    g.setColour (ThemePalette::accent);
    g.fillEllipse (16.0f, 16.0f, 24.0f, 24.0f);
}
