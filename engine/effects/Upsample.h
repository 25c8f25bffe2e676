#pragma once

#include "engine/graph/ModuleBase.h"

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the entry of the effect group ("fx1-fx0-Upsample1").

    Hands the four channels that enter the effect chain ("in0".."in3") to the first
    slot ("out0".."out3") unchanged and without delay: the effect group runs at the
    host's rate and block length, so no rate conversion happens here. The stored
    oversampling factor is only kept for the graph runner. No parameters.

    Bound at construction (message thread); process and processBypassed run on the
    audio thread.
*/
class Upsample : public ModuleBase, public ParamProvider
{
public:
    Upsample (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Upsample() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    void copyAll (int numSamples) noexcept;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Upsample)
};
} // namespace orv
