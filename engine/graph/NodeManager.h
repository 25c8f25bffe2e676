#pragma once

#include "AudioBuffer.h"
#include "engine/parameters/XMLProvider.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class AudioGraph;
class ModuleBase;
class ModuleInfo;
class Node;

/** Owner of every input node (a fixed set of 401, made once by createNodes) and of
    the connections between module outputs and nodes.

    Its "CONNS" state lists the user's modulation connections as "CONN" children
    ("id", "out", "in"); the fixed wiring made at construction is never listed and
    can never be removed. A connection must name an existing module, output and node;
    anything else (a damaged preset, say) is refused without a trace.

    Threads: edits run on the message thread or a preset-loading thread and are
    serialised by an edit lock; each node publishes its sources so the audio thread,
    which takes no lock, never sees an edit half-done (see Node).
*/
class NodeManager : public XMLProvider, public XMLProvider::Listener
{
public:
    /** One connection from a module's output into a node. Owned by its node. */
    class Connection
    {
    public:
        /** idText must not be empty; the identity is juce::Uuid (idText). */
        Connection (orv::AudioBuffer* sourceBuffer, ModuleBase* sourceModule, const juce::String& idText,
                    bool isStored = false);
        virtual ~Connection() = default;

        /** h = 101 h + byte over the 16 bytes of a Uuid, wrapping. */
        static juce::uint64 hashUuid (const juce::Uuid& uuid) noexcept;

        const juce::Uuid id;
        const juce::uint64 hash;
        orv::AudioBuffer* const sourceBuffer;
        ModuleBase* const sourceModule;
        /** Made from the "CONNS" state or for a stored modulation; only these can be removed. */
        const bool stored;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };

    /** What was connected; the empty record means nothing was. */
    struct ConnectionRecord
    {
        juce::String idText;
        juce::String inPortID;
        juce::String outPortID;
        juce::uint64 hash = 0;

        bool isEmpty() const noexcept { return idText.isEmpty() && hash == 0; }
    };

    NodeManager();
    ~NodeManager() override;

    /** The graph whose modules feed the nodes; set once it is built. */
    void setGraph (AudioGraph* builtGraph) noexcept { graph = builtGraph; }

    /** Creates the input nodes of every catalogued module (once; a second call adds nothing). */
    void createNodes();

    /** Takes ownership; a node whose name is present already is destroyed. */
    void addNode (std::unique_ptr<Node> node);
    /** The node of exactly that port identifier, or nullptr. */
    Node* findNode (const juce::String& portIdentifier) const;
    int getNumNodes() const noexcept { return static_cast<int> (nodes.size()); }
    /** Every node in name-hash order. */
    std::vector<Node*> getNodes() const;

    /** Connects one output to one node ("voice*" in out connects every voice group).
        Part of the fixed wiring: never written to the state and never removable. */
    ConnectionRecord addConnection (const juce::String& outID, const juce::String& inID, const juce::String& idText);

    /** Connects over every voice group; with store set, lists each connection in the state. */
    std::vector<ConnectionRecord> addConnectionForAllVoices (const juce::String& outID, const juce::String& inID,
                                                             bool store);

    /** Appends one "CONN" child to the state. */
    void addConnectionToTree (const juce::String& idText, const juce::String& outID, const juce::String& inID);

    /** Removes the listed connection with that identity and its child. */
    void removeConnection (const juce::String& idText, juce::uint64 hash);

    /** The module identifier of a port identifier, with "*" replaced by the voice index. */
    static juce::String getModuleIDForVoice (const juce::String& portIdentifier, unsigned int voiceIndex);

    /** The output buffer a port identifier names, or nullptr (unknown module or output). */
    orv::AudioBuffer* findOutput (const juce::String& outPortID, ModuleBase** owner = nullptr) const;

    void stateAboutToChange (const juce::ValueTree& oldState) override;
    void stateChanged (const juce::ValueTree& newState) override;

private:
    ConnectionRecord connect (Node& node, const juce::String& sourceOutID, const juce::String& idText,
                              const juce::String& inID, const juce::String& outID, bool stored);
    void addNodesFor (const ModuleInfo& info, const juce::StringArray& ports);
    int countGroupsOfLevel (const juce::String& levelName) const;

    AudioGraph* graph = nullptr;
    std::map<juce::int64, std::unique_ptr<Node>> nodes;
    std::recursive_mutex editLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeManager)
};
