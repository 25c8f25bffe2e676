/*
 * Paints a placeholder view, the instrument's name centred on a dark background, at a size fixed
 * on construction.
 */
#include "RumblixAudioProcessorEditor.h"

namespace
{
constexpr float defaultZoom = 0.9f;
}

RumblixAudioProcessorEditor::RumblixAudioProcessorEditor (RumblixAudioProcessor& owner) : juce::AudioProcessorEditor (owner)
{
    // At 0.9 the base 1176 x 808 rounds to 1058 x 727.
    setSize (juce::roundToInt (baseWidth * defaultZoom), juce::roundToInt (baseHeight * defaultZoom));
}

RumblixAudioProcessorEditor::~RumblixAudioProcessorEditor() = default;

void RumblixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15161a));
    g.setColour (juce::Colour (0xfffcc400));
    g.setFont (28.0f);
    g.drawText ("Rumblix", getLocalBounds(), juce::Justification::centred);
}
