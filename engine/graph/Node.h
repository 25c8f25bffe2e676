#pragma once

#include "AudioBuffer.h"
#include "NodeManager.h"

#include <array>
#include <atomic>
#include <cstdint>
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
        /** Channel 0 of buffer; port buffers never move, so it is read straight from here. */
        const float* data = nullptr;
    };

    /** An immutable snapshot of the node's sources, in connection order. A short list
        sits inside the list itself, so the audio thread reads it from one place instead
        of following a second pointer; a longer one moves whole to the heap. */
    struct SourceList
    {
        static constexpr size_t inlineCapacity = 8;

        SourceList() = default;
        SourceList (const SourceList&) = delete;
        SourceList& operator= (const SourceList&) = delete;

        size_t size() const noexcept { return count; }
        bool empty() const noexcept { return count == 0; }
        /** The sources lie side by side, so a reader steps through them without branching. */
        const Source& operator[] (size_t index) const noexcept { return first[index]; }
        /** Appends; message thread, before the list is published. */
        void add (const Source& source);

        /** Summing's memo of this list, written and read only by the thread that sums
            (the audio thread): the positions its last scan took, valid while memoStamp
            equals ModuleBase::turnChangeCount. Most lists of an effect slot hold many
            switched-off candidates and take one source, so a pass that changed no
            module's turn reads that one instead of scanning them all. */
        static constexpr size_t memoCapacity = 4;
        static constexpr std::uint64_t noMemo = ~std::uint64_t {};
        mutable std::uint64_t memoStamp = noMemo;
        mutable std::uint32_t memoCount = 0;
        mutable std::array<std::uint32_t, memoCapacity> memoTaken {};

    private:
        size_t count = 0;
        const Source* first = inlineSources.data(); // inlineSources, or moreSources once they overflow
        std::array<Source, inlineCapacity> inlineSources {};
        std::vector<Source> moreSources;
    };

    /** Brackets every read of published source lists; never blocks or allocates.
        Sections nest: inside one held by the same thread, another costs no shared write. */
    class ReadSection
    {
    public:
        ReadSection() noexcept
        {
            if (depth++ == 0)
                enter();
        }
        ~ReadSection() noexcept
        {
            if (--depth == 0)
                leave();
        }
        JUCE_DECLARE_NON_COPYABLE (ReadSection)

    private:
        // Sections this thread holds: only the outermost one is counted, so a caller that
        // brackets a whole pass lets the sections nested in it skip the shared counter.
        static inline thread_local int depth = 0;
        static void enter() noexcept;
        static void leave() noexcept;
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

    /** The one shared list every node without connections publishes, so a reader can
        tell an unconnected node by the address alone, without reading a list. */
    static const SourceList noSources;

    /** Frees replaced source lists that no reader can hold any more; never the audio thread. */
    static void collectRetiredLists();
    /** Replaced source lists not yet freed. */
    static size_t numRetiredLists();

    const juce::String name;
    const juce::int64 nameHash;

    /** Set while the node had a connection at the last summing pass; audio thread only. */
    bool hasSource = false;

private:
    // Beside hasSource: the summing pass reads both for every node each block.
    std::atomic<const SourceList*> published;

public:
    /** The port buffer; modules keep a pointer to it, so it never moves. */
    orv::AudioBuffer buffer;

    /** The owned connections in the order they were added, and their positions by hash. */
    std::vector<std::unique_ptr<NodeManager::Connection>> connections;
    std::unordered_map<juce::uint64, size_t> connectionIndex;

private:
    void publish();

    std::unique_ptr<SourceList> current; // null while there are no connections

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};
