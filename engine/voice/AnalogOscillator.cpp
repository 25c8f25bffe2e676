#include "AnalogOscillator.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
AnalogOscillator::AnalogOscillator (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    pitchParam = bind.intParam ("pitch");
    octaveParam = bind.intParam ("octave");
    volParam = bind.floatParam ("vol");
    wavetypeParam = bind.choiceParam ("wavetype");
    bypassParam = bind.boolParam ("bypass");
    subonParam = bind.boolParam ("subon");
    sublevelParam = bind.floatParam ("sublevel");
    glideParam = bind.floatParam ("glide");
    phaseResetOnParam = bind.boolParam ("phase_reset_on");
    numOscParam = bind.intParam ("num_osc");
    stackParam = bind.choiceParam ("stack");
    detuneParam = bind.floatParam ("detune");
    mixParam = bind.floatParam ("mix");
    widthParam = bind.floatParam ("width");
    superWaveTypeParam = bind.choiceParam ("super_wave_type");
    classicModelParam = bind.boolParam ("classic_model");
    inputBuffers = bind.inputs ({ "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("scopeTriggerOut"));
    outputBuffers.push_back (bind.output ("scopeOut"));
    init();
}

AnalogOscillator::~AnalogOscillator() = default;

void AnalogOscillator::init()
{
    reset();
}

void AnalogOscillator::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void AnalogOscillator::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void AnalogOscillator::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
