#pragma once

#include "LadderFilter.h"
#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBase.h"

#include <array>
#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the voice filter. Four ladder cores (LadderFilter), one per channel, in
    two pairs: "in0"/"in1" (synth path) and "in2"/"in3" (sampler path). They share
    one cutoff (Hz, modulated in steps of the tuning scale by "cutoffModIn" and the
    key follow, clamped to 6 .. upperCutoff), resonance and mode per block. While a
    pair is wet its filtered signal is multiplied by the amplitude envelope; the
    sampler pair uses the envelope delayed by 5 ms (optionally slew-limited). Each
    pair has its own smoothed dry/wet amount along a fixed curve.

    Threads: built and prepared on the message thread; process, processBypassed and
    reset on the audio thread. bypassAttackSampler and the cores' dcFix flags are
    written from the message thread and read once per block.
*/
class AnalogFilter : public ModuleBase, public ParamProvider
{
public:
    AnalogFilter (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~AnalogFilter() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;
    int getOversamplingFactor() override;
    void setOversamplingFactor (int factor) override;

    /** The "filterDcFix" setting, into all four cores. */
    void setDcFix (bool shouldFix) noexcept;

    /** Ladder core k (channel k). */
    orvdsp::LadderFilter& getCore (int k) noexcept { return cores[(size_t) k]; }

    /** The highest cutoff (Hz) at a sample rate: 12428.848, or below the Nyquist
        frequency where that lies above it. */
    static float upperCutoff (double sampleRate) noexcept;

    /** The dry/wet curve: 0 below 0, 1 from 1 on, linear between 13 table points. */
    static float dryWetCurve (float x) noexcept;

    /** The "bypassAttackSampler" setting: slew-limits the sampler pair's envelope. */
    void setSampleDecayOnly (bool shouldSlew) noexcept { bypassAttackSampler.store (shouldSlew, std::memory_order_relaxed); }
    bool isSampleDecayOnly() const noexcept { return bypassAttackSampler.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> bypassAttackSampler { false };

    orv::FloatParam* cutoffParam = nullptr;
    orv::FloatParam* resParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::BoolParam* keyfollowParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;
    orv::BoolParam* bypassSamplerEnvParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    std::array<orvdsp::LadderFilter, 4> cores;
    orvdsp::LadderFilter::Control control;
    float cutoffLimit = 12428.848f;
    std::array<juce::SmoothedValue<float>, 2> dryWet;
    Delay envelopeDelay;
    orv::AudioBuffer delayedEnvelope { 1, orv::AudioBuffer::portLength };
    float slew = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogFilter)
};
} // namespace orv
