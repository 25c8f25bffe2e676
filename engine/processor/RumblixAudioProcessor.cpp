#include "RumblixAudioProcessor.h"

#include "RumblixAudioProcessorEditor.h"

RumblixAudioProcessor::RumblixAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

RumblixAudioProcessor::~RumblixAudioProcessor() = default;

void RumblixAudioProcessor::prepareToPlay (double, int) {}

void RumblixAudioProcessor::releaseResources() {}

bool RumblixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet().isDisabled()
        && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void RumblixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* RumblixAudioProcessor::createEditor()
{
    return new RumblixAudioProcessorEditor (*this);
}

void RumblixAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void RumblixAudioProcessor::setStateInformation (const void*, int) {}

// The plug-in entry point that JUCE's wrappers call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RumblixAudioProcessor();
}
