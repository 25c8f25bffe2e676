/*
 * Exercises how a module fills its input nodes from the modules connected to them, and how
 * connections may be edited meanwhile. Each stub source holds a constant signal; addConnection and
 * removeConnection edit a node's list, and sumAllInputs on the receiver writes the sum of the
 * sources that count into the node's buffer. Whether a source counts depends on its enabled state
 * and on the turn it had in the current pass. The last tests cover a module's named outputs, port
 * buffers and context defaults.
 */
#include "engine/graph/ModuleBase.h"
#include "engine/graph/Node.h"
#include "support/AllocationCounter.h"
#include "support/StubModule.h"

#include <gtest/gtest.h>

namespace
{
// The connection is given the source's raw address, so the stub has to stay alive as long as the
// node is summed. The text fixes the identity: the same text hashed through juce::Uuid finds the
// connection again for removal.
std::unique_ptr<NodeManager::Connection> connectionFrom (StubModule& source, const char* idText)
{
    return std::make_unique<NodeManager::Connection> (source.out, &source, idText);
}

/** A receiving module with one input node fed by up to three stub sources. */
struct SummingFixture : ::testing::Test
{
    // Powers of two make each sum name its sources: 5 can only be a and c, 3 only a and b.
    SummingFixture()
    {
        receiver.addInput (&node);
        a.fill (1.0f);
        b.fill (2.0f);
        c.fill (4.0f);
    }

    float nodeSample (int i) const { return node.buffer.getSample (0, i); }

    Node node { "synth0-voice0-VCA1-in0" };
    StubModule receiver { 15 };
    StubModule a { 7 }, b { 8 }, c { 9 };
};
} // namespace

TEST_F (SummingFixture, OneEnabledSourceIsCopied)
{
    ASSERT_TRUE (node.addConnection (connectionFrom (a, "aa")));
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (0), 1.0f);
    EXPECT_FLOAT_EQ (nodeSample (63), 1.0f);
    EXPECT_TRUE (node.hasSource);
    // JUCE buffers carry a cleared flag; it has to be off once real samples are written, or later
    // operations may treat the buffer as silence.
    EXPECT_FALSE (node.buffer.hasBeenCleared());
}

TEST_F (SummingFixture, OnlyEnabledSourcesAreSummed)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    node.addConnection (connectionFrom (c, "cc"));

    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (10), 7.0f);

    // Only the middle source enabled: a plain copy of it, no stale sum.
    a.setEnabled (false);
    c.setEnabled (false);
    receiver.sumAllInputs (64);
    // No turn has been marked for these sources, so setEnabled counts at the very next sum. After
    // markTurn it would wait for the next turn.
    EXPECT_FLOAT_EQ (nodeSample (10), 2.0f);
}

TEST_F (SummingFixture, ASourceLeftOutOfThePassIsNotReadEvenWhenSwitchedOnSince)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));

    // Left out while off, then switched on before its reader ran: its outputs are
    // from an older pass, so only the other source counts until it has run again.
    b.skippedThisPass = true;
    // b is still enabled here; the skipped flag alone keeps its 2 out of the sum.
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (10), 1.0f);

    b.skippedThisPass = false;
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (10), 3.0f);
}

TEST_F (SummingFixture, TheTurnASourceHadDecidesAndEveryChangedTurnIsSeenAtTheNextSum)
{
    // Two nodes share sources, so each list's remembered choice is checked on its own.
    Node other { "synth0-voice0-VCA1-in1" };
    receiver.addInput (&other);
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    node.addConnection (connectionFrom (c, "cc"));
    other.addConnection (connectionFrom (c, "oc"));
    other.addConnection (connectionFrom (b, "ob"));
    // One call sums both nodes, since both are inputs of the same receiver. Sample 10 stands for
    // the whole block because the sources are constant.
    const auto sums = [&] {
        receiver.sumAllInputs (64);
        return std::pair { node.buffer.getSample (0, 10), other.buffer.getSample (0, 10) };
    };

    a.markTurn (true);
    b.markTurn (true);
    c.markTurn (false);
    // With a and b taken, node gives 1 + 2 = 3. The other node has no connection to a, so it gives
    // only b's 2.
    EXPECT_EQ (sums(), std::pair (3.0f, 2.0f));
    EXPECT_EQ (sums(), std::pair (3.0f, 2.0f)); // nothing changed: the same sources again

    c.markTurn (true);
    EXPECT_EQ (sums(), std::pair (7.0f, 6.0f));

    // Once a pass has visited a source, switching it off counts from its next turn.
    b.setEnabled (false);
    EXPECT_EQ (sums(), std::pair (7.0f, 6.0f));
    b.markTurn (false);
    // Now b is out as well: 1 + 4 = 5 in the first node and c's 4 alone in the second.
    EXPECT_EQ (sums(), std::pair (5.0f, 4.0f));

    // No source taken: silence, also when remembered.
    a.markTurn (false);
    c.markTurn (false);
    // The second round repeats the sum with unchanged turns, so the remembered empty choice has to
    // give silence too.
    for (int k = 0; k < 2; ++k)
    {
        receiver.sumAllInputs (64);
        EXPECT_TRUE (node.buffer.hasBeenCleared());
        EXPECT_TRUE (other.buffer.hasBeenCleared());
    }
}

