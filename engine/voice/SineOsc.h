#pragma once

#include "engine/graph/ModuleBase.h"

class NodeManager;
class ParamManager;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the sine oscillator.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class SineOsc : public ModuleBase, public ParamProvider
{
public:
    SineOsc (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineOsc)
};
} // namespace orv
