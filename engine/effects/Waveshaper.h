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

/** Module: the waveshaper effect.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    passes its numbered inputs straight to the matching outputs.
*/
class Waveshaper : public SlotEffectModule
{
public:
    Waveshaper (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Waveshaper() override;

private:
    orv::FloatParam* driveParam = nullptr;
    orv::FloatParam* outputVolParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveshaper)
};
} // namespace orv
