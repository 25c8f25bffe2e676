/*
 * Tests the manager that owns the input nodes and wires module outputs to them by textual port
 * identifiers. There are two kinds of connection: fixed wiring made with addConnection, which is
 * not listed in the state tree, and stored modulation made with addConnectionForAllVoices or
 * setState, which is listed there and can be removed. Identifiers with voice* resolve to voice 0
 * when connecting. The fixture's engine supplies the modules, and most checks compare the
 * connection count of a node with the children of the state tree.
 */
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
struct NodeManagerFixture : ::testing::Test
{
    // Zero means either no connections or no such node, so a check for 0 says something only about
    // a port known to exist.
    size_t connectionsInto (const char* port)
    {
        auto* node = engine.nodeManager.findNode (port);
        return node != nullptr ? node->connections.size() : 0;
    }

    // Builds the tree shape setState reads: a CONNS root with one CONN child per row holding id,
    // out and in. Repeated rows are kept, so a test can present duplicates. The null arguments
    // mean that no undo manager is involved.
    juce::ValueTree connTree (std::initializer_list<std::array<const char*, 3>> children)
    {
        juce::ValueTree tree ("CONNS");
        for (const auto& c : children)
        {
            juce::ValueTree child ("CONN");
            child.setProperty ("id", c[0], nullptr);
            child.setProperty ("out", c[1], nullptr);
            child.setProperty ("in", c[2], nullptr);
            tree.appendChild (child, nullptr);
        }
        return tree;
    }

    // Goes through XML text, so parsing is tested as well. Success means that the text was
    // accepted; single children may still be dropped. A failed ASSERT leaves only this helper, not
    // the calling test.
    void replaceState (const juce::ValueTree& tree) { ASSERT_TRUE (engine.nodeManager.setState (tree.toXmlString())); }

    GraphTestProcessor engine;
};

const char* const follow = "synth0-voice*-KeyFollow1-follow";
const char* const sinePitch = "synth0-voice*-SineOsc1-pitchIn";
const char* const cutoffMod = "synth0-voice*-AnalogFilter1-cutoffModIn";
const char* const envelope2 = "synth0-voice*-ADSR2-adsrOut";
} // namespace

TEST_F (NodeManagerFixture, CreatesEveryInputNodeOnce)
{
    auto& nodes = engine.nodeManager;
    EXPECT_EQ (nodes.getNumNodes(), 401);
    // The nodes exist as soon as the fixture is built; a second call has to find them all and add
    // none.
    nodes.createNodes();
    EXPECT_EQ (nodes.getNumNodes(), 401);

    int voice = 0, fx = 0, master = 0;
    std::set<juce::String> names;
    for (auto* node : nodes.getNodes())
    {
        names.insert (node->name);
        voice += node->name.startsWith ("synth0-voice0-");
        fx += node->name.startsWith ("fx1-fx0-");
        master += node->name.startsWith ("master2-");
    }
    // A set drops repeats, so 401 entries prove that all names differ. The three prefix counts add
    // up to the same total, 62 + 316 + 23 = 401, so no node lies outside these groups.
    EXPECT_EQ (names.size(), 401u);
    EXPECT_EQ (voice, 62);
    EXPECT_EQ (fx, 316);
    EXPECT_EQ (master, 23);
}

TEST_F (NodeManagerFixture, NodesExistExactlyAsTheModulesNameThem)
{
    // Spelling differs between modules and must be kept as it is: pitch_mod_in and pitchModIn are
    // two separate ports, and sidechainIn0 and sideChainIn belong to different modules.
    const char* present[] = {
        "synth0-voice0-ADSR1-trigIn", "fx1-fx0-Crusher3-decimationModIn", "fx1-fx0-Bypass3-in0",
        "synth0-voice0-AnalogOscillator1-pitch_mod_in", "synth0-voice0-AnalogOscillator1-pitchModIn",
        "synth0-voice0-Limiter2-sidechainIn0", "fx1-fx0-Compressor2-sideChainIn",
        "master2-master0-MasterEQ1-gain_1ModIn", "master2-master0-MasterEQ1-q_2ModIn",
    };
    // Covers a second voice, modules and ports without such an input, and a name that differs only
    // in case.
    const char* absent[] = {
        "synth0-voice1-ADSR1-trigIn", "synth0-voice0-KeyFollow1-in0", "settings3-settings0-Synth1-in0",
        "master2-master0-MasterEQ1-q_1ModIn", "master2-master0-MasterEQ1-gain_2ModIn",
        "master2-master0-Limiter1-thresholdModIn", "synth0-voice0-ADSR1-TRIGIN",
    };
    for (auto* name : present)
        EXPECT_NE (engine.nodeManager.findNode (name), nullptr) << name;
    for (auto* name : absent)
        EXPECT_EQ (engine.nodeManager.findNode (name), nullptr) << name;
}

