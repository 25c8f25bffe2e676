/*
 * Draws the compilation date, stored as text by the constructor, near the middle of a panel that
 * sets its own bounds.
 */
#include "AboutPanel.h"

#include "ui/foundation/LookAndFeel.h"

AboutPanel::AboutPanel (RumblixAudioProcessorEditor& owner)
    : editor (owner), buildDate (juce::Time::getCompilationDate().toString (true, true))
{
    setBounds (60, 56, 1100, 650);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffbfbfbf));
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (30.0f));
    // At 1100 x 650 the box starts at x = 490, y = 325.
    const juce::Rectangle<float> box ((float)(getWidth() / 2 - 60), (float)(getHeight() / 2), 120.0f, 20.0f);
    g.drawText (buildDate, box, juce::Justification::left, false);
}
