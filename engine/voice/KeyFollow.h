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

/** Module: the key follow: held notes, pitch target with glide, bend and the note triggers.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class KeyFollow : public ModuleBase, public ParamProvider
{
public:
    KeyFollow (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~KeyFollow() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::FloatParam* velocityLevelParam = nullptr;
    orv::ChoiceParam* glideParam = nullptr;
    orv::FloatParam* curveParam = nullptr;
    orv::BoolParam* retrigOnParam = nullptr;
    orv::FloatParam* triggerDelayTimeParam = nullptr;
    orv::ChoiceParam* retriggModeParam = nullptr;
    orv::IntParam* globalTuneParam = nullptr;
    orv::FloatParam* globalFineTuneParam = nullptr;
    orv::IntParam* a2TuneInHzParam = nullptr;
    orv::BoolParam* glideBpmSyncParam = nullptr;
    orv::FloatParam* glideMsParam = nullptr;
    orv::IntParam* bendParam = nullptr;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyFollow)
};
} // namespace orv
