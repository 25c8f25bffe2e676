/*
 * Checks the fixed wiring of the engine's graph by counting the connections stored on its input
 * nodes. One fixture builds an engine, wires the chain of group fx0 and then adds the default
 * connections, so each test starts from the same complete wiring. The tests look at the total, at
 * single ports and at what remains after a state is loaded.
 */
#include "engine/processor/DefaultConnections.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct WiredEngine : ::testing::Test
{
    WiredEngine()
    {
        DefaultConnections::wireEffectChain (*engine.graph.findGroup ("fx0"), engine.nodeManager);
        DefaultConnections::makeDefaultConnections (engine.nodeManager);
    }

    // The port must name an existing node, as the result is dereferenced at once; an expected 0
    // means a node without sources.
    size_t into (const char* port) { return engine.nodeManager.findNode (port)->connections.size(); }

    GraphTestProcessor engine;
};
} // namespace

TEST_F (WiredEngine, EveryFixedConnectionIsMadeWithItsOwnIdentity)
{
    // 256 slot links, 4 from the last slot node, 73 defaults: none refused as a
    // duplicate identity, so every node's fixed sources are told apart.
    size_t total = 0;
    for (auto* node : engine.nodeManager.getNodes())
        total += node->connections.size();
    EXPECT_EQ (total, 256u + 4u + 73u);
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
}

TEST_F (WiredEngine, SlotsSitInParallelBetweenTheirNeighbours)
{
    const std::pair<const char*, size_t> counts[] = {
        { "fx1-fx0-SlotNode1-in0", 8 },         { "fx1-fx0-TubeDistortion1-in0", 1 },
        { "fx1-fx0-Bypass3-in2", 1 },           { "fx1-fx0-Downsample1-in3", 1 },
        { "fx1-fx0-Upsample1-in0", 1 },         { "master2-master0-Limiter1-in0", 3 },
        { "master2-master0-Limiter1-in1", 3 },  { "master2-master0-MasterEQ1-in4", 1 },
        { "fx1-fx0-Noise4-noiseADSRIn", 1 },    { "master2-livevalues1-LiveValues1-in3", 0 },
        { "synth0-voice0-VCA1-modInDelayed_ADSR4", 1 },
    };
    for (const auto& [port, expected] : counts)
        EXPECT_EQ (into (port), expected) << port;

    // The distortion of slot 2 takes its input from the slot node of slot 1, which puts the slots
    // in series.
    auto* tube2In = engine.nodeManager.findNode ("fx1-fx0-TubeDistortion2-in1");
    EXPECT_EQ (tube2In->connections[0]->sourceModule, engine.graph.getModule ("fx1-fx0-SlotNode1"));
}

TEST_F (WiredEngine, AnEmptyConnectionStateLeavesTheWiringInPlace)
{
    ASSERT_TRUE (engine.nodeManager.setState (juce::ValueTree ("CONNS").toXmlString()));
    EXPECT_EQ (into ("fx1-fx0-SlotNode2-in0"), 8u);
    EXPECT_EQ (into ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);
}
