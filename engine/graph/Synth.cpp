/*
 * Binds the voicing parameter once, at construction, and passes each block to sumAllInputs;
 * prepare stores the sample rate before it calls the empty reset.
 */
#include "Synth.h"

#include "ModuleBinder.h"

namespace orv
{
Synth::Synth (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo) : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    voicing = bind.choiceParam ("voicing");
    init();
}

Synth::~Synth() = default;

void Synth::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Synth::process (int numSamples)
{
    sumAllInputs (numSamples);
}
} // namespace orv
