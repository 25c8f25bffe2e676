#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "SlotEffectModule.h"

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

/** Module: the noise bed of an effect slot.

    Loops one of ten embedded stereo recordings ("noise_type"), always stepped as
    48 kHz material whatever the engine rate, scales it by "amount" (0..1, one ramp
    step per block) and by the voice envelope on noiseADSRIn, places it with
    "balance" (0 left only, 1 right only), cuts it with Butterworth high-pass ("low",
    Hz) and low-pass ("high", Hz) filters and mixes it into both channel pairs: left
    noise into channels 0 and 2, right into 1 and 3, with each pair's dry/wet amount.

    The recordings are decoded once when the first instance is built (message
    thread) and shared read-only by every instance. prepare, reset and process run
    on the audio thread; process never allocates. While disabled the module writes
    nothing.
*/
class Noise : public SlotEffectModule
{
public:
    Noise (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Noise() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    static constexpr int numRecordings = 10;

    /** A recording as two channels: a mono file feeds both sides; a file that cannot
        be decoded, or holds no samples, gives an empty buffer (it plays silence). */
    static juce::AudioBuffer<float> decodeRecording (const void* data, size_t numBytes);

    /** Level of each recording, in the order of the "noise_type" choices. */
    static float recordingGain (int index) noexcept;

    /** The recordings as this module plays them. */
    const juce::AudioBuffer<float>& getRecording (int index) const noexcept;

    using Recordings = std::array<juce::AudioBuffer<float>, numRecordings>;
    /** The decoded recordings, shared by every instance alive (decoded again once none is).
        Any thread; a second caller waits for the first one's decoding. */
    static std::shared_ptr<const Recordings> sharedRecordings();

private:

    orv::ChoiceParam* noiseTypeParam = nullptr;
    orv::FloatParam* amountParam = nullptr;
    orv::FloatParam* balanceParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    // The wet noise of the block, one buffer per channel (the filters work on one channel).
    std::array<orv::AudioBuffer, 4> noiseBuffer;
    double playPosition = 0.0;
    int integerSampleRate = 44100;
    std::shared_ptr<const Recordings> recordings;

    // Per channel 0..3: high-pass at "low", low-pass at "high".
    std::array<ButterworthFilter, 4> highPass { { ButterworthFilter { ButterworthFilter::highPass }, ButterworthFilter { ButterworthFilter::highPass },
                                                  ButterworthFilter { ButterworthFilter::highPass }, ButterworthFilter { ButterworthFilter::highPass } } };
    std::array<ButterworthFilter, 4> lowPass { { ButterworthFilter { ButterworthFilter::lowPass }, ButterworthFilter { ButterworthFilter::lowPass },
                                                 ButterworthFilter { ButterworthFilter::lowPass }, ButterworthFilter { ButterworthFilter::lowPass } } };

    juce::SmoothedValue<float> dryWetCh0Smoother;
    juce::SmoothedValue<float> dryWetCh1Smoother;
    juce::SmoothedValue<float> amountSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Noise)
};
} // namespace orv
