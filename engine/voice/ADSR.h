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

/** Module: an envelope generator (four instances).

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class ADSR : public ModuleBase, public ParamProvider
{
public:
    ADSR (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~ADSR() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* decayParam = nullptr;
    orv::FloatParam* sustainParam = nullptr;
    orv::FloatParam* releaseParam = nullptr;
    orv::FloatParam* levelParam = nullptr;
    orv::BoolParam* zeroResetParam = nullptr;
    orv::BoolParam* adOnParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSR)
};
} // namespace orv
