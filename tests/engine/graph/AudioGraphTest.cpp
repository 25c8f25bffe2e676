/*
 * Tests the graph container by itself, with stub modules in place of real ones and no processor. A
 * helper files the whole catalogue by hand, and this graph serves both as the subject of most
 * tests and as the expected result for the graph's own build. The tests pin down the visiting
 * order of levels and groups, lookups by name, and what happens to duplicates. Ownership moves
 * downwards as a graph is put together: modules into groups, groups into levels, levels into the
 * graph.
 */
#include "engine/graph/AudioGraph.h"
#include "engine/graph/ModuleFactory.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/ParamLookup.h"
#include "support/StubModule.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <stdexcept>

namespace
{
/** The catalogue filed into its levels and groups with stub modules, as the builder does. */
std::unique_ptr<AudioGraph> buildStubGraph()
{
    auto graph = std::make_unique<AudioGraph>();
    // Both ends are included, so (0, 15) makes 16 modules and (57, 57) makes one.
    auto groupOf = [] (int first, int last) {
        auto group = std::make_unique<AudioGraph::Group>();
        for (int id = first; id <= last; ++id)
            group->modules.push_back (std::make_unique<StubModule> (id));
        return group;
    };

    // The ranges used from here on cover ids 0 to 58 without gap or overlap, giving 59 modules.
    // The levels are registered in the order synth0, fx1, master2, settings3, which the order
    // tests below rely on.
    auto synth = std::make_unique<AudioGraph::Level>();
    synth->addGroup ("voice0", groupOf (0, 15));
    graph->addLevel ("synth0", std::move (synth));

    auto fx = std::make_unique<AudioGraph::Level>();
    fx->addGroup ("fx0", groupOf (16, 53));
    graph->addLevel ("fx1", std::move (fx));

    auto master = std::make_unique<AudioGraph::Level>();
    master->addGroup ("master0", groupOf (54, 56));
    master->addGroup ("livevalues1", groupOf (57, 57));
    graph->addLevel ("master2", std::move (master));

    auto settings = std::make_unique<AudioGraph::Level>();
    settings->addGroup ("settings0", groupOf (58, 58));
    graph->addLevel ("settings3", std::move (settings));
    return graph;
}
/** Knows no parameter: a graph built with it needs nothing of the processor. */
struct NoParameters : ParamLookup
{
    juce::RangedAudioParameter* getParameter (const juce::String&) const override { return nullptr; }
};

/** Makes a stub for every catalogue entry but the ones it lacks, and notes what it was asked for. */
struct StubFactory : ModuleFactory
{
    std::unique_ptr<ModuleBase> create (ParamLookup&, NodeManager&, const ModuleInfo& info) const override
    {
        // Noted before the check for lacking entries, so a request that gets null is recorded too.
        // The method is const, which is why the list is mutable.
        asked.push_back (info.catalogueId);
        return lacking.count (info.catalogueId) > 0 ? nullptr : std::make_unique<StubModule> (info);
    }

    std::set<int> lacking;
    mutable std::vector<int> asked;
};
} // namespace

TEST (AudioGraph, BuildFilesWhatTheFactoryMakesAndRefusesAnEntryItCannotMake)
{
    NoParameters params;
    NodeManager nodes;
    StubFactory factory;
    AudioGraph graph;
    graph.build (params, nodes, factory);

    std::vector<int> everyEntry (ModuleInfo::numCatalogueEntries);
    std::iota (everyEntry.begin(), everyEntry.end(), 0);
    // Equality with 0, 1, 2 and so on shows that build asks for each entry exactly once and in
    // ascending order.
    EXPECT_EQ (factory.asked, everyEntry);
    const auto expected = buildStubGraph();
    // Must hold before the loop, which indexes both lists with the size of one.
    ASSERT_EQ (graph.getModuleList().size(), expected->getModuleList().size());
    for (size_t i = 0; i < graph.getModuleList().size(); ++i)
        EXPECT_EQ (graph.getModuleList()[i]->getID(), expected->getModuleList()[i]->getID()) << "position " << i;

    StubFactory lacking;
    // The factory answers null for this single entry, and build must then throw instead of leaving
    // a gap.
    lacking.lacking = { 23 };
    AudioGraph partial;
    // Caught by hand so that the text can be compared: it has to name the id that could not be
    // made.
    try
    {
        partial.build (params, nodes, lacking);
        ADD_FAILURE() << "built without entry 23";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ (e.what(), "no module class for catalogue id 23");
    }
}

