#include "Sampler.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Sampler::Sampler (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    loopOnParam = bind.boolParam ("loop_on");
    pitchParam = bind.floatParam ("pitch");
    volParam = bind.floatParam ("vol");
    startParam = bind.floatParam ("start");
    endParam = bind.floatParam ("end");
    loopStartParam = bind.floatParam ("loop_start");
    loopEndParam = bind.floatParam ("loop_end");
    attackParam = bind.floatParam ("attack");
    decayParam = bind.floatParam ("decay");
    keyfollowParam = bind.boolParam ("keyfollow");
    useDetectedPitchParam = bind.boolParam ("useDetectedPitch");
    sustainModeParam = bind.boolParam ("sustain_mode");
    crossFadeAmtParam = bind.floatParam ("cross_fade_amt");
    snapOnParam = bind.boolParam ("snap_on");
    loopFwdrevParam = bind.boolParam ("loop_fwdrev");
    bypassParam = bind.boolParam ("bypass");
    xfadeParam = bind.boolParam ("xfade");
    reverseParam = bind.boolParam ("reverse");
    inputBuffers = bind.inputs ({ "keyfollow_in", "trigger_in", "vol_mod_in", "pitchModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    init();
}

Sampler::~Sampler() = default;

void Sampler::init()
{
    reset();
}

void Sampler::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void Sampler::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Sampler::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
