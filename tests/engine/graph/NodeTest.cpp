#include "engine/graph/ModuleBase.h"
#include "engine/graph/Node.h"
#include "support/StubModule.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
std::unique_ptr<NodeManager::Connection> connectionFrom (StubModule& source, const juce::String& idText)
{
    return std::make_unique<NodeManager::Connection> (source.out, &source, idText);
}

/** A distinct connection identity: a full 32-digit Uuid text. */
juce::String idOf (int k)
{
    return juce::String::repeatedString ("0", 30) + juce::String::toHexString (0x10 + k);
}
} // namespace

TEST (Node, SourcesPastTheInlineOnesKeepTheirOrderAndAllSum)
{
    // More sources than the list holds inline, then back down to none.
    Node node ("synth0-voice0-VCA1-in0");
    StubModule receiver (15);
    receiver.addInput (&node);
    const int count = (int) Node::SourceList::inlineCapacity + 3;
    std::deque<StubModule> sources;
    for (int k = 0; k < count; ++k)
    {
        sources.emplace_back (7);
        sources.back().fill ((float) (1 << k));
        ASSERT_TRUE (node.addConnection (connectionFrom (sources.back(), idOf (k))));
    }

    const auto& list = node.getSources();
    ASSERT_EQ (list.size(), (size_t) count);
    for (int k = 0; k < count; ++k)
        EXPECT_EQ (list[(size_t) k].module, &sources[(size_t) k]) << k;

    receiver.sumAllInputs (64);
    EXPECT_EQ (node.buffer.getSample (0, 63), (float) ((1 << count) - 1));

    for (int k = 0; k < count; ++k)
        ASSERT_TRUE (node.removeConnection (NodeManager::Connection::hashUuid (juce::Uuid (idOf (k)))));
    EXPECT_EQ (&node.getSources(), &Node::noSources);
    receiver.sumAllInputs (64);
    EXPECT_TRUE (node.buffer.hasBeenCleared());
    Node::collectRetiredLists();
}

TEST (Node, AReplacedListOutlivesEveryReadSectionNestedOrNot)
{
    // An inner section closing must not end the outer one: the list replaced while the
    // outer is open stays until the outer closes.
    Node node ("synth0-voice0-VCA1-in1");
    StubModule a (7), b (8);
    node.addConnection (connectionFrom (a, "aa"));
    Node::collectRetiredLists();
    ASSERT_EQ (Node::numRetiredLists(), 0u);

    {
        const Node::ReadSection outer;
        {
            const Node::ReadSection inner;
        }
        node.addConnection (connectionFrom (b, "bb")); // replaces the published list
        Node::collectRetiredLists();
        EXPECT_EQ (Node::numRetiredLists(), 1u);
    }

    Node::collectRetiredLists();
    EXPECT_EQ (Node::numRetiredLists(), 0u);
}
