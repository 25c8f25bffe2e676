/*
 * Draws a single key whose fill depends on lit, a plain field, so code that changes it must also
 * call repaint.
 */
#include "TectraKeyComponent.h"

#include "shared/identifiers/ThemePalette.h"

TectraKeyComponent::TectraKeyComponent()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

TectraKeyComponent::~TectraKeyComponent() = default;

void TectraKeyComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (lit ? ThemePalette::tectra : ThemePalette::innerPanelBackground);
    g.fillRoundedRectangle (area, 1.0f);
    g.setColour (ThemePalette::mutedA);
    // The half-pixel inset keeps the 1 px outline inside the key's bounds.
    g.drawRoundedRectangle (area.reduced (0.5f), 1.0f, 1.0f);
}
