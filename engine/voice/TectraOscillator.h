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

/** Module: the sub-oscillator.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class TectraOscillator : public ModuleBase, public ParamProvider
{
public:
    TectraOscillator (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~TectraOscillator() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* subLevelParam = nullptr;
    orv::FloatParam* overtonesLevelParam = nullptr;
    orv::FloatParam* intensityParam = nullptr;
    orv::BoolParam* phaseResetOnParam = nullptr;
    orv::BoolParam* wrapEnabledParam = nullptr;
    orv::BoolParam* phaseOptParam = nullptr;
    orv::BoolParam* softClipParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraOscillator)
};
} // namespace orv
