#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "SlotEffectModule.h"

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the wave-folding effect of an effect slot.

    Each channel pair (in0/in1 synth, in2/in3 sampler) is summed to mono, folded by one
    of three curves ("Sine Fold", "Linear Fold", "Wavefolder") with a drive factor of
    1..10, cut by a Butterworth high-pass ("low", Hz) and low-pass ("high", Hz), scaled
    by the output gain ("outputVol", dB, at most x1.3) and mixed over both dry channels
    of the pair with the pair's dry/wet amount. Drive and output gain glide per sample,
    the cutoffs and dry/wet amounts once per block.

    Bound at construction (message thread); prepare, reset, process and
    processBypassed run on the audio thread and never allocate except prepare.
*/
class Waveshaper : public SlotEffectModule
{
public:
    Waveshaper (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Waveshaper() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Copies in0/in1 to out0/out1; out2 and out3 keep what they held. */
    void processBypassed (int numSamples) override;

    /** One sample through fold curve `type` (0 sine, 1 linear, 2 wavefolder; any
        other index passes x unchanged) at drive d. */
    static float foldSample (int type, float x, float drive) noexcept;

    /** Highest linear output gain: +3 dB is capped here. */
    static constexpr float maxOutputGain = 1.3f;

private:
    float outputGainFor (float decibels) const noexcept;

    orv::FloatParam* driveParam = nullptr;
    orv::FloatParam* outputVolParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    ButterworthFilter lowPassCh0 { ButterworthFilter::lowPass };
    ButterworthFilter highPassCh0 { ButterworthFilter::highPass };
    ButterworthFilter lowPassCh1 { ButterworthFilter::lowPass };
    ButterworthFilter highPassCh1 { ButterworthFilter::highPass };

    juce::SmoothedValue<float> dryWetCh0Smoother;
    juce::SmoothedValue<float> dryWetCh1Smoother;
    juce::SmoothedValue<float> lowCutSmoother;
    juce::SmoothedValue<float> highCutSmoother;
    juce::SmoothedValue<float> driveSmoother;
    juce::SmoothedValue<float> outputGainSmoother;

    orv::AudioBuffer wetCh0;
    orv::AudioBuffer wetCh1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveshaper)
};
} // namespace orv
