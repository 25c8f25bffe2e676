#pragma once

#include "ModuleBase.h"

#include <vector>

class NodeManager;
class ParamLookup;

namespace orv
{
/** Shared frame of the modules that carry the effect chain's four channels
    ("in0".."in3" to "out0".."out3"): binding, rate and
    channel copies. Audio thread for copy*, message thread for the rest. */
class FourChannelModule : public ModuleBase, public ParamProvider
{
public:
    ~FourChannelModule() override;

    void prepare (double newSampleRate, int blockSize) override;

protected:
    /** Attaches "in0".."in3" and declares "out0".."out3". */
    FourChannelModule (NodeManager& nodes, const ModuleInfo& info);

    /** Sums inputs first..last straight into outputs first..last: the same samples as
        sumInputs followed by a copy of each input to its output, without the copy. */
    void sumChannelsIntoOutputs (int first, int last, int numSamples) noexcept;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FourChannelModule)
};
} // namespace orv
