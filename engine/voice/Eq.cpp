#include "Eq.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Eq::Eq (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    lowCutParam = bind.floatParam ("low_cut");
    highCutParam = bind.floatParam ("high_cut");
    inputBuffers = bind.inputs ({ "in0", "in1", "volAdsrIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    init();
}

Eq::~Eq() = default;

void Eq::init()
{
    reset();
}

void Eq::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void Eq::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Eq::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
