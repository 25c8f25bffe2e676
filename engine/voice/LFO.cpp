#include "LFO.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
LFO::LFO (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    speedParam = bind.floatParam ("speed");
    level1Param = bind.floatParam ("level1");
    level2Param = bind.floatParam ("level2");
    speedBpmParam = bind.choiceParam ("speed_bpm");
    levelParam = bind.floatParam ("level");
    shapeParam = bind.choiceParam ("shape");
    hostsyncParam = bind.boolParam ("hostsync");
    retriggParam = bind.boolParam ("retrigg");
    delayParam = bind.floatParam ("delay");
    fadeInParam = bind.floatParam ("fadeIn");
    phaseParam = bind.floatParam ("phase");
    onParam = bind.boolParam ("on");
    bipolarParam = bind.boolParam ("bipolar");
    inputBuffers = bind.inputs ({ "trigIn" });
    outputBuffers.push_back (bind.output ("out1", "modSource"));
    outputBuffers.push_back (bind.output ("out2", "modSource"));
    init();
}

LFO::~LFO() = default;

void LFO::init()
{
    reset();
}

void LFO::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void LFO::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void LFO::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
