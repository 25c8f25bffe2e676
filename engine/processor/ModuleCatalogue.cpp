/*
 * Turns a module's type name into a new module object by searching a fixed table of names and
 * factory functions. Most entries use one template, while modules with other constructor arguments
 * have a small function of their own with the same signature. The tube distortion also draws on a
 * store that is created once and shared by all its instances.
 */
#include "ModuleCatalogue.h"

#include "FileManager.h"
#include "engine/effects/Compressor.h"
#include "engine/effects/Crusher.h"
#include "engine/effects/MasterEQ.h"
#include "engine/effects/Noise.h"
#include "engine/effects/Pedals.h"
#include "engine/effects/TapeDrive.h"
#include "engine/effects/TubeDistortion.h"
#include "engine/effects/TubeTableStore.h"
#include "engine/effects/Upsample.h"
#include "engine/effects/Waveshaper.h"
#include "engine/graph/Bypass.h"
#include "engine/graph/Downsample.h"
#include "engine/graph/LiveValues.h"
#include "engine/graph/Output.h"
#include "engine/graph/SlotNode.h"
#include "engine/graph/Synth.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/ARRamp.h"
#include "engine/voice/AnalogFilter.h"
#include "engine/voice/AnalogOscillator.h"
#include "engine/voice/Eq.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/LFO.h"
#include "engine/voice/Limiter.h"
#include "engine/voice/Mixer.h"
#include "engine/voice/Sampler.h"
#include "engine/voice/SineOsc.h"
#include "engine/voice/TectraOscillator.h"
#include "engine/voice/VCA.h"

namespace
{
// Fits a class whose constructor takes exactly these three arguments in this order; any other
// needs its own function below.
template <typename ModuleType>
std::unique_ptr<ModuleBase> make (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info)
{
    return std::make_unique<ModuleType> (params, nodes, info);
}

std::unique_ptr<ModuleBase> makePedals (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info)
{
    // The folder is passed as a function, so it is looked up when the pedals call it and not while
    // the module is being built.
    return std::make_unique<orv::Pedals> (params, nodes, info, [] { return FileManager::getImpulsesFolder(); });
}

std::unique_ptr<ModuleBase> makeTubeDistortion (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info)
{
    return std::make_unique<orv::TubeDistortion> (params, nodes, info, ModuleCatalogue::getTubeTables());
}

// SlotNode takes no parameters, but the unused argument stays so that the function fits the
// table's pointer type.
std::unique_ptr<ModuleBase> makeSlotNode (ParamLookup&, NodeManager& nodes, const ModuleInfo& info)
{
    return std::make_unique<orv::SlotNode> (nodes, info);
}
} // namespace

std::unique_ptr<ModuleBase> ModuleCatalogue::create (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info) const
{
    using Factory = std::unique_ptr<ModuleBase> (*) (ParamLookup&, NodeManager&, const ModuleInfo&);
    // Built on the first call and kept. The entries are plain function pointers, so a lambda with
    // captures would not fit. A new module class must be added here to be created.
    static const std::pair<const char*, Factory> factories[] = {
        { "KeyFollow", make<orv::KeyFollow> },
        { "ADSR", make<orv::ADSR> },
        { "ARRamp", make<orv::ARRamp> },
        { "LFO", make<orv::LFO> },
        { "SineOsc", make<orv::SineOsc> },
        { "TectraOscillator", make<orv::TectraOscillator> },
        { "AnalogOscillator", make<orv::AnalogOscillator> },
        { "Sampler", make<orv::Sampler> },
        { "Limiter", make<orv::Limiter> },
        { "Eq", make<orv::Eq> },
        { "Mixer", make<orv::Mixer> },
        { "AnalogFilter", make<orv::AnalogFilter> },
        { "VCA", make<orv::VCA> },
        { "Upsample", make<orv::Upsample> },
        { "TubeDistortion", makeTubeDistortion },
        { "TapeDrive", make<orv::TapeDrive> },
        { "Crusher", make<orv::Crusher> },
        { "Compressor", make<orv::Compressor> },
        { "Waveshaper", make<orv::Waveshaper> },
        { "Noise", make<orv::Noise> },
        { "Pedals", makePedals },
        { "Bypass", make<orv::Bypass> },
        { "Downsample", make<orv::Downsample> },
        { "MasterEQ", make<orv::MasterEQ> },
        { "Output", make<orv::Output> },
        { "LiveValues", make<orv::LiveValues> },
        { "Synth", make<orv::Synth> },
        { "SlotNode", makeSlotNode },
    };

    // The whole name must match, so "Eq" does not catch "MasterEQ", and an instance name such as
    // "ADSR1" would find nothing. The names are distinct, so their order does not affect the
    // result.
    for (const auto& [name, factory] : factories)
        if (info.typeName == name)
            return factory (params, nodes, info);
    // An unknown type gives null, which the caller has to expect.
    return nullptr;
}

orvdsp::TubeTableStore& ModuleCatalogue::getTubeTables()
{
    // A local static is built on the first call, even if threads race for it, and lives until the
    // program ends, so it outlasts the modules given a reference to it.
    static orvdsp::TubeTableStore store ([] { return FileManager::findDataFolder(); }, true);
    return store;
}
