#include "ADSR.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
ADSR::ADSR (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    attackParam = bind.floatParam ("attack");
    decayParam = bind.floatParam ("decay");
    sustainParam = bind.floatParam ("sustain");
    releaseParam = bind.floatParam ("release");
    levelParam = bind.floatParam ("level");
    zeroResetParam = bind.boolParam ("zeroReset");
    adOnParam = bind.boolParam ("ad_on");
    inputBuffers = bind.inputs ({ "trigIn", "velocityIn" });
    outputBuffers.push_back (bind.output ("adsrOut", "modSource"));
    outputBuffers.push_back (bind.output ("adsrDelayedOut", "modSource"));
    init();
}

ADSR::~ADSR() = default;

void ADSR::init()
{
    reset();
}

void ADSR::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void ADSR::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void ADSR::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
