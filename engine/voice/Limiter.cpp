#include "Limiter.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Limiter::Limiter (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    thresholdParam = bind.floatParam ("threshold");
    bypassParam = bind.boolParam ("bypass");
    widthParam = bind.floatParam ("width");
    bypassCh0Param = bind.boolParam ("bypassCh0");
    bypassCh1Param = bind.boolParam ("bypassCh1");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "sidechainIn0" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Limiter::~Limiter() = default;

void Limiter::init()
{
    reset();
}

void Limiter::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void Limiter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Limiter::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
