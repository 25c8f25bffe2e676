#include "Mixer.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Mixer::Mixer (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    muteCh0Param = bind.boolParam ("muteCh0");
    muteCh1Param = bind.boolParam ("muteCh1");
    muteCh2Param = bind.boolParam ("muteCh2");
    volCh0Param = bind.floatParam ("volCh0");
    volCh1Param = bind.floatParam ("volCh1");
    volCh2Param = bind.floatParam ("volCh2");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "in5", "volAdsrIn", "volCh0ModIn", "volCh1ModIn", "volCh2ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    outputBuffers.push_back (bind.output ("out5"));
    init();
}

Mixer::~Mixer() = default;

void Mixer::init()
{
    reset();
}

void Mixer::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void Mixer::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Mixer::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
