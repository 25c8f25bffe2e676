#pragma once

#include "AudioBuffer.h"

#include <juce_core/juce_core.h>

#include <memory>

class ModuleBase;
class Node;

/** Owner of every input node and of the connections between module outputs and nodes. */
class NodeManager
{
public:
    /** One connection from a module's output into a node. Owned by its node. */
    class Connection
    {
    public:
        /** idText must not be empty; the identity is juce::Uuid (idText). */
        Connection (orv::AudioBuffer* sourceBuffer, ModuleBase* sourceModule, const juce::String& idText);
        virtual ~Connection() = default;

        /** h = 101 h + byte over the 16 bytes of a Uuid, wrapping. */
        static juce::uint64 hashUuid (const juce::Uuid& uuid) noexcept;

        const juce::Uuid id;
        const juce::uint64 hash;
        orv::AudioBuffer* const sourceBuffer;
        ModuleBase* const sourceModule;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };
};
