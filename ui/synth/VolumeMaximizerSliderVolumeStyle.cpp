/*
 * Draws the master volume fader's handle and defines the thumb travel that the maximizer style
 * shares through insetLayout. JUCE asks getSliderLayout for the area and derives from it the
 * sliderPos on which drawLinearSlider centres the handle.
 */
#include "VolumeMaximizerSliderVolumeStyle.h"

#include "shared/identifiers/ThemePalette.h"

VolumeMaximizerSliderVolumeStyle::~VolumeMaximizerSliderVolumeStyle() = default;

juce::Slider::SliderLayout VolumeMaximizerSliderVolumeStyle::insetLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The inset is half the handle's height, so the handle stays inside at both ends. It is capped
    // at half the slider: a height of 10 gives 5 and no travel.
    layout.sliderBounds = slider.getLocalBounds().reduced (0, juce::jmin (travelInset, slider.getHeight() / 2));
    return layout;
}

juce::Slider::SliderLayout VolumeMaximizerSliderVolumeStyle::getSliderLayout (juce::Slider& slider)
{
    return insetLayout (slider);
}

void VolumeMaximizerSliderVolumeStyle::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos,
                                                         float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto handle = juce::Colours::white;
    auto grip = ThemePalette::legendText;
    if (! slider.isMouseOverOrDragging())
    {
        handle = handle.withAlpha ((juce::uint8) 0xbf);
        grip = grip.withAlpha ((juce::uint8) 0xbf);
    }

    const float cx = (float) x + (float) width / 2.0f;
    g.setColour (handle);
    g.fillRoundedRectangle (cx - 16.0f, sliderPos - 8.0f, 32.0f, 16.0f, 2.0f);

    g.setColour (grip);
    // Each line is 1 px high, so their centres lie at -4, 0 and +4 px around the thumb's centre.
    for (float offset : { -4.5f, -0.5f, 3.5f })
        g.fillRect (cx - 12.0f, sliderPos + offset, 24.0f, 1.0f);
}
