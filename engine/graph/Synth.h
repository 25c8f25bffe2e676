#pragma once

#include "ModuleBase.h"

class NodeManager;
class ParamLookup;

namespace orv
{
class ChoiceParam;

/** The settings module: holds the "voicing" parameter the synth manager reads.
    Its level is never rendered. */
class Synth : public ModuleBase, public ParamProvider
{
public:
    Synth (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Synth() override;

    void init() override {}
    void reset() override {}
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    ChoiceParam* getVoicing() const noexcept { return voicing; }

private:
    ChoiceParam* voicing = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth)
};
} // namespace orv
