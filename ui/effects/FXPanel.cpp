/*
 * Stacks the viewport above the strip; the strip is added last, so it is drawn over the five
 * pixels the two share.
 */
#include "FXPanel.h"

FXPanel::FXPanel (RumblixAudioProcessorEditor& e) : editor (e), strip (e), viewport (e, strip)
{
    juce::ignoreUnused (editor);
    addAndMakeVisible (viewport);
    addAndMakeVisible (strip);
}

FXPanel::~FXPanel() = default;

void FXPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = juce::jmin (h, 55);
    strip.setBounds (10, h - b + 10, juce::jmax (w - 20, 0), juce::jmax (b - 20, 0));
    viewport.setBounds (0, 0, w, h - b + 15);
}
