#include "Downsample.h"

namespace orv
{
Downsample::Downsample (ParamManager&, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : FourChannelModule (nodes, moduleInfo)
{
    init();
}

Downsample::~Downsample() = default;

void Downsample::process (int numSamples)
{
    sumAllInputs (numSamples);
    copyChannels (0, 3, numSamples);
}
} // namespace orv
