/*
 * Builds the real module graph inside a test processor and checks how it is filed and wired: group
 * sizes and order, parameter, input and output bindings, and what a binding that cannot be met
 * turns into. The expected figures and identifiers are written out, so a change to the module
 * catalogue has to be matched here. The last test prepares the engine, renders one block, and then
 * renders many more under an allocation counter.
 */
#include "engine/graph/ModuleBinder.h"
#include "engine/parameters/ParamInfoProvider.h"
#include "support/AllocationCounter.h"
#include "support/GraphTestProcessor.h"
#include "support/StubModule.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Keeps the order of the group, which the callers compare. The group must not be null.
std::vector<juce::String> idsOf (AudioGraph::Group* group)
{
    std::vector<juce::String> ids;
    for (auto& m : group->modules)
        ids.push_back (m->getID());
    return ids;
}
} // namespace

TEST (AudioGraphBuilder, FilesEveryModuleIntoItsGroupInCatalogueOrder)
{
    GraphTestProcessor engine;
    auto& graph = engine.graph;

    // The sizes add up to the total checked below: 16 + 38 + 3 + 1 + 1 = 59.
    const std::pair<const char*, size_t> groups[] = {
        { "voice0", 16 }, { "fx0", 38 }, { "master0", 3 }, { "livevalues1", 1 }, { "settings0", 1 }
    };
    // Collects addresses, not identifiers. A module object met twice would be stored once and
    // leave the set smaller than 59.
    std::set<ModuleBase*> distinct;
    for (const auto& [name, size] : groups)
    {
        auto* group = graph.findGroup (name);
        ASSERT_NE (group, nullptr) << name;
        // The size must be right before the loop, which uses it as the bound for indexing.
        ASSERT_EQ (group->modules.size(), size) << name;
        for (size_t i = 0; i < size; ++i)
        {
            EXPECT_EQ (group->modules[i]->getInfo().indexInGroup, static_cast<int> (i));
            distinct.insert (group->modules[i].get());
        }
    }
    EXPECT_EQ (distinct.size(), 59u);

    const auto voice = idsOf (graph.findGroup ("voice0"));
    EXPECT_EQ (voice.front(), "synth0-voice0-KeyFollow1");
    EXPECT_EQ (voice.back(), "synth0-voice0-VCA1");
    const auto fx = idsOf (graph.findGroup ("fx0"));
    EXPECT_EQ (fx.front(), "fx1-fx0-Upsample1");
    EXPECT_EQ (fx[fx.size() - 2], "fx1-fx0-SlotNode4");
    EXPECT_EQ (fx.back(), "fx1-fx0-Downsample1");
    EXPECT_EQ (idsOf (graph.findGroup ("master0")),
               (std::vector<juce::String> { "master2-master0-MasterEQ1", "master2-master0-Limiter1",
                                            "master2-master0-Output1" }));
}

TEST (AudioGraphBuilder, BindsEveryParameterNodeAndOutput)
{
    GraphTestProcessor engine;
    size_t params = 0, inputs = 0, outputs = 0;
    std::vector<juce::String> modSources;

    for (auto* module : engine.graph.getModuleList())
    {
        for (auto* p : module->getParams())
        {
            ASSERT_NE (p, nullptr);
            ++params;
        }
        inputs += module->getInputs().size();
        for (const auto& [name, buffer] : module->getOutputs())
        {
            ++outputs;
            if (buffer->type == "modSource")
                modSources.push_back (module->getID() + "-" + juce::String (name));
        }
    }

    EXPECT_EQ (params, 389u);
    EXPECT_EQ (inputs, 401u);
    EXPECT_EQ (outputs, 216u);
    // The sources were gathered in module list order. Sorting them, with the expected list also in
    // sorted order, keeps this check independent of the order in which modules are visited.
    std::sort (modSources.begin(), modSources.end());
    EXPECT_EQ (modSources,
               (std::vector<juce::String> {
                   "synth0-voice0-ADSR1-adsrDelayedOut", "synth0-voice0-ADSR1-adsrOut",
                   "synth0-voice0-ADSR2-adsrDelayedOut", "synth0-voice0-ADSR2-adsrOut",
                   "synth0-voice0-ADSR3-adsrDelayedOut", "synth0-voice0-ADSR3-adsrOut",
                   "synth0-voice0-ADSR4-adsrDelayedOut", "synth0-voice0-ADSR4-adsrOut",
                   "synth0-voice0-KeyFollow1-follow", "synth0-voice0-LFO1-out1", "synth0-voice0-LFO1-out2" }));

    // Some modules rightly have no inputs, outputs or parameters. These checks pin down which, as
    // the totals above could not tell where a binding went missing.
    auto* keyFollow = engine.graph.getModule ("synth0-voice0-KeyFollow1");
    EXPECT_TRUE (keyFollow->getInputs().empty());
    auto* settings = engine.graph.getModule ("settings3-settings0-Synth1");
    EXPECT_TRUE (settings->getInputs().empty());
    EXPECT_TRUE (settings->getOutputs().empty());
    EXPECT_EQ (engine.graph.getModule ("fx1-fx0-SlotNode2")->getParams().size(), 0u);
    EXPECT_EQ (engine.graph.getModule ("settings3-settings0-Synth1")->getParams().size(), 1u);
}

