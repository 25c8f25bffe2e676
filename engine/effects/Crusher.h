#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "CutAndMixControls.h"
#include "SlotEffectModule.h"

#include <array>
#include <cstdint>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the bit and sample-rate reduction effect of an effect slot.

    Channels come as two pairs (A = in0/in1, "drywetCh0"; B = in2/in3, "drywetCh1").
    "Hardcore" sums each pair, scrambles its 16-bit value by one of seven bit modes
    and holds it over groups of up to 32 samples; "Fizz" runs each channel through a
    jittered sample-and-hold, a tanh drive and an optional quantiser. Both end with a
    low cut and a high cut (Hz) per work signal and a dry/wet mix per pair.

    Bound at construction (message thread); prepare and reset on the message thread
    (or between blocks); process and processBypassed on the audio thread, which
    never allocates: work buffers are sized in prepare.
*/
class Crusher : public SlotEffectModule
{
public:
    Crusher (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Crusher() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Passes all four channels through unchanged. */
    void processBypassed (int numSamples) override;

    /** One value (-1..1) scrambled by bit mode 0..6 as a 16-bit sample. */
    static float crush (float x, int mode) noexcept;

    /** tanh (x) worked out in double precision and rounded: within one float ulp of
        std::tanh, at a fraction of its cost. NaN stays NaN. */
    static float tanh (float x) noexcept;
    /** tanh of each value in place, exactly as tanh does it, two at a time. */
    static void tanhInPlace (float* values, int count) noexcept;

private:
    /** A fixed 30 Hz high-pass (transposed direct form II), float coefficients. */
    struct DcBlocker
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void design (double rate) noexcept;
        void process (float* samples, int numSamples) noexcept;
    };

    /** Per-channel state of the Fizz sample-and-hold. */
    struct FizzChannel
    {
        float rate = 44100.0f;
        float held = 0.0f;
        float phase = 0.0f;
        std::int32_t noise = initialNoise;
        float smoothedJitter = 0.0f;
        double jitterScale = 0.0;

        void resetState() noexcept;
    };

    static constexpr std::int32_t initialNoise = 10000000;
    static constexpr int fizzChunk = 64;

    void processHardcore (int numSamples) noexcept;
    void processFizz (int numSamples) noexcept;
    /** Advances the four Fizz sample clocks over one chunk (at most fizzChunk samples):
        bit c of takes[j] is set where channel c takes a new value. */
    void runFizzClocks (int length, std::uint8_t* takes) noexcept;
    void mixPair (juce::SmoothedValue<float>& smoother, int firstOut, const float* wetA, const float* wetB, int numSamples) noexcept;

    orv::FloatParam* decimationParam = nullptr;
    orv::IntParam* bitmodeParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    CutAndMixControls controls;

    // Low cuts LA..LD (high-passes), high cuts HA..HD (low-passes).
    std::array<ButterworthFilter, 4> lowCuts { ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass),
                                               ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass) };
    std::array<ButterworthFilter, 4> highCuts { ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass),
                                                ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass) };
    std::array<orv::AudioBuffer, 4> work;
    std::array<DcBlocker, 2> dcBlockers;
    juce::SmoothedValue<float> mixA, mixB;
    std::array<FizzChannel, 4> fizz;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crusher)
};
} // namespace orv
