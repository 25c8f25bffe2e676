#include "AboutPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

AboutPanel::AboutPanel (RumblixAudioProcessorEditor& owner)
    : editor (owner), buildDate (juce::Time::getCompilationDate().toString (true, true))
{
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    g.drawText (buildDate, getLocalBounds(), juce::Justification::centred);
}
