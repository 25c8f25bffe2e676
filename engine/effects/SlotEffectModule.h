#pragma once

#include "engine/graph/ModuleBase.h"

#include <vector>

namespace orv
{
class BoolParam;

/** Shared frame of the seven effect types that fill the four effect slots.

    The module's "on" parameter is its enabled state: the effect chain switches it
    (message thread) and the graph reads it per block to run process or
    processBypassed. Each effect binds its own parameters, its four channels
    ("in0".."in3" to "out0".."out3") and its modulation inputs.

    Until an effect's own processing is in place, process passes its four channels
    through unchanged and processBypassed writes nothing.
*/
class SlotEffectModule : public ModuleBase, public ParamProvider
{
public:
    ~SlotEffectModule() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** True while "on" is at least 0.5. */
    bool isEnabled() override;
    /** Writes "on" and tells the host and every listener. Message thread. */
    void setEnabled (bool shouldBeEnabled) override;

protected:
    explicit SlotEffectModule (const ModuleInfo& info);

    /** Copies the first numChannels inputs to their outputs (samples limited to a port's
        length); the other outputs keep what they held. Audio thread. */
    void passChannels (int numChannels, int numSamples) noexcept;

    BoolParam* onParam = nullptr;
    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotEffectModule)
};
} // namespace orv
