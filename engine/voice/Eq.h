#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "engine/graph/ModuleBase.h"

#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class FloatParam;

/** Module: the voice EQ on the sampler path. Multiplies the stereo input ("in0",
    "in1") by the gain signal "volAdsrIn", then cuts lows with a Butterworth high-pass
    at "low_cut" Hz and highs with a low-pass at "high_cut" Hz per channel; cutoff
    changes glide over 10 ms of blocks. With bypass-when-flat set and the cuts at
    their ends (5 Hz, 20 kHz) the input passes untouched, without the gain.

    Constructed and prepared on the message thread; process, processBypassed and
    reset on the audio thread. setBypassWhenFlat may be called from any thread.
*/
class Eq : public ModuleBase, public ParamProvider
{
public:
    Eq (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Eq() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** The "bypassAttackSampler" setting ("Only apply Decay of ADSR to Sampler"): flat
        settings pass the input untouched, without the hidden envelope's gain. */
    void setBypassWhenFlat (bool shouldBypass) noexcept { bypassWhenFlat.store (shouldBypass, std::memory_order_relaxed); }
    bool getBypassWhenFlat() const noexcept { return bypassWhenFlat.load (std::memory_order_relaxed); }

    static constexpr float flatLowCut = 5.0f;
    static constexpr float flatHighCut = 20000.0f;

private:
    enum Input
    {
        in0, in1, volAdsrIn
    };

    /** High-pass then low-pass of one channel from source into its output. */
    void filterChannel (int channel, const float* source, int numSamples, float lowCut, float highCut) noexcept;

    orv::FloatParam* lowCutParam = nullptr;
    orv::FloatParam* highCutParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    ButterworthFilter lowPass0 { ButterworthFilter::lowPass };
    ButterworthFilter highPass0 { ButterworthFilter::highPass };
    ButterworthFilter lowPass1 { ButterworthFilter::lowPass };
    ButterworthFilter highPass1 { ButterworthFilter::highPass };
    std::atomic<bool> bypassWhenFlat { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Eq)
};
} // namespace orv
