#pragma once

#include "FourChannelModule.h"

namespace orv
{
class BoolParam;

/** The module of an empty effect slot: a pass-through switched by its "on"
    parameter, which is also its enabled state (so it is stored in presets). */
class Bypass : public FourChannelModule
{
public:
    Bypass (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Bypass() override;

    void init() override {}
    void reset() override {}
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** True while "on" is set. */
    bool isEnabled() override;
    /** Writes "on" and tells the host and every listener. Message thread. */
    void setEnabled (bool shouldBeEnabled) override;

private:
    BoolParam* on = nullptr;
};
} // namespace orv
