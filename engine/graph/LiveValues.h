#pragma once

#include "FourChannelModule.h"

namespace orv
{
/** Prepares the visualisers' signals: output 0 is input 0 x input 1 x 0.6 (the mix
    shaped by the amplitude envelope), outputs 2 and 3 copy their inputs, output 1 is
    never written. */
class LiveValues : public FourChannelModule
{
public:
    LiveValues (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~LiveValues() override;

    void init() override { reset(); }
    void reset() override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;
};
} // namespace orv
