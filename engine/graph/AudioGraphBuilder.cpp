// AudioGraph::build: the one place where the graph asks for its modules.

#include "AudioGraph.h"

#include "ModuleFactory.h"

#include <stdexcept>
#include <string>

namespace
{
// Makes the modules for ids firstId to lastId, both included; ascending ids become the group's
// processing order. A throw destroys the partly built group, while levels already added to the
// graph stay in it.
std::unique_ptr<AudioGraph::Group> buildGroup (const ModuleFactory& factory, ParamLookup& params, NodeManager& nodes,
                                               int firstId, int lastId)
{
    auto group = std::make_unique<AudioGraph::Group>();
    for (int id = firstId; id <= lastId; ++id)
    {
        auto module = factory.create (params, nodes, ModuleInfo (id));
        if (module == nullptr)
            throw std::logic_error ("no module class for catalogue id " + std::to_string (id));
        group->modules.push_back (std::move (module));
    }
    return group;
}
} // namespace

void AudioGraph::build (ParamLookup& params, NodeManager& nodes, const ModuleFactory& factory)
{
    // Levels are added in registration order, so getModuleList starts with the module of id 0,
    // while visiting by index starts with "master2".
    auto synth = std::make_unique<Level>();
    synth->addGroup ("voice0", buildGroup (factory, params, nodes, 0, 15));
    addLevel ("synth0", std::move (synth));

    auto fx = std::make_unique<Level>();
    fx->addGroup ("fx0", buildGroup (factory, params, nodes, 16, 53));
    addLevel ("fx1", std::move (fx));

    auto master = std::make_unique<Level>();
    master->addGroup ("master0", buildGroup (factory, params, nodes, 54, 56));
    // Added second but visited first by rank, so module 57 is registered ahead of 54 to 56.
    master->addGroup ("livevalues1", buildGroup (factory, params, nodes, 57, 57));
    addLevel ("master2", std::move (master));

    auto settings = std::make_unique<Level>();
    settings->addGroup ("settings0", buildGroup (factory, params, nodes, 58, 58));
    addLevel ("settings3", std::move (settings));
}
