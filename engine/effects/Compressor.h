#pragma once

#include "shared/dsp/GainReductionLookahead.h"
#include "SlotEffectModule.h"
#include "engine/graph/Delay.h"

#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the compressor effect of an effect slot.

    One detector (in0 + in2, or in2 alone with "sidechainon") drives a hard-knee gain
    computer (dB) with a fixed fast attack and the "release" time (s); its reduction
    passes a 5 ms lookahead ramp, gets "outGain" (dB) added and scales all four
    channels; each pair (in0/in1 "drywetCh0", in2/in3 "drywetCh1") is then crossfaded
    with its dry input. Publishes "maxGR" (dB) and "maxRMS" (dB) for the display.

    Bound at construction (message thread); prepare and reset on the message thread
    (or between blocks); process and processBypassed on the audio thread, which never
    allocates; getValue from any thread (reads the meters the audio thread publishes
    once per block as atomics).
*/
class Compressor : public SlotEffectModule
{
public:
    Compressor (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Compressor() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Passes all four channels through unchanged. */
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;

    /** Level of each sample in dB, 20 log10 |x|, at least -100 (also for 0 and NaN),
        within 3e-5 dB of the library logarithm up to full scale; +inf for infinite samples. */
    static void levelsDb (const float* samples, float* levels, int numSamples) noexcept;
    /** 10^((db + offsetDb) / 20) for each value, 0 where that sum is -100 or less (or
        NaN); within 2e-6 (relative) of the library power and exactly 1 at 0 dB. */
    static void gainsFromDb (const float* db, float offsetDb, float* gains, int numSamples) noexcept;

private:
    static float rms (const orv::AudioBuffer& port, int numSamples) noexcept;

    orv::BoolParam* sidechainonParam = nullptr;
    orv::FloatParam* thresholdParam = nullptr;
    orv::FloatParam* kneeParam = nullptr;
    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* releaseParam = nullptr;
    orv::FloatParam* ratioParam = nullptr;
    orv::FloatParam* outGainParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    float gainReduction = 0.0f; // dB; survives resets
    double attackCoefficient = 0.5;
    double releaseCoefficient = 0.0;

    orv::AudioBuffer detector, reductionDb, linearGain, display;
    GainReductionLookahead lookahead;
    Delay detectorDelay;

    juce::SmoothedValue<float> levelMeter, reductionMeter, mix0, mix1;

    // The meters as last published for the display (dB).
    std::atomic<float> publishedReduction { 0.0f };
    std::atomic<float> publishedLevel { -100.0f };

    void publishMeters() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compressor)
};
} // namespace orv
