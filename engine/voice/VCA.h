#pragma once

#include "engine/graph/ModuleBase.h"

#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class FloatParam;

/** Module: the voice amplifier. Multiplies five audio channels by the amplitude
    envelope: "in0", "in1" and "in4" by "modIn", "in2" and "in3" (the sampler path)
    by the delayed envelope "modInDelayed_ADSR1". "modInDelayed_ADSR4" and the
    "level" parameter are bound but not read.

    Constructed and prepared on the message thread; process and processBypassed on
    the audio thread. Holds no state between blocks.
*/
class ADSR;

class VCA : public ModuleBase, public ParamProvider
{
public:
    VCA (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~VCA() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** The "bypassAttackSampler" setting: the sample path plays with the hidden envelope. */
    void setSampleDecayOnly (bool decayOnly) noexcept { sampleDecayOnly.store (decayOnly, std::memory_order_relaxed); }
    bool isSampleDecayOnly() const noexcept { return sampleDecayOnly.load (std::memory_order_relaxed); }
    /** The envelope this amplifier follows (set by the synth manager). */
    void setAmplitudeEnvelope (ADSR* envelope) noexcept { amplitudeEnvelope = envelope; }

private:
    enum Input
    {
        in0, in1, in2, in3, in4, modIn, modInDelayedADSR1, modInDelayedADSR4
    };

    orv::FloatParam* levelParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    std::atomic<bool> sampleDecayOnly { false };
    ADSR* amplitudeEnvelope = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCA)
};
} // namespace orv
