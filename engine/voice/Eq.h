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

/** Module: the voice EQ (low and high cut).

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class Eq : public ModuleBase, public ParamProvider
{
public:
    Eq (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Eq() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* lowCutParam = nullptr;
    orv::FloatParam* highCutParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Eq)
};
} // namespace orv
