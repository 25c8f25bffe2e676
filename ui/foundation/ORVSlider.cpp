/*
 * Builds the slider with jumping to the pressed position switched off.
 */
#include "ORVSlider.h"

ORVSlider::ORVSlider() : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox)
{
    setSliderSnapsToMousePosition (false);
}

ORVSlider::~ORVSlider() = default;
