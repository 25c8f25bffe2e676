#include "TectraOscillator.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
TectraOscillator::TectraOscillator (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    typeParam = bind.choiceParam ("type");
    subLevelParam = bind.floatParam ("subLevel");
    overtonesLevelParam = bind.floatParam ("overtonesLevel");
    intensityParam = bind.floatParam ("intensity");
    phaseResetOnParam = bind.boolParam ("phase_reset_on");
    wrapEnabledParam = bind.boolParam ("wrap_enabled");
    phaseOptParam = bind.boolParam ("phase_opt");
    softClipParam = bind.boolParam ("soft_clip");
    inputBuffers = bind.inputs ({ "keyfollow_in", "pitch_mod_in", "midinote_in", "trigger_in", "volRampIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

TectraOscillator::~TectraOscillator() = default;

void TectraOscillator::init()
{
    reset();
}

void TectraOscillator::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void TectraOscillator::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void TectraOscillator::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