TEST (AudioGraphBuilder, EnvelopesAndLimitersBindTheirOwnIdentifiers)
{
    GraphTestProcessor engine;
    // Gives the identifiers in binding order, so front() is the first parameter a module bound.
    // The cast result is used without a check, so each parameter must be a RangedAudioParameter.
    auto paramIdsOf = [&] (const char* moduleId) {
        std::vector<juce::String> ids;
        for (auto* p : engine.graph.getModule (moduleId)->getParams())
            ids.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
        return ids;
    };
    EXPECT_EQ (paramIdsOf ("synth0-voice0-ADSR4").front(), "synth0-voice0-ADSR4-attack");
    EXPECT_EQ (paramIdsOf ("synth0-voice0-Limiter2").front(), "synth0-voice0-Limiter2-threshold");
    EXPECT_EQ (paramIdsOf ("master2-master0-Limiter1").front(), "master2-master0-Limiter1-threshold");
}

TEST (AudioGraphBuilder, AMissingParameterOrNodeGivesADefaultStandInAndIsReported)
{
    GraphTestProcessor engine;
    // Entry 7 gives the stub the identity synth0-voice0-SineOsc1, which the binder puts in front
    // of every name asked for below.
    StubModule module (ModuleInfo (7));
    ModuleBinder bind (module, &engine.paramManager, engine.nodeManager);

    auto* missing = bind.floatParam ("noSuchParameter");
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->get(), 0.0f);
    // A parameter of another class is a mismatch too ("semitone" is whole-numbered).
    auto* wrongClass = bind.floatParam ("semitone");
    ASSERT_NE (wrongClass, nullptr);
    EXPECT_EQ (engine.paramManager.getParameter (wrongClass->getParameterID()) == wrongClass, false);
    EXPECT_FALSE (bind.boolParam ("noSuchSwitch")->get());
    EXPECT_EQ (bind.choiceParam ("noSuchChoice")->getIndex(), 0);

    // The unknown port still takes its place in the result, so the inputs keep the positions in
    // which they were asked for.
    const auto inputs = bind.inputs ({ "pitchIn", "noSuchPort" });
    ASSERT_EQ (inputs.size(), 2u);
    EXPECT_EQ (inputs[0], &engine.nodeManager.findNode ("synth0-voice0-SineOsc1-pitchIn")->buffer);
    module.sumAllInputs (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (inputs[1]->getSample (0, i), 0.0f);

    EXPECT_TRUE (module.getParams().empty()); // stand-ins never reach the modulation menus
    // The failures are listed in the order of the requests, the wrong class included, while
    // pitchIn, which was found, does not appear.
    EXPECT_EQ (module.getMissingBindings(),
               juce::StringArray ({ "synth0-voice0-SineOsc1-noSuchParameter", "synth0-voice0-SineOsc1-semitone",
                                    "synth0-voice0-SineOsc1-noSuchSwitch", "synth0-voice0-SineOsc1-noSuchChoice",
                                    "synth0-voice0-SineOsc1-noSuchPort" }));
}

TEST (AudioGraphBuilder, EveryCatalogueModuleBindsAllItsParametersAndInputs)
{
    GraphTestProcessor engine;
    // Checks module by module so that a failure names the module and the bindings it lacks; the
    // total after the loop could not.
    for (auto* module : engine.graph.getModuleList())
        EXPECT_TRUE (module->getMissingBindings().isEmpty()) << module->getID() << ": "
                                                             << module->getMissingBindings().joinIntoString (", ");
    EXPECT_EQ (ModuleBinder::reportMissingBindings (engine.graph), 0);
}

TEST (AudioGraphBuilder, RenderingTheWholeGraphAllocatesNothing)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    engine.renderSubBlock (64); // first block outside the count

    AllocationCounter::ScopedArm arm;
    // Block lengths alternate between the full 64 samples and 17, so partial blocks are covered.
    // The second argument is false on every seventh block, starting with block 0, so both of its
    // values occur within the counted span.
    for (int block = 0; block < 200; ++block)
        engine.renderSubBlock (block % 2 == 0 ? 64 : 17, block % 7 != 0);
    EXPECT_EQ (arm.count(), 0u);
}