TEST_F (NodeManagerFixture, VoiceWildcardConnectsVoiceZeroOnce)
{
    const auto record = engine.nodeManager.addConnection (follow, sinePitch, {});
    // With wildcards the returned record is empty even though the connection is made, so the count
    // in the next check is what shows success.
    EXPECT_TRUE (record.isEmpty());
    EXPECT_EQ (connectionsInto ("synth0-voice0-SineOsc1-pitchIn"), 1u);

    // Repeating the call has the same identity and must not add a second source, which would
    // double the signal.
    engine.nodeManager.addConnection (follow, sinePitch, {});
    EXPECT_EQ (connectionsInto ("synth0-voice0-SineOsc1-pitchIn"), 1u);

    // A concrete in with a wildcard out: one connection, for voice group 0.
    engine.nodeManager.addConnection ("synth0-voice*-VCA1-out0", "fx1-fx0-Upsample1-in0", {});
    auto* upsampleIn = engine.nodeManager.findNode ("fx1-fx0-Upsample1-in0");
    ASSERT_EQ (upsampleIn->connections.size(), 1u);
    EXPECT_EQ (upsampleIn->connections[0]->sourceModule, engine.graph.getModule ("synth0-voice0-VCA1"));
}

TEST_F (NodeManagerFixture, DirectConnectionsHaveTheIdentityOfOutAndIn)
{
    const juce::String out = "master2-master0-Limiter1-out0", in = "master2-master0-Output1-in0";
    const auto first = engine.nodeManager.addConnection (out, in, {});
    ASSERT_FALSE (first.isEmpty());
    // The identity depends only on the two port texts, out first, so the same pair always gives
    // the same id and a repeat is refused with an empty record.
    EXPECT_EQ (first.idText, juce::Uuid (out + in).toString());
    EXPECT_EQ (first.hash, NodeManager::Connection::hashUuid (juce::Uuid (out + in)));
    EXPECT_TRUE (engine.nodeManager.addConnection (out, in, {}).isEmpty());
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
}

TEST_F (NodeManagerFixture, ConnectionsToUnknownModulesPortsOrNodesAreRefused)
{
    auto& nodes = engine.nodeManager;
    // In order: an unknown module, an unknown output, an unknown input node, and an identifier
    // without the expected parts.
    const std::pair<const char*, const char*> bad[] = {
        { "synth0-voice0-Nothing1-out0", "master2-master0-Output1-in0" },
        { "synth0-voice0-ADSR1-noSuchOut", "master2-master0-Output1-in0" },
        { "synth0-voice0-ADSR1-adsrOut", "master2-master0-Output1-in9" },
        { "synth0", "master2-master0-Output1-in0" },
    };
    for (const auto& [out, in] : bad)
        EXPECT_TRUE (nodes.addConnection (out, in, {}).isEmpty()) << out << " -> " << in;

    EXPECT_TRUE (nodes.addConnectionForAllVoices ("synth0-voice*-Nothing1-out", cutoffMod, true).empty());
    EXPECT_TRUE (nodes.addConnectionForAllVoices (envelope2, "nowhere0-voice*-X1-inModIn", true).empty());
    // A refused connection must not leave a child behind, or the state would list wiring that does
    // not exist.
    EXPECT_EQ (nodes.state.getNumChildren(), 0);
    EXPECT_EQ (connectionsInto ("master2-master0-Output1-in0"), 0u);
}

TEST_F (NodeManagerFixture, StoredModulationIsListedWithConcreteIdentifiers)
{
    const auto records = engine.nodeManager.addConnectionForAllVoices (envelope2, cutoffMod, true);
    ASSERT_EQ (records.size(), 1u);
    // The record keeps the wildcard texts it was called with, while the state child below names
    // voice 0. Both carry the same id, which ties them together.
    EXPECT_EQ (records[0].outPortID, envelope2);
    EXPECT_EQ (records[0].inPortID, cutoffMod);

    const auto child = engine.nodeManager.state.getChild (0);
    EXPECT_EQ (child["out"].toString(), "synth0-voice0-ADSR2-adsrOut");
    EXPECT_EQ (child["in"].toString(), "synth0-voice0-AnalogFilter1-cutoffModIn");
    EXPECT_EQ (child["id"].toString(), records[0].idText);

    // A removal has to take away both the listed child and the connection itself.
    engine.nodeManager.removeConnection (records[0].idText, records[0].hash);
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 0u);
}

