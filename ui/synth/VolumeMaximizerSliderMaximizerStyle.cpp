/*
 * Draws the maximizer threshold as two arrow images, one at each side of the slider. Every paint
 * picks a colour from the slider's value and pointer state, recolours the images if it differs
 * from the last one, and then draws them level with the thumb. The thumb travel comes from the
 * volume style, so equal positions on both sliders line up.
 */
#include "VolumeMaximizerSliderMaximizerStyle.h"

#include "BinaryData.h"
#include "MasterVolumeLimiterSlider.h"
#include "VolumeMaximizerSliderVolumeStyle.h"
#include "shared/identifiers/ThemePalette.h"

VolumeMaximizerSliderMaximizerStyle::VolumeMaximizerSliderMaximizerStyle()
{
    leftHandle = orv::Drawable::fromData (BinaryData::master_slider_maximizer_handle_left_svg,
                                          BinaryData::master_slider_maximizer_handle_left_svgSize);
    rightHandle = orv::Drawable::fromData (BinaryData::master_slider_maximizer_handle_right_svg,
                                           BinaryData::master_slider_maximizer_handle_right_svgSize);
    recolour (ThemePalette::textSecondary);
}

VolumeMaximizerSliderMaximizerStyle::~VolumeMaximizerSliderMaximizerStyle() = default;

// Swaps one exact colour for another inside the images, so currentColour must match what they
// contain; if the two drift apart, the next swap finds nothing to replace.
void VolumeMaximizerSliderMaximizerStyle::recolour (juce::Colour colour)
{
    if (colour == currentColour)
        return;
    for (auto* handle : { leftHandle.get(), rightHandle.get() })
        if (handle != nullptr && handle->get() != nullptr)
            handle->get()->replaceColour (currentColour, colour);
    currentColour = colour;
}

juce::Colour VolumeMaximizerSliderMaximizerStyle::arrowColour (double thresholdDb, bool hoveredOrDragged)
{
    // The off state is tested first, so hovering does not light the arrows while the maximizer is
    // off.
    if (! MasterVolumeLimiterSlider::isMaximizerOn ((float) thresholdDb))
        return ThemePalette::outline;
    return hoveredOrDragged ? ThemePalette::textPrimary : ThemePalette::textSecondary;
}

juce::Slider::SliderLayout VolumeMaximizerSliderMaximizerStyle::getSliderLayout (juce::Slider& slider)
{
    return VolumeMaximizerSliderVolumeStyle::insetLayout (slider);
}

void VolumeMaximizerSliderMaximizerStyle::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos,
                                                            float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Stored before the early return, so the position is kept even when the images failed to load.
    lastSliderPos = sliderPos;
    if (leftHandle == nullptr || rightHandle == nullptr || leftHandle->get() == nullptr || rightHandle->get() == nullptr)
        return;

    recolour (arrowColour (slider.getValue(), slider.isMouseOverOrDragging()));

    // The left arrow takes its width first and the right one gets the rest: a width of 14 gives 10
    // and 4, so they do not overlap.
    const int leftWidth = juce::jmin (width, 10);
    const int rightWidth = juce::jmin (width - leftWidth, 10);
    leftHandle->get()->drawWithin (g, { (float) x, sliderPos - 5.0f, (float) leftWidth, 10.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    rightHandle->get()->drawWithin (g, { (float) (x + width - rightWidth), sliderPos - 5.0f, (float) rightWidth, 10.0f },
                                    juce::RectanglePlacement::stretchToFit, 1.0f);
}
