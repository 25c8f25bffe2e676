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

/** Module: the voice mixer.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class Mixer : public ModuleBase, public ParamProvider
{
public:
    Mixer (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Mixer() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::BoolParam* muteCh0Param = nullptr;
    orv::BoolParam* muteCh1Param = nullptr;
    orv::BoolParam* muteCh2Param = nullptr;
    orv::FloatParam* volCh0Param = nullptr;
    orv::FloatParam* volCh1Param = nullptr;
    orv::FloatParam* volCh2Param = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mixer)
};
} // namespace orv
