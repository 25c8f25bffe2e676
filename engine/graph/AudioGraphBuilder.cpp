// AudioGraph::build: the one place where modules are constructed.

#include "AudioGraph.h"

#include "Bypass.h"
#include "Downsample.h"
#include "LiveValues.h"
#include "NodeManager.h"
#include "Output.h"
#include "SlotNode.h"
#include "Synth.h"
#include "engine/effects/Compressor.h"
#include "engine/effects/Crusher.h"
#include "engine/effects/MasterEQ.h"
#include "engine/effects/Noise.h"
#include "engine/effects/Pedals.h"
#include "engine/effects/TapeDrive.h"
#include "engine/effects/TubeDistortion.h"
#include "engine/effects/Upsample.h"
#include "engine/effects/Waveshaper.h"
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
template <typename ModuleType>
std::unique_ptr<ModuleBase> make (ParamManager& params, NodeManager& nodes, const ModuleInfo& info)
{
    return std::make_unique<ModuleType> (params, nodes, info);
}

std::unique_ptr<ModuleBase> createModule (ParamManager& params, NodeManager& nodes, int catalogueId)
{
    const ModuleInfo info (catalogueId);
    const auto& type = info.typeName;

    using Factory = std::unique_ptr<ModuleBase> (*) (ParamManager&, NodeManager&, const ModuleInfo&);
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
        { "TubeDistortion", make<orv::TubeDistortion> },
        { "TapeDrive", make<orv::TapeDrive> },
        { "Crusher", make<orv::Crusher> },
        { "Compressor", make<orv::Compressor> },
        { "Waveshaper", make<orv::Waveshaper> },
        { "Noise", make<orv::Noise> },
        { "Pedals", make<orv::Pedals> },
        { "Bypass", make<orv::Bypass> },
        { "Downsample", make<orv::Downsample> },
        { "MasterEQ", make<orv::MasterEQ> },
        { "Output", make<orv::Output> },
        { "LiveValues", make<orv::LiveValues> },
        { "Synth", make<orv::Synth> },
    };

    if (type == "SlotNode")
        return std::make_unique<orv::SlotNode> (nodes, info);

    for (const auto& [name, factory] : factories)
        if (type == name)
            return factory (params, nodes, info);

    throw std::logic_error ("no module class for catalogue id " + std::to_string (catalogueId));
}

std::unique_ptr<AudioGraph::Group> buildGroup (ParamManager& params, NodeManager& nodes, int firstId, int lastId)
{
    auto group = std::make_unique<AudioGraph::Group>();
    for (int id = firstId; id <= lastId; ++id)
        group->modules.push_back (createModule (params, nodes, id));
    return group;
}
} // namespace

void AudioGraph::build (ParamManager& params, NodeManager& nodes)
{
    auto synth = std::make_unique<Level>();
    synth->addGroup ("voice0", buildGroup (params, nodes, 0, 15));
    addLevel ("synth0", std::move (synth));

    auto fx = std::make_unique<Level>();
    fx->addGroup ("fx0", buildGroup (params, nodes, 16, 53));
    addLevel ("fx1", std::move (fx));

    auto master = std::make_unique<Level>();
    master->addGroup ("master0", buildGroup (params, nodes, 54, 56));
    master->addGroup ("livevalues1", buildGroup (params, nodes, 57, 57));
    addLevel ("master2", std::move (master));

    auto settings = std::make_unique<Level>();
    settings->addGroup ("settings0", buildGroup (params, nodes, 58, 58));
    addLevel ("settings3", std::move (settings));
}
