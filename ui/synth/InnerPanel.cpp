/*
 * Paints the rounded background card and keeps the title text and colour ready for drawTitle(),
 * which works whether or not the background is switched off.
 */
#include "InnerPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

InnerPanel::InnerPanel (RumblixAudioProcessorEditor& owner, const juce::String& titleText, juce::Colour colour,
                        bool withoutBackground)
    : editor (owner), title (titleText), titleColour (colour), noBackground (withoutBackground)
{
}

InnerPanel::~InnerPanel() = default;

void InnerPanel::paint (juce::Graphics& g)
{
    if (noBackground)
        return;

    juce::Path card;
    // At 300 px wide the card runs from 16 to 284. Below 32 px the size is held at 0 instead of
    // going negative.
    card.addRoundedRectangle (16.0f, 16.0f, (float) juce::jmax (0, getWidth() - 32),
                              (float) juce::jmax (0, getHeight() - 32), 8.0f, 8.0f, true, true, true, true);
    g.setColour (ThemePalette::innerPanelBackground);
    g.fillPath (card);
}

void InnerPanel::drawTitle (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (titleColour);
    g.drawText (title, area, juce::Justification::centredLeft, true);
}
