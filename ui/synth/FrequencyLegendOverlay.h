#pragma once

#include "shared/identifiers/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <vector>

class RumblixAudioProcessorEditor;

/** The frequency legend laid over a spectrum-like display. For now a stand-in that
    keeps the settings its owners give it and draws nothing, so the panels can be laid
    out around it.

    Message thread only.
*/
class FrequencyLegendOverlay : public juce::Component
{
public:
    explicit FrequencyLegendOverlay (RumblixAudioProcessorEditor& editor);
    ~FrequencyLegendOverlay() override;

    int unitStyle = 1;
    bool showBandNames = true;
    bool showHoverReadout = false;
    RumblixAudioProcessorEditor& editor;
    std::vector<int> labelFrequencies { 65, 260, 1000, 10000 };
    std::vector<int> dividerFrequencies;
    std::function<float (float)> frequencyToPosition = [] (float f) { return std::log2 (f / 20.0f) / 10.0f; };
    std::function<float (float)> positionToFrequency = [] (float p) { return 20.0f * std::exp2 (10.0f * p); };
    juce::Colour lineColour = ThemePalette::mutedA;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyLegendOverlay)
};
