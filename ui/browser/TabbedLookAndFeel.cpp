/*
 * Replaces the stock tab shapes with plain text coloured by the button's toggle state.
 */
#include "TabbedLookAndFeel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

TabbedLookAndFeel::TabbedLookAndFeel() = default;
TabbedLookAndFeel::~TabbedLookAndFeel() = default;

int TabbedLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    // SettingsTabs places its accent bar at index * tabWidth, so the tabs must really have this
    // width whatever their text.
    return tabWidth;
}

void TabbedLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (button.getToggleState() ? ThemePalette::accent : ThemePalette::textSecondary);
    g.drawText (button.getButtonText(), juce::Rectangle<int> (0, 0, button.getWidth(), tabTextHeight),
                juce::Justification::centred, false);
}

// Empty, so the base look's drawing behind the front tab is left out.
void TabbedLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}
