/*
 * Looks up the modules that note input drives once, at construction, and tells from the key state,
 * the key follow and the first three envelopes whether the voice still has to be rendered.
 */
#include "Voice.h"

#include "engine/voice/ADSR.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/Sampler.h"
#include "engine/voice/VCA.h"

namespace
{
template <typename ModuleType>
ModuleType* nthOfType (std::vector<std::unique_ptr<ModuleBase>>& modules, const char* typeName, int nth = 0)
{
    // nth counts down only on a type match: for nth 1 the first ADSR sees 1 and is passed over,
    // the second sees 0 and is returned.
    for (auto& module : modules)
        if (module->getInfo().typeName == typeName && nth-- == 0)
            return dynamic_cast<ModuleType*> (module.get());
    return nullptr;
}
} // namespace

Voice::Voice (AudioGraph::Group& group) : modules (group.modules)
{
    keyFollow = nthOfType<orv::KeyFollow> (modules, "KeyFollow");
    env1 = nthOfType<orv::ADSR> (modules, "ADSR", 0);
    env2 = nthOfType<orv::ADSR> (modules, "ADSR", 1);
    env3 = nthOfType<orv::ADSR> (modules, "ADSR", 2);
    vca = nthOfType<orv::VCA> (modules, "VCA");
    sampler = nthOfType<orv::Sampler> (modules, "Sampler");
}

bool Voice::isActive() const noexcept
{
    // A waiting trigger, and the release of a note shorter than the shortest gate,
    // still have to be rendered.
    if (held || (keyFollow != nullptr && (keyFollow->isNoteOnPending() || keyFollow->isInShortestGate())))
        return true;
    // ReleaseHold is not Idle, so a voice stays active through the hold after its release.
    for (auto* env : { env1, env2, env3 })
        if (env != nullptr && env->getStage() != orv::ADSR::Idle)
            return true;
    return false;
}
