#include "Node.h"

#include <mutex>
#include <thread>

namespace
{
// Readers inside a ReadSection right now, over every node of the process.
std::atomic<int> activeReaders { 0 };

std::mutex retiredLock;
std::vector<std::unique_ptr<Node::SourceList>>& retiredLists()
{
    static std::vector<std::unique_ptr<Node::SourceList>> lists;
    return lists;
}

bool noReaders() noexcept
{
    return activeReaders.load (std::memory_order_seq_cst) == 0;
}

// Called after the replacing list was stored. Seeing no reader at any moment after
// that store proves that no one still holds the old list: a reader that loaded it
// was counted before its load and stays counted until it is done.
void retire (std::unique_ptr<Node::SourceList> old)
{
    for (int spin = 0; spin < 64; ++spin)
    {
        if (noReaders())
            return; // old is freed here
        std::this_thread::yield();
    }

    const std::lock_guard<std::mutex> lock (retiredLock);
    retiredLists().push_back (std::move (old));
}
} // namespace

void Node::ReadSection::enter() noexcept
{
    activeReaders.fetch_add (1, std::memory_order_seq_cst);
}

void Node::ReadSection::leave() noexcept
{
    activeReaders.fetch_sub (1, std::memory_order_seq_cst);
}

const Node::SourceList Node::noSources {};

void Node::SourceList::add (const Source& source)
{
    if (count < inlineCapacity)
    {
        inlineSources[count] = source;
    }
    else
    {
        if (count == inlineCapacity)
            moreSources.assign (inlineSources.begin(), inlineSources.end());
        moreSources.push_back (source);
        first = moreSources.data();
    }
    ++count;
}

Node::Node (const juce::String& portIdentifier)
    : name (portIdentifier),
      nameHash (hashName (portIdentifier)),
      published (&noSources)
{
}

Node::~Node()
{
    // The audio thread has stopped when nodes go: the published list is ours to free.
    while (! connections.empty())
        connections.pop_back();
}

juce::int64 Node::hashName (const juce::String& identifier) noexcept
{
    juce::uint64 h = 0;
    for (auto t = identifier.getCharPointer(); ! t.isEmpty();)
        h = 101 * h + static_cast<juce::uint64> (t.getAndAdvance());
    return static_cast<juce::int64> (h);
}

bool Node::addConnection (std::unique_ptr<NodeManager::Connection> connection)
{
    if (connection == nullptr || connectionIndex.count (connection->hash) != 0)
        return false;

    connectionIndex.emplace (connection->hash, connections.size());
    connections.push_back (std::move (connection));
    publish();
    return true;
}

bool Node::removeConnection (juce::uint64 hash)
{
    const auto found = connectionIndex.find (hash);
    if (found == connectionIndex.end())
        return false;

    const auto position = found->second;
    connectionIndex.erase (found);
    for (auto& entry : connectionIndex)
        if (entry.second > position)
            --entry.second;

    // The connection object stays alive until the audio thread can no longer read the
    // list that names its buffer; the buffer itself belongs to a module and outlives it.
    auto removed = std::move (connections[position]);
    connections.erase (connections.begin() + static_cast<std::ptrdiff_t> (position));
    publish();
    return true;
}

void Node::publish()
{
    std::unique_ptr<SourceList> next;
    if (! connections.empty())
    {
        next = std::make_unique<SourceList>();
        for (const auto& c : connections)
            next->add ({ c->sourceBuffer, c->sourceModule,
                         c->sourceBuffer != nullptr ? c->sourceBuffer->getReadPointer (0) : nullptr });
    }

    published.store (next != nullptr ? next.get() : &noSources, std::memory_order_seq_cst);
    auto old = std::exchange (current, std::move (next));
    retire (std::move (old));
}

void Node::collectRetiredLists()
{
    const std::lock_guard<std::mutex> lock (retiredLock);
    if (noReaders())
        retiredLists().clear();
}

size_t Node::numRetiredLists()
{
    const std::lock_guard<std::mutex> lock (retiredLock);
    return retiredLists().size();
}

