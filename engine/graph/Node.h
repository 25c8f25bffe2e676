#pragma once

#include "AudioBuffer.h"
#include "NodeManager.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class ModuleBase;

/** One input port of a module: a one-channel buffer refilled from the outputs
    connected to it just before its module processes.

    Connections are owned here and edited by the node manager on the message
    thread (or a preset-loading thread), one editor at a time. The audio thread never
    sees an edit half-done: each edit publishes a new immutable list of sources with
    one atomic store, and a replaced list is freed only once no reader can still hold
    it (readers bracket their reads with a ReadSection).
*/
class Node
{
public:
    /** What the audio thread reads of one connection. */
    struct Source
    {
        const orv::AudioBuffer* buffer = nullptr;
        ModuleBase* module = nullptr;
    };

    /** An immutable snapshot of the node's sources, in connection order. */
    struct SourceList
    {
        std::vector<Source> sources;
    };

    /** Brackets every read of published source lists; never blocks or allocates. */
    class ReadSection
    {
    public:
        ReadSection() noexcept;
        ~ReadSection() noexcept;
        JUCE_DECLARE_NON_COPYABLE (ReadSection)
    };

    explicit Node (const juce::String& portIdentifier);
    virtual ~Node();

    /** The 64-bit hash of a port identifier: h = 101 h + code point, wrapping. */
    static juce::int64 hashName (const juce::String& identifier) noexcept;

    /** Adds a connection unless the node already holds its hash, then publishes. */
    bool addConnection (std::unique_ptr<NodeManager::Connection> connection);
    /** Removes the connection with that hash, then publishes; false when there is none. */
    bool removeConnection (juce::uint64 hash);

    /** The current sources; audio thread, inside a ReadSection. Never null. */
    const SourceList& getSources() const noexcept { return *published.load (std::memory_order_acquire); }

    /** Frees replaced source lists that no reader can hold any more; never the audio thread. */
    static void collectRetiredLists();
    /** Replaced source lists not yet freed. */
    static size_t numRetiredLists();

    const juce::String name;
    const juce::int64 nameHash;

    /** Set while the node had a connection at the last summing pass; audio thread only. */
    bool hasSource = false;

    /** The port buffer; modules keep a pointer to it, so it never moves. */
    orv::AudioBuffer buffer;

    /** The owned connections in the order they were added, and their positions by hash. */
    std::vector<std::unique_ptr<NodeManager::Connection>> connections;
    std::unordered_map<juce::uint64, size_t> connectionIndex;

private:
    void publish();

    std::unique_ptr<SourceList> current;
    std::atomic<const SourceList*> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};
