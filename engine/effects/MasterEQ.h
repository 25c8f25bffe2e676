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

/** Module: the master three-band EQ.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class MasterEQ : public ModuleBase, public ParamProvider
{
public:
    MasterEQ (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~MasterEQ() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* subLevelParam = nullptr;
    orv::FloatParam* bassLevelParam = nullptr;
    orv::FloatParam* harmonicsLevelParam = nullptr;
    orv::FloatParam* freq1Param = nullptr;
    orv::FloatParam* q1Param = nullptr;
    orv::FloatParam* gain1Param = nullptr;
    orv::ChoiceParam* type1Param = nullptr;
    orv::BoolParam* on1Param = nullptr;
    orv::FloatParam* freq2Param = nullptr;
    orv::FloatParam* q2Param = nullptr;
    orv::FloatParam* gain2Param = nullptr;
    orv::ChoiceParam* type2Param = nullptr;
    orv::BoolParam* on2Param = nullptr;
    orv::FloatParam* freq3Param = nullptr;
    orv::FloatParam* q3Param = nullptr;
    orv::FloatParam* gain3Param = nullptr;
    orv::ChoiceParam* type3Param = nullptr;
    orv::BoolParam* on3Param = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEQ)
};
} // namespace orv
