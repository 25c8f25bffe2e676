#pragma once

#include "LimiterChannel.h"
#include "Widener.h"
#include "engine/graph/ModuleBase.h"

#include <array>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: stereo lookahead peak limiter with make-up gain and an optional
    stereo widener; the voice's sampler path ("Limiter2") and the master
    maximizer ("Limiter1"). "in0"/"in1" to "out0"/"out1", delayed by 5 ms; the
    "threshold" (dB) is also the make-up, so the output ceiling is 0 dBFS; from
    2.1 dB up the limiter fades out to the (delayed) dry signal. "width" widens
    when 0.9 x width exceeds 0.01. Live values "gainR_ch0"/"gainR_ch1" (dB).

    Threads: built and prepared on the message thread; process, processBypassed
    and reset on the audio thread; getValue from any thread (atomic meters).
*/
class Limiter : public ModuleBase, public ParamProvider
{
public:
    Limiter (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Limiter() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;
    int getOversamplingFactor() override;
    void setOversamplingFactor (int factor) override;

    /** The fade between dry (0) and limited (1): 13 table points, 0 below 0 or for NaN. */
    static float fadeCurve (float x) noexcept;

private:
    orv::FloatParam* thresholdParam = nullptr;
    orv::BoolParam* bypassParam = nullptr;
    orv::FloatParam* widthParam = nullptr;
    orv::BoolParam* bypassCh0Param = nullptr;
    orv::BoolParam* bypassCh1Param = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    std::array<LimiterChannel, 2> channels;
    orvdsp::Widener widener;
    orv::AudioBuffer dry0, limited0, dry1, limited1; // limited* feed the widener
    juce::SmoothedValue<float> activeMix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Limiter)
};
} // namespace orv
