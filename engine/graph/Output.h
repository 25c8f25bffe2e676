#pragma once

#include "ModuleBase.h"

#include <atomic>
#include <vector>

class NodeManager;
class ParamLookup;

namespace orv
{
class FloatParam;

/** The final stage of the master group: applies the main volume ("level", dB) with
    smoothing and measures the result for the editor's meters and animations.

    Audio thread: process, processBypassed, reset. The published values ("level",
    "rms0", "rms1", "animation", "mag") are atomics read from any thread through getValue;
    the held peak "mag" only rises on the audio thread and is cleared by clearPeak.
*/
class Output : public ModuleBase, public ParamProvider
{
public:
    Output (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Output() override;

    void init() override { reset(); }
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;

    /** Lowers the held peak "mag" to 0 (any thread; the audio thread raises it again
        from the next block on). */
    void clearPeak() noexcept { mag.exchange (0.0f); }

    /** The published "animation" value, for readers that resolve it once. */
    const std::atomic<float>& getAnimationValue() const noexcept { return animation; }

private:
    static float blockPeak (const orv::AudioBuffer& buffer, int numSamples) noexcept;
    void setCoefficients() noexcept;

    FloatParam* level = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> levelSmoother;
    orv::AudioBuffer* in0 = nullptr;
    orv::AudioBuffer* in1 = nullptr;
    orv::AudioBuffer* in2 = nullptr;
    orv::AudioBuffer* out0 = nullptr;
    orv::AudioBuffer* out1 = nullptr;

    std::atomic<float> rms0 { 0.0f };
    std::atomic<float> rms1 { 0.0f };
    std::atomic<float> animation { 0.0f };
    std::vector<float> envelope;
    double meterSampleRate = 44100.0;
    double coefficientBase = -6283.185307179586 / 44100.0;
    float attackMs = 350.0f;
    float releaseMs = 350.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rms0Display;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rms1Display;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainSmoother;
    std::atomic<float> mag { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Output)
};
} // namespace orv
