#include "KeyFollow.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
KeyFollow::KeyFollow (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    velocityLevelParam = bind.floatParam ("velocity_level");
    glideParam = bind.choiceParam ("glide");
    curveParam = bind.floatParam ("curve");
    retrigOnParam = bind.boolParam ("retrig_on");
    triggerDelayTimeParam = bind.floatParam ("trigger_delay_time");
    retriggModeParam = bind.choiceParam ("retrigg_mode");
    globalTuneParam = bind.intParam ("global_tune");
    globalFineTuneParam = bind.floatParam ("global_fine_tune");
    a2TuneInHzParam = bind.intParam ("a2TuneInHz");
    glideBpmSyncParam = bind.boolParam ("glide_bpm_sync");
    glideMsParam = bind.floatParam ("glide_ms");
    bendParam = bind.intParam ("bend");
    outputBuffers.push_back (bind.output ("trigger"));
    outputBuffers.push_back (bind.output ("follow", "modSource"));
    outputBuffers.push_back (bind.output ("velocity"));
    outputBuffers.push_back (bind.output ("triggerDelayed"));
    outputBuffers.push_back (bind.output ("midinote"));
    init();
}

KeyFollow::~KeyFollow() = default;

void KeyFollow::init()
{
    reset();
}

void KeyFollow::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void KeyFollow::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void KeyFollow::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
