/*
 * Works out the slider area from the thumb radius and the slider's current size, and fetches the
 * shadow picture through JUCE's shared image cache.
 */
#include "ORVSliderLookAndFeel.h"

#include "BinaryData.h"

ORVSliderLookAndFeel::ORVSliderLookAndFeel()
    : trackShadow (juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                    BinaryData::slider_shadow_3_slice_2x_pngSize))
{
}

ORVSliderLookAndFeel::~ORVSliderLookAndFeel() = default;

int ORVSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 8;
}

juce::Slider::SliderLayout ORVSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int radius = getSliderThumbRadius (slider);
    juce::Slider::SliderLayout layout;
    // A 104-pixel-wide slider gets 104 - 26 = 78 pixels from x 13.
    layout.sliderBounds = { radius + 5, 0, juce::jmax (0, slider.getWidth() - (2 * radius + 10)), juce::jmax (0, slider.getHeight()) };
    return layout;
}
