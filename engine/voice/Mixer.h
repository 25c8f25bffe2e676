#pragma once

#include "engine/graph/ModuleBase.h"

#include <array>
#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class FloatParam;

/** Module: the voice mixer. Sets the level (dB, -60 = silence) and mute of three
    channels: 0 "Synth" ("in0"/"in1"), 1 "Sampler" ("in2"/"in3") and 2 the
    sub-oscillator ("in4"); "in5" (the oscilloscope feed) is scaled like channel 0.
    Volume changes ramp linearly across each block; the modulation inputs scale a
    channel by (1 - first sample). Publishes the channel meters "rmsOut0" to
    "rmsOut2" (RMS times the first sample of "volAdsrIn").

    Constructed and prepared on the message thread; process, processBypassed and
    reset on the audio thread. getValue reads the meters from any thread.
*/
class Mixer : public ModuleBase, public ParamProvider
{
public:
    Mixer (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Mixer() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;

    static constexpr int numChannels = 3;

private:
    enum Input
    {
        in0, in1, in2, in3, in4, in5, volAdsrIn, volCh0ModIn, volCh1ModIn, volCh2ModIn
    };

    /** 10^(dB / 20) above -100 dB, else 0. */
    static float gainOf (float decibels) noexcept;
    float volumeParamValue (int channel) const noexcept;
    bool muteParamValue (int channel) const noexcept;
    void publishMeter (int channel, float raw) noexcept;

    /** gainOf for the level last asked, kept while the level holds. */
    struct GainCache
    {
        float gainOf (float decibels) noexcept;

        bool valid = false;
        juce::uint32 decibelBits = 0;
        float gain = 0.0f;
    };

    orv::BoolParam* muteCh0Param = nullptr;
    orv::BoolParam* muteCh1Param = nullptr;
    orv::BoolParam* muteCh2Param = nullptr;
    orv::FloatParam* volCh0Param = nullptr;
    orv::FloatParam* volCh1Param = nullptr;
    orv::FloatParam* volCh2Param = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    std::array<juce::SmoothedValue<float>, numChannels> volumeSmoothers;
    std::array<float, numChannels> previousDb {};
    std::array<GainCache, numChannels> previousGains, blockGains;
    std::array<juce::SmoothedValue<float>, numChannels> muteSmoothers;
    std::array<std::atomic<float>, numChannels> meters {};
    std::array<juce::SmoothedValue<float>, numChannels> meterSmoothers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mixer)
};
} // namespace orv
