/*
 * Exercises a ModulationManager on a real node graph and looks at routings from three sides: the
 * connections on a destination's ModIn port, the children of the node manager's state tree, and
 * the ids and display names the manager answers. The last of these come from an index that a
 * preset load empties and fills again, so the views can drift apart. The tests compare them after
 * adding, removing, preset messages and the removal of an effect.
 */
#include "engine/processor/ModulationManager.h"
#include "engine/processor/FXMessage.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ModulationFixture : ::testing::Test
{
    // The node found is dereferenced at once, so the port must exist in the graph. A destination's
    // port is the parameter id with "ModIn" added.
    size_t connectionsInto (const char* port) { return engine.nodeManager.findNode (port)->connections.size(); }

    GraphTestProcessor engine;
    // The manager is built from parts of the engine, so the engine has to stay declared above it:
    // it is then constructed first and destroyed last.
    ModulationManager manager{engine.paramManager, engine.nodeManager, engine.graph};
    const juce::String lfo = "synth0-voice0-LFO1";
    const juce::String cutoff = "synth0-voice0-AnalogFilter1-cutoff";
    const juce::String mixerVolume = "synth0-voice0-Mixer1-volCh0";
};
} // namespace

TEST_F (ModulationFixture, SourcesAreTheVoicesModulationOutputs)
{
    const auto& sources = manager.getSources();
    EXPECT_EQ (sources.size(), 11u);
    EXPECT_EQ (sources.at ("synth0-voice0-ADSR2-adsrOut")->displayName, "Filter ADSR");
    EXPECT_EQ (sources.at ("synth0-voice0-ADSR3-adsrDelayedOut")->displayName, "Pitch ADSR");
    EXPECT_EQ (sources.at ("synth0-voice0-ADSR4-adsrOut")->displayName, "");
    EXPECT_EQ (sources.at ("synth0-voice0-KeyFollow1-follow")->displayName, "Keyboard");
    EXPECT_EQ (manager.getDestinationName (lfo, "out1"), "-");
}

TEST_F (ModulationFixture, RoutingsAreMadeNamedAndReplaced)
{
    manager.addModulation (lfo, "out1", cutoff);
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);
    ASSERT_EQ (engine.nodeManager.state.getNumChildren(), 1);
    // The source is looked up as module and output joined by a hyphen, and the id found must be
    // the one stored in the tree.
    EXPECT_EQ (manager.getConnectionId ("synth0-voice0-LFO1-out1", cutoff),
               engine.nodeManager.state.getChild (0)["id"].toString());
    EXPECT_EQ (manager.getDestinationName (lfo, "out1"), "Filter Cutoff");

    // Picking another destination for the same output replaces the routing.
    manager.removeModulationsFrom (lfo, "out1");
    manager.addModulation (lfo, "out1", mixerVolume);
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 0u);
    EXPECT_EQ (connectionsInto ("synth0-voice0-Mixer1-volCh0ModIn"), 1u);
    ASSERT_EQ (engine.nodeManager.state.getNumChildren(), 1);
    EXPECT_EQ (manager.getConnectionId ("synth0-voice0-LFO1-out1", cutoff), "");
    EXPECT_EQ (manager.getDestinationName (lfo, "out1"), "Mixer Synth");

    manager.removeModulation (lfo, "out1", mixerVolume);
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
    EXPECT_EQ (manager.getDestinationName (lfo, "out1"), "-");
}

TEST_F (ModulationFixture, AppliedPresetRebuildsTheIndexFromTheConnections)
{
    manager.addModulation (lfo, "out2", cutoff);
    const auto id = manager.getConnectionId ("synth0-voice0-LFO1-out2", cutoff);

    // The load empties the index while the connection itself stays. No routing is added before the
    // second message, so the same id can only come back from the connections.
    manager.handleMessage (orv::Message (MessageId::presetLoadStarted));
    EXPECT_EQ (manager.getConnectionId ("synth0-voice0-LFO1-out2", cutoff), "");

    manager.handleMessage (orv::Message (MessageId::presetApplied));
    EXPECT_EQ (manager.getConnectionId ("synth0-voice0-LFO1-out2", cutoff), id);
    EXPECT_EQ (manager.getDestinationName (lfo, "out2"), "Filter Cutoff");
}

TEST_F (ModulationFixture, RemovingAnEffectDropsOnlyItsRoutings)
{
    // The two destinations differ only in the effect's number, so a removal that matched by kind
    // of effect would take both.
    manager.addModulation (lfo, "out1", "fx1-fx0-Crusher2-decimation");
    manager.addModulation ("synth0-voice0-ADSR4", "adsrOut", "fx1-fx0-Crusher1-decimation");

    FXMessage removed;
    removed.action = 1;
    removed.targetId = "fx1-fx0-Crusher2";
    manager.handleMessage (removed);

    EXPECT_EQ (connectionsInto ("fx1-fx0-Crusher2-decimationModIn"), 0u);
    EXPECT_EQ (connectionsInto ("fx1-fx0-Crusher1-decimationModIn"), 1u);
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 1);
}

TEST_F (ModulationFixture, RoutingsToUnknownModulesOrSourcesAreSkipped)
{
    // First the source is unknown, then the destination. Either one must leave the tree empty.
    manager.addModulation ("synth0-voice0-Nothing1", "out1", cutoff);
    manager.addModulation (lfo, "out1", "fx1-fx0-Nothing9-decimation");
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
    // Removing a routing that was never made has to pass quietly.
    manager.removeModulation ("synth0-voice0-Nothing1", "out1", cutoff);
    EXPECT_EQ (manager.getDestinationName ("synth0-voice0-Nothing1", "out1"), "-");
}
