/*
 * With "on" set, process sums all four inputs into the outputs; with it clear, it only refreshes
 * the input buffers and leaves the outputs as they were. processBypassed passes channels 0 and 1
 * on and only refreshes inputs 2 and 3.
 */
#include "Bypass.h"

#include "ModuleBinder.h"

namespace orv
{
Bypass::Bypass (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : FourChannelModule (nodes, moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    on = bind.boolParam ("on");
    init();
}

Bypass::~Bypass() = default;

void Bypass::process (int numSamples)
{
    if (on->get())
        sumChannelsIntoOutputs (0, 3, numSamples);
    else
        sumAllInputs (numSamples);
}

void Bypass::processBypassed (int numSamples)
{
    sumChannelsIntoOutputs (0, 1, numSamples);
    sumInputs (2, 3, numSamples);
}

bool Bypass::isEnabled()
{
    return on->get();
}

void Bypass::setEnabled (bool shouldBeEnabled)
{
    on->setValueNotifyingHost (shouldBeEnabled ? 1.0f : 0.0f);
}
} // namespace orv
