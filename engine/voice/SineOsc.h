#pragma once

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBase.h"

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: a plain sine oscillator at a quarter of full scale, two octaves below the
    note of the pitch signal on "pitchIn" (pitch 0 = 65.41 Hz), on both "out0" and
    "out1". Only the first pitch sample of each block counts; its parameters are
    bound but change nothing.

    Constructed and prepared on the message thread; process on the audio thread.
*/
class SineOsc : public ModuleBase, public ParamProvider
{
public:
    SineOsc (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~SineOsc() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::IntParam* semitoneParam = nullptr;
    orv::FloatParam* fineTuneParam = nullptr;
    orv::ChoiceParam* waveShapeParam = nullptr;
    orv::BoolParam* onParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    float phase = 0.0f; // radians
    float samplePeriod = 1.0f / 44100.0f;
    float floatRate = 44100.0f;
    orvdsp::PowCache<float> pitchRatio; // kept while the pitch holds

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineOsc)
};
} // namespace orv
