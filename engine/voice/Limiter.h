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

/** Module: the limiter with its stereo widener (voice sampler path and master section).

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class Limiter : public ModuleBase, public ParamProvider
{
public:
    Limiter (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Limiter() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Limiter)
};
} // namespace orv
