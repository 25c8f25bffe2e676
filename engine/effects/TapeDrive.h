#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "InternalSetting.h"
#include "SlotEffectModule.h"
#include "TapeChannelProcessor.h"

#include <array>
#include <memory>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the tape drive effect of an effect slot.

    Channels come as two pairs (A = in0/in1, "drywetCh0"; B = in2/in3, "drywetCh1").
    Each pair is summed to mono, run through its own tape chain (hysteresis
    saturation set by "drive", loss, hiss set by "noise" and following the voice
    envelope on "noiseADSRIn", wow and flutter set by "wobble"), cut by a high-pass
    at "low" and a low-pass at "high" (Hz, held to 10..20000), and mixed back into
    both channels of its pair. "tone" has no effect.

    Bound at construction (message thread); prepare and reset on the message thread
    (or between blocks); process and processBypassed on the audio thread, which
    never allocates: every buffer and delay ring is sized in prepare.
*/
class TapeDrive : public SlotEffectModule
{
public:
    TapeDrive (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~TapeDrive() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Passes the synth pair (out0, out1); the sampler pair keeps what it held. */
    void processBypassed (int numSamples) override;

    /** The tape chain of pair A (0) or B (1). */
    TapeChannelProcessor& getChannelProcessor (int pair) noexcept { return pair == 0 ? *processorA : *processorB; }

    /** Internal settings the module writes each block and the tape chains read. */
    InternalSetting inGain { 0.0f, 1.0f, 1.0f };
    InternalSetting outGain { 0.0f, 1.5f, 1.5f };
    InternalSetting flutterDepth { 0.1f, 1.0f, 0.1f };
    InternalSetting wowDepth { 0.1f, 1.0f, 0.1f };
    InternalSetting flutterRate { 0.0f, 1.0f, 0.2f };
    InternalSetting wowRate { 0.0f, 1.0f, 0.1f };
    InternalSetting noiseDepth { 0.0f, 1.0f, 0.2f };
    InternalSetting noiseAmount { 0.0f, 1.0f, 0.0f };
    InternalSetting noiseVariance { 0.0f, 0.1f, 0.01f };

    static constexpr float lowestCutHz = 10.0f;
    static constexpr float highestCutHz = 20000.0f;

private:

    orv::FloatParam* wobbleParam = nullptr;
    orv::FloatParam* driveParam = nullptr;
    orv::FloatParam* noiseParam = nullptr;
    orv::FloatParam* toneParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    std::unique_ptr<TapeChannelProcessor> processorA, processorB;
    ButterworthFilter lowPassA { ButterworthFilter::lowPass }, lowPassB { ButterworthFilter::lowPass };
    ButterworthFilter highPassA { ButterworthFilter::highPass }, highPassB { ButterworthFilter::highPass };
    juce::SmoothedValue<float> mixA, mixB;
    orv::AudioBuffer workA, workB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDrive)
};
} // namespace orv
