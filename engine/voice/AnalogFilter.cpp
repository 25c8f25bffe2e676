#include "AnalogFilter.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
AnalogFilter::AnalogFilter (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    cutoffParam = bind.floatParam ("cutoff");
    resParam = bind.floatParam ("res");
    typeParam = bind.choiceParam ("type");
    keyfollowParam = bind.boolParam ("keyfollow");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    bypassSamplerEnvParam = bind.boolParam ("bypass_sampler_env");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "keyfollow_mod_in", "volAdsrIn", "cutoffModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

AnalogFilter::~AnalogFilter() = default;

void AnalogFilter::init()
{
    reset();
}

void AnalogFilter::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void AnalogFilter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void AnalogFilter::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
