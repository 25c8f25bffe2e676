#pragma once

#include "MessageBroadcaster.h"
#include "MessageListener.h"
#include "Voice.h"
#include "engine/graph/AudioGraph.h"
#include "engine/parameters/XMLProvider.h"
#include "engine/parameters/ParamListener.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class NodeManager;
class ParamManager;
class PresetManager;
class SampleManager;

namespace orv
{
class ADSR;
class AnalogFilter;
class AnalogOscillator;
class ChoiceParam;
class Eq;
class KeyFollow;
class Output;
class Sample;
class Sampler;
class TectraOscillator;
class VCA;
} // namespace orv

/** Owns the module graph and turns notes into graph activity: voice choice ("mono",
    "duo"), key follow, note announcements (message 14), rendering levels, live
    values for the editor, phase lock, the hidden envelope that mirrors ADSR1's
    release, and the sampler's sample with its "SYNTH" state.

    Threads:
    - noteOn, noteOff, processGraph, drainKeyboardNotes and resetVoices run on the
      audio thread and never allocate or lock. Notes from the computer keyboard are
      queued with queueKeyboardNote (message thread) and played by the audio thread
      in order at the start of its sub-blocks, so the note state has one writer.
    - Everything else runs on the message thread. The sampler's data is replaced
      under the sampler's own lock, which the audio thread only try-locks.
*/
class SynthManager : public orv::MessageBroadcaster,
                     public orv::MessageListener,
                     public XMLProvider,
                     public XMLProvider::Listener,
                     public orv::ParamListener
{
public:
    SynthManager (ParamManager& params, NodeManager& nodes, PresetManager* presets = nullptr,
                  SampleManager* samples = nullptr);
    ~SynthManager() override;

    // Notes (audio thread).
    void noteOn (int channel, int note, int sampleOffset, float velocity) noexcept;
    void noteOff (int note, int sampleOffset) noexcept;

    /** Queues a computer-keyboard note for the audio thread; false when the queue is full. */
    bool queueKeyboardNote (bool isNoteOn, int note, float velocity) noexcept;
    /** Plays the queued keyboard notes in order at offset 0, channel 0 (audio thread).
        A note-on stays queued for a later sub-block while a tap released before it
        sounded still plays out its shortest gate, so each of many quick taps sounds. */
    void drainKeyboardNotes() noexcept;
    /** A voice holds a note that was released before it sounded and has not played yet
        (audio thread): a further note-on now would replace it. */
    bool isShortNotePending() const noexcept;
    /** Drops queued keyboard notes (keys pressed while no audio ran); before audio starts. */
    void discardKeyboardNotes() noexcept { keyboardFifo.reset(); }

    /** Renders every group of a level for n samples (audio thread). */
    void processGraph (AudioGraph::Level& level, int numSamples, bool active) noexcept;
    /** Returns every voice to free: no held key, envelopes idle (audio thread). */
    void resetVoices() noexcept;

    /** The first voice holds a key or its envelopes still run. */
    bool isFirstVoiceActive() const noexcept;
    /** Whether the voice sounded in the last rendered sub-block (false before any, and
        once the release has run out). Any thread; the audio thread writes it. */
    bool isVoiceSounding() const noexcept { return voiceSounding.load (std::memory_order_relaxed); }

    /** The live value "module-id-name" of a module; 0 for an unknown module. */
    float getModuleValue (const juce::String& path);
    /** The output buffer a port identifier names, or nullptr. */
    orv::AudioBuffer* getOutputBuffer (const juce::String& portId);

    /** Sets one host parameter (normalised) as a complete gesture; unknown ids do nothing. */
    static void setParameterById (ParamManager& params, const juce::String& paramID, float normalisedValue);

    /** Switches the phase lock of the oscillators and envelopes; applied on the first
        call and on every change. With settings given, stores "phaseLockEnginesOn". */
    void setPhaseLockEngines (bool on, juce::ValueTree* settings = nullptr);

    /** The "noteVelocityOn" setting, pushed by the settings manager. */
    void setNoteVelocityOn (bool useVelocity) noexcept { noteVelocityOn.store (useVelocity); }
    bool isNoteVelocityOn() const noexcept { return noteVelocityOn.load(); }
    /** The phase-lock option last passed to the modules. */
    bool isPhaseLockEnginesOn() const noexcept { return phaseLockOn; }

    orv::KeyFollow* getKeyFollow() const noexcept { return keyFollow; }
    AudioGraph& getGraph() noexcept { return graph; }
    const std::vector<std::unique_ptr<Voice>>& getVoices() const noexcept { return voices; }
    int getHeldCount() const noexcept { return heldCount; }

    // Sample state (message thread).
    bool setSample (orv::Sample* sample, bool fromState);
    void loadSampleByUuid (const juce::String& uuid, int rootNote, bool fromState);
    bool loadSampleByIndex (int index);
    void clearSample();
    void setSampleRootNote (int noteInOctave, int octave);
    void writeSampleState (const juce::String& name, const juce::String& uuid, int note);
    void removeSampleState();

    void stateChanged (const juce::ValueTree& newState) override;
    void stateAboutToChange (const juce::ValueTree& oldState) override;
    void handleMessage (const orv::Message& message) override;
    using orv::MessageBroadcaster::handleMessage;
    void paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue) override;

    /** Called by the audio callback with its output block and channel count (the recorder). */
    std::function<void (orv::AudioBuffer*, int)> recorderCallback;

    // Modules the engine and the settings reach directly.
    orv::AnalogOscillator* analogOscillator = nullptr;
    orv::TectraOscillator* tectraOscillator = nullptr;
    orv::AnalogFilter* analogFilter = nullptr;
    orv::VCA* vca = nullptr;
    orv::ADSR* adsr1 = nullptr;
    orv::ADSR* adsr2 = nullptr;
    orv::ADSR* adsr3 = nullptr;
    orv::ADSR* adsr4 = nullptr;
    orv::Eq* eq = nullptr;
    orv::Sampler* sampler = nullptr;
    orv::Output* output = nullptr;

private:
    Voice* chooseVoice() noexcept;
    bool isInShortestGate() const noexcept;
    void emptySampler();
    void resetHiddenEnvelope();

    struct KeyboardNote
    {
        bool isNoteOn;
        int note;
        float velocity;
    };

    ParamManager& params;
    PresetManager* presets;
    SampleManager* samples;
    orv::ChoiceParam* voicingParam = nullptr;
    int heldCount = 0;
    std::vector<std::unique_ptr<Voice>> voices;
    juce::uint32 ageCounter = 0;
    AudioGraph graph;
    orv::KeyFollow* keyFollow = nullptr;
    bool phaseLockKnown = false;
    bool phaseLockOn = false;
    juce::RangedAudioParameter* adsr1Release = nullptr;
    juce::RangedAudioParameter* adsr4Release = nullptr;
    std::atomic<bool> noteVelocityOn { true };
    std::atomic<bool> voiceSounding { false };

    juce::AbstractFifo keyboardFifo { 64 };
    std::array<KeyboardNote, 64> keyboardNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthManager)
};
