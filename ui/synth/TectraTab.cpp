/*
 * Joins the spectrum display, the keyboard and the frequency legend on one logarithmic axis. The
 * constructor hands the same mapping to the display and the legend, and resized uses it to give
 * the keyboard its split, so the three agree on where 64 Hz lies.
 */
#include "TectraTab.h"

#include "shared/identifiers/ThemePalette.h"

#include <cmath>

namespace
{
const float ln11 = std::log (11.0f);
constexpr int bandHeight = 203; // display band: header and display, above the keyboard
constexpr int headerHeight = 49;
} // namespace

float TectraTab::frequencyToAxis (float f)
{
    // 64 Hz gives ln(2.478) / ln 11 = 0.3785. The frequency must be above 7 Hz, where the
    // logarithm's argument reaches zero.
    return std::log (1.0f + 10.0f * (f - 30.0f) / 230.0f) / ln11;
}

float TectraTab::axisToFrequency (float p)
{
    return (std::exp (p * ln11) - 1.0f) / 10.0f * 230.0f + 30.0f;
}

TectraTab::TectraTab (RumblixAudioProcessorEditor& ed)
    : display (ed, subLevelID, overtonesLevelID, intensityID, moduleID),
      keyboard (ed),
      legend (ed),
      freqToPosition (&TectraTab::frequencyToAxis),
      positionToFreq (&TectraTab::axisToFrequency),
      editor (ed)
{
    display.freqToNormalizedPosition = freqToPosition;
    addAndMakeVisible (display);
    addAndMakeVisible (keyboard);

    legend.labelFrequencies = { 30, 64, 260 };
    legend.dividerFrequencies = { 64 };
    legend.unitStyle = 2;
    legend.showBandNames = false;
    legend.lineColour = ThemePalette::mutedA;
    legend.showHoverReadout = false;
    // The legend is added last and lies over the pads, so it must let clicks through to them.
    legend.setInterceptsMouseClicks (false, false);
    legend.setWantsKeyboardFocus (false);
    legend.frequencyToPosition = freqToPosition;
    legend.positionToFrequency = positionToFreq;
    addAndMakeVisible (legend);
}

TectraTab::~TectraTab() = default;

void TectraTab::paint (juce::Graphics& g)
{
    const auto h = (float) juce::jmin (getHeight(), bandHeight);
    juce::Path band;
    band.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), h, 8.0f, 8.0f, true, true, false, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (band);
}

void TectraTab::resized()
{
    const int w = getWidth(), h = getHeight();
    legend.setBounds (0, 0, w, 228);

    const int b = juce::jmin (h, bandHeight);
    displayArea = { 0, headerHeight, w, juce::jmax (0, b - headerHeight) };
    display.setBounds (displayArea);

    // Must come before setBounds, since the keyboard reads splitX in its resized.
    keyboard.splitX = (int) ((float) display.getWidth() * freqToPosition (64.0f));
    keyboard.setBounds (0, b, w, h - b);
}
