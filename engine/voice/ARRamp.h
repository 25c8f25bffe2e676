#pragma once

#include "engine/graph/ModuleBase.h"

class NodeManager;
class ParamLookup;

namespace orv
{
/** Module: the attack/release ramp, a gain (0..1) that drops to 0 at every note-on
    and rises back to 1 over 0.1 s; 1 at all other times once a trigger has been seen.

    Reads the trigger signal on "trigIn" and writes the gain to "rampOut". No
    parameters; its state lives across blocks and is never reset. Constructed on
    the message thread; prepare on the message thread, process on the audio thread.
*/
class ARRamp : public ModuleBase, public ParamProvider
{
public:
    ARRamp (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~ARRamp() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

private:
    enum State : int
    {
        notStarted = 0,
        rising = 1,
        full = 2,
        released = 3
    };

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    float rampValue = 0.0f;
    int rampState = notStarted;
    double coefficientRate = 0.0; // no rate yet: the first block computes
    float riseCoefficient = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARRamp)
};
} // namespace orv
