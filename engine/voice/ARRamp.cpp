#include "ARRamp.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
ARRamp::ARRamp (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    inputBuffers = bind.inputs ({ "trigIn" });
    outputBuffers.push_back (bind.output ("rampOut"));
    init();
}

ARRamp::~ARRamp() = default;

void ARRamp::init()
{
    reset();
}

void ARRamp::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void ARRamp::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void ARRamp::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
