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

/** Module: the ladder filter module.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class AnalogFilter : public ModuleBase, public ParamProvider
{
public:
    AnalogFilter (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~AnalogFilter() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* cutoffParam = nullptr;
    orv::FloatParam* resParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::BoolParam* keyfollowParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;
    orv::BoolParam* bypassSamplerEnvParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogFilter)
};
} // namespace orv
