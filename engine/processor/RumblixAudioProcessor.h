#pragma once

#include "engine/graph/AudioGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class AudioRecorder;
class FXManager;
class MacroAudioParameter;
class FilterResponseManager;
class MacroManager;
class ModulationManager;
class NodeManager;
class ParamManager;
class PresetManager;
class SampleManager;
class VisualiserSink;
class PackImporter;
class PackExporter;
class SettingsManager;
class SynthManager;

namespace orv
{
class AudioBuffer;
class KeyFollow;
} // namespace orv

/** The instrument's plug-in processor and the root of the engine: builds every
    manager in a fixed order, lays down the fixed wiring, renders the graph in
    sub-blocks of at most 64 samples with MIDI handled sample-accurately (a sub-block
    ends early where a note-on would replace a note that has not sounded yet; queued
    computer-keyboard notes are played in order at sub-block starts, one quick tap
    after the other), cross-fades
    around preset loads, and saves and restores its state as a "PRESET" tree.

    Threads: construction and the editor on the message thread; the state calls on
    the message thread or any other thread the host uses (a restored state is applied
    before setStateInformation returns); prepareToPlay and processBlock on the audio
    thread, which never allocates, locks or waits (a first block after prepare
    included).
*/
class RumblixAudioProcessor : public juce::AudioProcessor
{
public:
    /** The longest sub-block rendered at once. */
    static constexpr int subBlockSize = 64;

    RumblixAudioProcessor();
    ~RumblixAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Made by the factory the GUI library registers (GuiFactories); null without one. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override { return "Rumblix"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    /** The state is in place when this returns: parameters, connections, effect slots,
        macros and sample, and the next block sounds after the usual fade-in. A newer
        restore replaces any load still waiting or running. Data that is not a complete
        "PRESET" state, or larger than a preset file may be (Preset::maxFileBytes,
        GuardedXmlReader's element count), is refused: the current state stays. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** True while audio callbacks arrive (one within the last 100 ms after a prepare). */
    bool isAudioRunning() const noexcept;

    SynthManager& getSynthManager() noexcept { return *synthManager; }
    ParamManager& getParamManager() noexcept { return *paramManager; }
    NodeManager& getNodeManager() noexcept { return *nodeManager; }
    FXManager& getFXManager() noexcept { return *fxManager; }
    MacroManager& getMacroManager() noexcept { return *macroManager; }
    SettingsManager& getSettingsManager() noexcept { return *settingsManager; }
    PresetManager& getPresetManager() noexcept { return *presetManager; }
    ModulationManager& getModulationManager() noexcept { return *modulationManager; }
    SampleManager& getSampleManager() noexcept { return *sampleManager; }
    /** What the processor feeds the visualisers through, made by the registered factory. */
    VisualiserSink* getVisualiserSink() noexcept { return visualiserSink.get(); }
    PackImporter& getPackImporter() noexcept { return *packImporter; }
    PackExporter& getPackExporter() noexcept { return *packExporter; }
    FilterResponseManager& getFilterResponseManager() noexcept { return *filterResponseManager; }
    AudioRecorder& getAudioRecorder() noexcept { return *audioRecorder; }

private:
    void handleMidi (const juce::MidiMessage& message, int offset) noexcept;
    void resetVoices() noexcept;
    void renderSubBlock (int numSamples, bool voiceActive) noexcept;
    void pushVisualisers (int numSamples) noexcept;

    int outputFadeState = 0;
    int appliedPresetCount = 0;
    float outputFadeGain = 1.0f;
    double currentSampleRate = 44100.0;
    juce::AudioBuffer<float> previewBuffer { 2, 512 };

    // Declared in this order so that the synth manager and its graph outlive every
    // other manager (members go in reverse order).
    std::unique_ptr<SynthManager> synthManager;
    std::unique_ptr<ParamManager> paramManager;
    std::unique_ptr<NodeManager> nodeManager;
    std::unique_ptr<FXManager> fxManager;
    std::unique_ptr<MacroManager> macroManager;
    std::unique_ptr<VisualiserSink> visualiserSink;
    std::unique_ptr<SettingsManager> settingsManager;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<ModulationManager> modulationManager;
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<FilterResponseManager> filterResponseManager;
    std::unique_ptr<AudioRecorder> audioRecorder;
    std::unique_ptr<PackImporter> packImporter;
    std::unique_ptr<PackExporter> packExporter;

    std::array<AudioGraph::Level*, 3> renderedLevels {};
    std::unique_ptr<orv::AudioBuffer> subBlockOutput;
    orv::AudioBuffer* outputLeft = nullptr;
    orv::AudioBuffer* outputRight = nullptr;
    MacroAudioParameter* macroA = nullptr;
    // What the spectra and the oscilloscope are fed from, after each sub-block.
    orv::AudioBuffer* masterEqOut0 = nullptr;
    orv::AudioBuffer* masterEqOut2 = nullptr;
    orv::AudioBuffer* masterEqOut4 = nullptr;
    orv::AudioBuffer* liveValuesOut0 = nullptr;
    orv::AudioBuffer* liveValuesOut2 = nullptr;
    juce::RangedAudioParameter* outputLevelParam = nullptr;
    std::array<float, 64> visualiserScratch {};
    orv::KeyFollow* keyFollow = nullptr;
    bool envelopeWasFinished = false;
    bool voicesWereActive = false;

    std::atomic<bool> prepared { false };
    std::atomic<juce::uint32> lastCallbackMs { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumblixAudioProcessor)
};