TEST_F (NodeManagerFixture, FixedWiringCannotBeRemovedByAnyTree)
{
    // A fixed connection with the same identity a preset's connection would have.
    engine.nodeManager.addConnection (envelope2, cutoffMod, {});
    ASSERT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);
    // Built from the wildcard texts, as the identity comes from the identifiers passed in and not
    // from the voice 0 names they resolve to.
    const auto fixedId = juce::Uuid (juce::String (envelope2) + cutoffMod).toString();

    // The identity matches, yet nothing is removed: fixed wiring is not listed in the state.
    engine.nodeManager.removeConnection (fixedId, NodeManager::Connection::hashUuid (juce::Uuid (fixedId)));
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);

    // A preset claiming that identity is refused and its child dropped ...
    replaceState (connTree ({ { fixedId.toRawUTF8(), "synth0-voice0-ADSR2-adsrOut",
                                "synth0-voice0-AnalogFilter1-cutoffModIn" } }));
    // If the child stayed listed, the next replacement would treat the fixed connection as its own
    // and remove it.
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);

    // ... so the next replacement has nothing to remove.
    replaceState (juce::ValueTree ("CONNS"));
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);
}

TEST_F (NodeManagerFixture, StateReplacementSwapsTheListedConnections)
{
    replaceState (connTree ({
        { "11111111111111111111111111111111", "synth0-voice0-ADSR2-adsrOut", "synth0-voice0-AnalogFilter1-cutoffModIn" },
        { "22222222222222222222222222222222", "synth0-voice0-LFO1-out1", "synth0-voice0-Mixer1-volCh0ModIn" },
        { "33333333333333333333333333333333", "synth0-voice0-ADSR3-adsrOut", "fx1-fx0-Noise1-amountModIn" },
        { "33333333333333333333333333333333", "synth0-voice0-ADSR3-adsrOut", "fx1-fx0-Noise1-amountModIn" },
        { "44444444444444444444444444444444", "synth0-voice0-Gone1-out0", "fx1-fx0-Noise1-amountModIn" },
    }));
    // Five rows leave three children: the second row with id 3333 repeats an identity, and the
    // last one names a module that does not exist. Neither stops the rest from loading.
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 3);
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 1u);
    EXPECT_EQ (connectionsInto ("synth0-voice0-Mixer1-volCh0ModIn"), 1u);
    EXPECT_EQ (connectionsInto ("fx1-fx0-Noise1-amountModIn"), 1u);

    // An empty tree is a valid state; replacing with it removes everything listed before.
    replaceState (juce::ValueTree ("CONNS"));
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
    EXPECT_EQ (connectionsInto ("synth0-voice0-AnalogFilter1-cutoffModIn"), 0u);
    EXPECT_EQ (connectionsInto ("synth0-voice0-Mixer1-volCh0ModIn"), 0u);
    EXPECT_EQ (connectionsInto ("fx1-fx0-Noise1-amountModIn"), 0u);
}

TEST_F (NodeManagerFixture, ModuleIdentifierForAVoice)
{
    // The port part is cut off and the asterisk replaced by the voice number, which may have more
    // than one digit. Without an asterisk the voice is ignored, as the last line shows.
    EXPECT_EQ (NodeManager::getModuleIDForVoice ("synth0-voice*-ADSR1-trigIn", 0), "synth0-voice0-ADSR1");
    EXPECT_EQ (NodeManager::getModuleIDForVoice ("synth0-voice*-ADSR1-trigIn", 12), "synth0-voice12-ADSR1");
    EXPECT_EQ (NodeManager::getModuleIDForVoice ("fx1-fx0-Noise1-in0", 3), "fx1-fx0-Noise1");
}

TEST_F (NodeManagerFixture, ConcurrentEditsWhileRenderingAreClean)
{
    // Preparation has to be finished before the render thread starts, since that thread uses the
    // modules at once.
    engine.prepareAll (48000.0, 64);
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        while (running.load())
            engine.renderSubBlock (64);
    });

    // Every round ends as it began: the envelope connection is removed by its record, the LFO one
    // by the empty state. The next round can therefore add both again instead of being refused as
    // duplicates.
    for (int round = 0; round < 300; ++round)
    {
        const auto records = engine.nodeManager.addConnectionForAllVoices (envelope2, cutoffMod, true);
        engine.nodeManager.addConnectionForAllVoices ("synth0-voice*-LFO1-out1", "fx1-fx0-Noise2-amountModIn", true);
        for (const auto& r : records)
            engine.nodeManager.removeConnection (r.idText, r.hash);
        replaceState (juce::ValueTree ("CONNS"));
    }

    // The flag ends the render loop, and the join makes sure no render is still running when the
    // state is checked and the engine destroyed.
    running = false;
    audio.join();
    EXPECT_EQ (engine.nodeManager.state.getNumChildren(), 0);
}
