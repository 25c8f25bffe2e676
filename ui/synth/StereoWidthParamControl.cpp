#include "StereoWidthParamControl.h"

StereoWidthParamControl::StereoWidthParamControl (RumblixAudioProcessorEditor&, const juce::String&)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
}

StereoWidthParamControl::~StereoWidthParamControl() = default;