TEST_F (SummingFixture, SumsOnlyTheRequestedSamples)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    receiver.sumAllInputs (16);
    EXPECT_FLOAT_EQ (nodeSample (15), 3.0f);
    // Sample 16 is the first one past the request and still holds the silence the buffer started
    // with.
    EXPECT_FLOAT_EQ (nodeSample (16), 0.0f);
}

TEST_F (SummingFixture, AllSourcesDisabledSilencesTheNodeInsteadOfRepeatingStaleInput)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    receiver.sumAllInputs (64);
    ASSERT_FLOAT_EQ (nodeSample (0), 3.0f);

    a.setEnabled (false);
    b.setEnabled (false);
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (0), 0.0f);
    EXPECT_TRUE (node.buffer.hasBeenCleared());
    // hasSource tells whether connections exist, not whether they sound: it stays true while both
    // sources are off and turns false only when the last connection is removed.
    EXPECT_TRUE (node.hasSource);
}

TEST_F (SummingFixture, ANodeThatLosesItsLastConnectionIsClearedOnce)
{
    node.addConnection (connectionFrom (a, "aa"));
    receiver.sumAllInputs (64);

    ASSERT_TRUE (node.removeConnection (NodeManager::Connection::hashUuid (juce::Uuid ("aa"))));
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (0), 0.0f);
    EXPECT_FALSE (node.hasSource);

    // Left alone afterwards: whatever is written into it stays.
    node.buffer.setSample (0, 0, 0.5f);
    // The 0.5 acts as a marker: a sum that cleared an unconnected node every time would wipe it.
    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (0), 0.5f);
}

TEST_F (SummingFixture, DuplicateConnectionIdentitiesAreRefused)
{
    EXPECT_TRUE (node.addConnection (connectionFrom (a, "same")));
    // The identity alone decides, even though the second connection comes from a different source.
    EXPECT_FALSE (node.addConnection (connectionFrom (b, "same")));
    EXPECT_EQ (node.connections.size(), 1u);
}

TEST_F (SummingFixture, RemovingKeepsTheOrderAndIndexOfTheRest)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    node.addConnection (connectionFrom (c, "cc"));
    ASSERT_TRUE (node.removeConnection (NodeManager::Connection::hashUuid (juce::Uuid ("aa"))));
    EXPECT_FALSE (node.removeConnection (NodeManager::Connection::hashUuid (juce::Uuid ("aa"))));

    ASSERT_EQ (node.connections.size(), 2u);
    EXPECT_EQ (node.connections[0]->sourceModule, &b);
    // connectionIndex maps each hash to a position in the list, so a removal has to shift the
    // entries behind it. Here c moves from 2 to 1; a stale index would make a later removal hit
    // the wrong connection.
    EXPECT_EQ (node.connectionIndex.at (node.connections[1]->hash), 1u);

    receiver.sumAllInputs (64);
    EXPECT_FLOAT_EQ (nodeSample (0), 6.0f);
}

TEST_F (SummingFixture, SummingAllocatesNothing)
{
    node.addConnection (connectionFrom (a, "aa"));
    node.addConnection (connectionFrom (b, "bb"));
    // Armed only after the connections are made, because just the summing has to be free of
    // allocations. The first sum after an edit is counted too.
    AllocationCounter::ScopedArm arm;
    for (int i = 0; i < 100; ++i)
        receiver.sumAllInputs (64);
    EXPECT_EQ (arm.count(), 0u);
}

