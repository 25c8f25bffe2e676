/*
 * Builds the synth and sampler boxes for one module id and registers both with the inherited fade
 * container, so that one fade drives the pair.
 */
#include "DryWetParamControls.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"

namespace
{
std::unique_ptr<juce::Drawable> svg (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}
} // namespace

DryWetParamControls::DryWetParamControls (RumblixAudioProcessorEditor& e, juce::String moduleId)
    : editor (e),
      synthControl (e, moduleId + "-drywetCh0", ThemePalette::synthChannel,
                    svg (BinaryData::synth_icon_svg, BinaryData::synth_icon_svgSize), 0.0f),
      sampleControl (e, moduleId + "-drywetCh1", ThemePalette::samplerChannel,
                     svg (BinaryData::sample_icon_svg, BinaryData::sample_icon_svgSize), 1.5f)
{
    fadeAmount = 0.0f;
    // 2 is neither of the directions 0 and 1 that the effect frame passes when it starts a fade.
    fadeDirection = 2;
    addAndMakeVisible (synthControl);
    addAndMakeVisible (sampleControl);
    fadingComps.push_back (&synthControl);
    fadingComps.push_back (&sampleControl);
}

DryWetParamControls::~DryWetParamControls()
{
    // Stopped first, so that no tick reaches boxes that are already being destroyed.
    stopTimer();
}

void DryWetParamControls::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // For a width of 168, c is 80 and d is 8, so the second box starts at 88 and is also 80 wide.
    const int c = juce::jmin (w, static_cast<int> (w * 0.5) - 4);
    synthControl.setBounds (0, 0, c, h);
    const int d = juce::jmin (w - c, 8);
    sampleControl.setBounds (c + d, 0, w - c - d, h);
}
