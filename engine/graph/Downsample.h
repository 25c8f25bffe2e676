#pragma once

#include "FourChannelModule.h"

namespace orv
{
/** The end of the effect group: hands the chain's four channels on to the master
    section unchanged (the effect group runs at the voice's rate). */
class Downsample : public FourChannelModule
{
public:
    Downsample (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Downsample() override;

    void init() override {}
    void reset() override {}
    void process (int numSamples) override;
};
} // namespace orv