TEST (AudioGraph, ModuleListFollowsRegistrationAndGroupOrder)
{
    const auto graph = buildStubGraph();
    const auto& list = graph->getModuleList();
    ASSERT_EQ (list.size(), 59u);

    std::vector<int> expected;
    for (int id = 0; id <= 53; ++id)
        expected.push_back (id);
    // 57 comes before 54 to 56 because livevalues1 is visited ahead of master0 within its level,
    // although it was added second. This puts id 57 at position 54 of the list.
    for (int id : { 57, 54, 55, 56, 58 })
        expected.push_back (id);

    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (list[i]->getInfo().catalogueId, expected[i]) << "position " << i;

    EXPECT_EQ (list[54]->getID(), "master2-livevalues1-LiveValues1");
    EXPECT_EQ (list.back()->getID(), "settings3-settings0-Synth1");
}

TEST (AudioGraph, LevelsAndGroupsAreVisitedInRenderOrder)
{
    const auto graph = buildStubGraph();
    std::vector<std::string> levels;
    for (int i = 0; i < graph->getNumLevels(); ++i)
        levels.push_back (graph->getLevelName (i));
    // Visiting by index does not follow registration: master2 is first here although it was
    // registered third. The module list, by contrast, starts with synth0.
    EXPECT_EQ (levels, (std::vector<std::string> { "master2", "fx1", "settings3", "synth0" }));

    const auto* master = graph->getLevel ("master2");
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getGroupName (0), "livevalues1");
    EXPECT_EQ (master->getGroupName (1), "master0");
    EXPECT_EQ (graph->getLevel ("synth0")->getNumGroups(), 1);
}

TEST (AudioGraph, LookupsByNameAndIdentifier)
{
    const auto graph = buildStubGraph();
    auto* fx = graph->findGroup ("fx0");
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->modules.size(), 38u);
    // Unknown names give null, so a caller can probe for a group, module or level without catching
    // anything.
    EXPECT_EQ (graph->findGroup ("voice1"), nullptr);
    EXPECT_EQ (graph->findGroup (""), nullptr);

    auto* sampler = graph->getModule ("synth0-voice0-Sampler1");
    ASSERT_NE (sampler, nullptr);
    EXPECT_EQ (sampler->getInfo().catalogueId, 10);
    EXPECT_EQ (graph->getModule ("synth0-voice0-Sampler2"), nullptr);
    EXPECT_EQ (graph->getLevel ("nowhere"), nullptr);
}

TEST (AudioGraph, DuplicateNamesKeepWhatWasThere)
{
    auto graph = buildStubGraph();

    // A second synth0 with a single module. Had it replaced the first, 59 - 16 + 1 = 44 modules
    // would remain; the unchanged 59 shows that the newcomer was dropped.
    auto level = std::make_unique<AudioGraph::Level>();
    auto group = std::make_unique<AudioGraph::Group>();
    group->modules.push_back (std::make_unique<StubModule> (0));
    level->addGroup ("voice0", std::move (group));
    graph->addLevel ("synth0", std::move (level));
    EXPECT_EQ (graph->getModuleList().size(), 59u);

    auto* master = graph->getLevel ("master2");
    // The same rule one step down: the extra group holds one module, so finding 3 in master0 shows
    // that the old group stayed.
    auto extra = std::make_unique<AudioGraph::Group>();
    extra->modules.push_back (std::make_unique<StubModule> (56));
    master->addGroup ("master0", std::move (extra));
    EXPECT_EQ (master->getNumGroups(), 2);
    EXPECT_EQ (graph->findGroup ("master0")->modules.size(), 3u);
}

TEST (AudioGraph, TwoModulesWithOneIdentifierKeepTheFirstInTheIndex)
{
    AudioGraph graph;
    auto level = std::make_unique<AudioGraph::Level>();
    auto group = std::make_unique<AudioGraph::Group>();
    group->modules.push_back (std::make_unique<StubModule> (3));
    group->modules.push_back (std::make_unique<StubModule> (3));
    // Taken before the group is moved away. The pointer stays valid because the module is held by
    // a smart pointer, and moving that does not move the module.
    auto* first = group->modules.front().get();
    level->addGroup ("voice0", std::move (group));
    graph.addLevel ("synth0", std::move (level));

    EXPECT_EQ (graph.getModule ("synth0-voice0-ADSR3"), first);
    // Both modules stay in the list; the clash affects only which of them the lookup by identifier
    // finds.
    EXPECT_EQ (graph.getModuleList().size(), 2u);
}
