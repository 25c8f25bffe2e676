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

/** Module: the low-frequency oscillator with tempo sync.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class LFO : public ModuleBase, public ParamProvider
{
public:
    LFO (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~LFO() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* speedParam = nullptr;
    orv::FloatParam* level1Param = nullptr;
    orv::FloatParam* level2Param = nullptr;
    orv::ChoiceParam* speedBpmParam = nullptr;
    orv::FloatParam* levelParam = nullptr;
    orv::ChoiceParam* shapeParam = nullptr;
    orv::BoolParam* hostsyncParam = nullptr;
    orv::BoolParam* retriggParam = nullptr;
    orv::FloatParam* delayParam = nullptr;
    orv::FloatParam* fadeInParam = nullptr;
    orv::FloatParam* phaseParam = nullptr;
    orv::BoolParam* onParam = nullptr;
    orv::BoolParam* bipolarParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
} // namespace orv
