#include "VCA.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
VCA::VCA (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    levelParam = bind.floatParam ("level");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "modIn", "modInDelayed_ADSR1", "modInDelayed_ADSR4" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    init();
}

VCA::~VCA() = default;

void VCA::init()
{
    reset();
}

void VCA::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void VCA::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void VCA::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
