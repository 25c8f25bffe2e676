/*
 * Sums each of the four inputs straight into the output of the same number, with no rate
 * conversion.
 */
#include "Downsample.h"

namespace orv
{
Downsample::Downsample (ParamLookup&, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : FourChannelModule (nodes, moduleInfo)
{
    init();
}

Downsample::~Downsample() = default;

void Downsample::process (int numSamples)
{
    sumChannelsIntoOutputs (0, 3, numSamples);
}
} // namespace orv
