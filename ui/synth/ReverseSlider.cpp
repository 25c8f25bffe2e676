#include "ReverseSlider.h"

ReverseSlider::~ReverseSlider() = default;

ReverseSlider::SliderAttachment::SliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                   ReverseSlider& slider)
    : juce::AudioProcessorValueTreeState::SliderAttachment (state, parameterId, slider)
{
    slider.parameter = state.getParameter (parameterId);
}

ReverseSlider::SliderAttachment::~SliderAttachment() = default;

void ReverseSlider::resetToDefault()
{
    // The parameter's own conversion gives the default, whatever its range's shape
    // (custom conversion functions, symmetric skew).
    if (parameter != nullptr)
        setValue ((double) parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::sendNotificationAsync);
}
