#include "SampleComboBox.h"

SampleComboBox::SampleComboBox (RumblixAudioProcessorEditor&, const juce::String& componentName) : juce::ComboBox (componentName)
{
}

SampleComboBox::~SampleComboBox() = default;
