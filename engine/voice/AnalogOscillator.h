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

/** Module: the analog-style oscillator with its stacked "Super" wave.

    Bound to its parameters, input nodes and outputs at construction (message thread);
    processes on the audio thread. Until its signal processing is in place it
    writes silence to its outputs.
*/
class AnalogOscillator : public ModuleBase, public ParamProvider
{
public:
    AnalogOscillator (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~AnalogOscillator() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    orv::IntParam* pitchParam = nullptr;
    orv::IntParam* octaveParam = nullptr;
    orv::FloatParam* volParam = nullptr;
    orv::ChoiceParam* wavetypeParam = nullptr;
    orv::BoolParam* bypassParam = nullptr;
    orv::BoolParam* subonParam = nullptr;
    orv::FloatParam* sublevelParam = nullptr;
    orv::FloatParam* glideParam = nullptr;
    orv::BoolParam* phaseResetOnParam = nullptr;
    orv::IntParam* numOscParam = nullptr;
    orv::ChoiceParam* stackParam = nullptr;
    orv::FloatParam* detuneParam = nullptr;
    orv::FloatParam* mixParam = nullptr;
    orv::FloatParam* widthParam = nullptr;
    orv::ChoiceParam* superWaveTypeParam = nullptr;
    orv::BoolParam* classicModelParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogOscillator)
};
} // namespace orv
