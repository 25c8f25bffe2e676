#pragma once

#include "AudioBuffer.h"
#include "ModuleInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Node;

namespace orv
{
class ParamInfoProvider;
}

/** Abstract base of every DSP module.

    Holds the module's catalogue descriptor, the engine context the processor and
    the settings push into it (rate, tempo, host position, tuning, phase-reset mode),
    its enabled flag, its input nodes and its owned output ports.

    Threads: constructed, prepared and configured on the message thread; process,
    processBypassed and sumInputs run on the audio thread. The input list and the
    output map are fixed after construction, so getOutput may run anywhere. Fields
    the message thread changes while audio runs are atomic; a change takes effect
    with the next sub-block.
*/
class ModuleBase : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ModuleBase (const ModuleInfo& moduleInfo);
    ~ModuleBase() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** One-time setup after the outputs are declared. */
    virtual void init() = 0;
    /** Back to the silent initial state; never allocates. */
    virtual void reset() = 0;
    /** Stores the rate, resets and computes rate-dependent state. Message thread. */
    virtual void prepare (double newSampleRate, int blockSize) = 0;
    /** Gathers the inputs and computes n samples (n <= 128) into every output. */
    virtual void process (int numSamples) = 0;
    /** Runs instead of process while the module is disabled or the voice is silent. */
    virtual void processBypassed (int numSamples);

    /** A named live value for the editor's displays. */
    virtual float getValue (const juce::String& name);

    virtual float getTempo();
    virtual void setTempo (float beatsPerMinute);

    virtual void addInput (Node* node);
    /** Declares an output port; a name already taken returns the existing port unchanged. */
    virtual orv::AudioBuffer* addOutput (const juce::String& name, const juce::String& type);
    /** The output of that name (case-sensitive), or nullptr. */
    virtual orv::AudioBuffer* getOutput (const juce::String& name);

    virtual void setEnabled (bool shouldBeEnabled);
    virtual bool isEnabled();

    virtual juce::String getID();

    virtual int getOversamplingFactor();
    virtual void setOversamplingFactor (int factor);

    virtual void setPhaseResetMode (int mode);
    int getPhaseResetMode() const noexcept { return phaseResetMode.load (std::memory_order_relaxed); }

    /** A named table of the module (the LFO's wave tables); nullptr by default. */
    virtual const std::vector<float>* getTable (const juce::String& name);

    /** The module's parameters, for the modulation-destination menus: those bound at
        construction, in binding order. */
    virtual std::vector<orv::ParamInfoProvider*> getParams();

    /** Records a parameter bound by the module's constructor (see ModuleBinder). */
    void addBoundParam (orv::ParamInfoProvider* param) { boundParams.push_back (param); }

    /** A parameter or input the tables did not provide: the module keeps a stand-in
        (a parameter at a neutral default, or a node nothing connects to, so it reads
        silence) and the identifier is listed for the start-up check. */
    juce::RangedAudioParameter* keepStandInParam (std::unique_ptr<juce::RangedAudioParameter> param);
    Node* keepStandInNode (std::unique_ptr<Node> node);
    const juce::StringArray& getMissingBindings() const noexcept { return missingBindings; }

    /** Forgets note state (held keys, running envelopes). */
    virtual void resetVoice();

    virtual void setTuneInHz (float hertz);
    virtual void setTuningScale (float ratio);
    float getTuningScale() const noexcept { return tuningScale.load (std::memory_order_relaxed); }
    virtual void setDelayTime (float seconds);
    virtual void setUseDelayedOutput (bool shouldUse);

    /** Marks a module whose outputs only readers that skip disabled sources take, and
        whose processBypassed does nothing else: while it is disabled the render pass
        leaves it out. Message thread, before audio runs. */
    void setSkippedWhileDisabled (bool shouldSkip) noexcept { skippedWhileDisabled = shouldSkip; }
    bool isSkippedWhileDisabled() const noexcept { return skippedWhileDisabled; }

    /** Set by the render pass (audio thread) when it left the module out in the current
        sub-block: summing then treats it as disabled, so a module switched on after its
        turn is not read before it has run. */
    bool skippedThisPass = false;
    /** Whether the module was enabled when its turn came in the render pass (1) or not
        (0, also when left out); set through markTurn. Summing reads this instead of
        asking the module again, so every reader in a sub-block sees what the module
        itself saw. -1 until a pass has visited the module (a level that never runs):
        summing then asks skippedThisPass and isEnabled. */
    std::int8_t enabledAtTurn = -1;

    /** The render pass records the module's turn (audio thread). */
    void markTurn (bool wasEnabled) noexcept
    {
        const std::int8_t value = wasEnabled ? 1 : 0;
        if (enabledAtTurn != value)
        {
            enabledAtTurn = value;
            turnChanges.fetch_add (1, std::memory_order_relaxed);
        }
    }
    /** Grows whenever any module's enabledAtTurn changes: summing's memos of which
        sources a list takes hold while it stays the same. */
    static std::uint64_t turnChangeCount() noexcept { return turnChanges.load (std::memory_order_relaxed); }

    /** Fills each input node's buffer from the outputs connected to it; audio thread. */
    void sumInputs (int firstInput, int lastInput, int numSamples) noexcept;
    /** sumInputs over every input. */
    void sumAllInputs (int numSamples) noexcept;
    /** Sums inputs first..last straight into destinations[0..last - first] instead of
        the buffers of connected input nodes (which keep what they held): a module that
        would only copy an input to an output takes the sum there without the copy. n
        samples of each destination are written, the same samples sumInputs followed by
        a copy gives: an unconnected node's own buffer, or silence when no source is
        enabled. Audio thread. */
    void sumInputsInto (int firstInput, int lastInput, orv::AudioBuffer* const* destinations, int numSamples) noexcept;

    const ModuleInfo& getInfo() const noexcept { return info; }
    const std::vector<Node*>& getInputs() const noexcept { return inputs; }
    const std::map<std::string, std::unique_ptr<orv::AudioBuffer>>& getOutputs() const noexcept { return outputs; }

    /** Transport of the current host block, written by the processor before the block. */
    void setHostPosition (juce::int64 timeInSamples, bool isPlaying) noexcept;

protected:
    std::atomic<int> phaseResetMode { 1 };
    double sampleRate = 44100.0;
    double sampleDuration = 1.0 / 44100.0;
    juce::int64 hostTimeInSamples = 0;
    bool hostIsPlaying = false;
    std::atomic<float> tuningScale { 1.0594631f };
    std::atomic<float> tuneRatio { 1.0f };
    std::atomic<float> tempo { 120.0f };
    ModuleInfo info;
    std::atomic<float> delayTime { 0.005f };
    std::atomic<bool> useDelayedOutput { true };
    std::atomic<bool> enabled { true };
    std::vector<Node*> inputs;
    std::map<std::string, std::unique_ptr<orv::AudioBuffer>> outputs;
    int oversamplingFactor = 0;

private:
    static inline std::atomic<std::uint64_t> turnChanges { 0 };
    bool skippedWhileDisabled = false;
    std::vector<orv::ParamInfoProvider*> boundParams;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> standInParams;
    std::vector<std::unique_ptr<Node>> standInNodes;
    juce::StringArray missingBindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleBase)
};

/** Second base of every module class; the module keeps pointers to its own parameters. */
class ParamProvider
{
public:
    virtual ~ParamProvider() = default;
};