// One thread sums without pause while the other adds and removes connections. The sources are
// filled before the thread starts, and only the summing thread touches the node's buffer until the
// join.
TEST (ModuleBase, ConcurrentConnectionEditsNeverExposeAHalfEditedList)
{
    Node node ("fx1-fx0-Upsample1-in0");
    StubModule receiver (16);
    receiver.addInput (&node);
    StubModule sources[4] = { StubModule (7), StubModule (8), StubModule (9), StubModule (10) };
    for (auto& s : sources)
        s.fill (1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> badSums { 0 };
    std::thread audio ([&] {
        while (running.load())
        {
            receiver.sumAllInputs (64);
            const float v = node.buffer.getSample (0, 0);
            // Every source is a constant 1, so a sum over any complete list is a whole number from
            // 0 to 4. Anything else counts as a bad sum.
            if (v != std::floor (v) || v < 0.0f || v > 4.0f)
                ++badSums;
        }
    });

    const char* ids[] = { "a0", "a1", "a2", "a3" };
    for (int round = 0; round < 2000; ++round)
    {
        const int k = round % 4;
        node.addConnection (std::make_unique<NodeManager::Connection> (sources[k].out, &sources[k], ids[k]));
        // Adding an identity that is still present is refused, so removals keep the list changing.
        // Round 3, for example, adds a3 and removes a0.
        if (round % 3 == 0)
            node.removeConnection (NodeManager::Connection::hashUuid (juce::Uuid (ids[(k + 1) % 4])));
    }

    running = false;
    audio.join();
    // Replaced lists are retired rather than freed at once, as a reader may still be using them.
    // With the thread joined no reader is left, so one collection has to empty the store.
    Node::collectRetiredLists();
    EXPECT_EQ (badSums.load(), 0);
    EXPECT_EQ (Node::numRetiredLists(), 0u);
}

TEST (ModuleBase, OutputsAreUniqueByNameAndKeepTheirFirstType)
{
    StubModule module (1);
    auto* first = module.addOutput ("adsrOut", "modSource");
    auto* again = module.addOutput ("adsrOut", "generic");
    module.addOutput ("adsrDelayedOut", "modSource");

    // Asking for an existing name returns the same buffer and ignores the new type, so pointers
    // handed out earlier stay usable.
    EXPECT_EQ (first, again);
    EXPECT_EQ (first->type, "modSource");
    // Lookup is case-sensitive and gives null for an unknown name.
    EXPECT_EQ (module.getOutput ("ADSROUT"), nullptr);
    EXPECT_EQ (module.getOutput ("missing"), nullptr);

    // Byte order of names: "adsrDelayedOut" before "adsrOut" before "out0".
    std::vector<std::string> names;
    for (const auto& [name, buffer] : module.getOutputs())
        names.push_back (name);
    EXPECT_EQ (names, (std::vector<std::string> { "adsrDelayedOut", "adsrOut", "out0" }));
}

TEST (ModuleBase, PortBuffersStartSilentAtTheirFixedSize)
{
    orv::AudioBuffer port ("out0", "modSource");
    EXPECT_EQ (port.getNumChannels(), 1);
    EXPECT_EQ (port.getNumSamples(), orv::AudioBuffer::portLength);
    EXPECT_TRUE (port.hasBeenCleared());
    EXPECT_EQ (port.getMagnitude (0, port.getNumSamples()), 0.0f);

    // Built from a channel and sample count instead of a name and type, a buffer falls back to the
    // type "generic".
    const orv::AudioBuffer block (2, 512);
    EXPECT_EQ (block.type, "generic");
    EXPECT_EQ (block.getNumChannels(), 2);
}

TEST (ModuleBase, EngineContextDefaultsAndSetters)
{
    StubModule module (6);
    EXPECT_FLOAT_EQ (module.getTempo(), 120.0f);
    EXPECT_FLOAT_EQ (module.getValue ("anything"), 1.2f);
    EXPECT_EQ (module.getTable ("sine"), nullptr);
    EXPECT_TRUE (module.getParams().empty());
    EXPECT_TRUE (module.isEnabled());
    EXPECT_EQ (module.getID(), "synth0-voice0-LFO1");

    module.setTempo (90.0f);
    EXPECT_FLOAT_EQ (module.getTempo(), 90.0f);
}
