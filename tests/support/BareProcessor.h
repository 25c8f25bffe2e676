/*
 * Fills in the pure virtual methods of juce::AudioProcessor with empty bodies and fixed answers,
 * so that an object can be created without any audio engine behind it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A juce::AudioProcessor that does nothing, for hosting parameter trees outside the
    instrument (tests and the preset generator). */
class BareProcessor : public juce::AudioProcessor
{
public:
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    /* Leaves the buffer as it came in. The using line below keeps the base class's double overload
       visible, which this override would otherwise hide. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    const juce::String getName() const override { return "Bare"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    /* JUCE asks for at least one program, even where programs are not supported. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Writes nothing, so parameter state has to be saved by other means. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
