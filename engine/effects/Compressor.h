#pragma once

#include "SlotEffectModule.h"

class NodeManager;
class ParamManager;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the compressor effect.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class Compressor : public SlotEffectModule
{
public:
    Compressor (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Compressor() override;

private:
    orv::BoolParam* sidechainonParam = nullptr;
    orv::FloatParam* thresholdParam = nullptr;
    orv::FloatParam* kneeParam = nullptr;
    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* releaseParam = nullptr;
    orv::FloatParam* ratioParam = nullptr;
    orv::FloatParam* outGainParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compressor)
};
} // namespace orv
