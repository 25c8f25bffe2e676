#pragma once

#include "engine/graph/ModuleInfo.h"

namespace orv
{
/** What the engine and editor need of a parameter beyond JUCE: whether the
    modulation editor offers it as a destination, the name of the module input
    port that modulates it ("cutoffModIn", "NonModParam" when none, "NA" where the
    defaults are kept), whether a host may automate it, and the owning module.

    Set once in the parameter's constructor and only read afterwards, from any
    thread, without a lock.
*/
class ParamInfoProvider
{
public:
    ParamInfoProvider() = default;
    ParamInfoProvider (bool isModulationDestination, const juce::String& modulationInputName,
                       bool isAutomatableByHost, const ModuleInfo& owningModule);
    virtual ~ParamInfoProvider() = default;

    bool modulatable = false;
    juce::String modInputName { "NA" };
    bool automatable = false;
    ModuleInfo moduleInfo;
};
} // namespace orv
