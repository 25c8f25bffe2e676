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

/** Module: the sample player.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class Sampler : public ModuleBase, public ParamProvider
{
public:
    Sampler (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Sampler() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::BoolParam* loopOnParam = nullptr;
    orv::FloatParam* pitchParam = nullptr;
    orv::FloatParam* volParam = nullptr;
    orv::FloatParam* startParam = nullptr;
    orv::FloatParam* endParam = nullptr;
    orv::FloatParam* loopStartParam = nullptr;
    orv::FloatParam* loopEndParam = nullptr;
    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* decayParam = nullptr;
    orv::BoolParam* keyfollowParam = nullptr;
    orv::BoolParam* useDetectedPitchParam = nullptr;
    orv::BoolParam* sustainModeParam = nullptr;
    orv::FloatParam* crossFadeAmtParam = nullptr;
    orv::BoolParam* snapOnParam = nullptr;
    orv::BoolParam* loopFwdrevParam = nullptr;
    orv::BoolParam* bypassParam = nullptr;
    orv::BoolParam* xfadeParam = nullptr;
    orv::BoolParam* reverseParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sampler)
};
} // namespace orv
