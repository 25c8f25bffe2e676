#include "SineOsc.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
SineOsc::SineOsc (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    semitoneParam = bind.intParam ("semitone");
    fineTuneParam = bind.floatParam ("fineTune");
    waveShapeParam = bind.choiceParam ("waveShape");
    onParam = bind.boolParam ("on");
    inputBuffers = bind.inputs ({ "pitchIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    init();
}

SineOsc::~SineOsc() = default;

void SineOsc::init()
{
    reset();
}

void SineOsc::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void SineOsc::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void SineOsc::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
