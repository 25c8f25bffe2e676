/*
 * Creates the input nodes of the catalogue's modules and connects module outputs to them by
 * textual identifier. A request is resolved to a node and a source buffer, then handed to the node
 * as a Connection, which publishes it to the audio thread. Connections marked as stored are
 * mirrored as CONN children of the state tree; the others are fixed wiring that removal leaves
 * alone. When the tree is replaced, stateAboutToChange takes the old stored connections out before
 * stateChanged makes the new ones. Edits run under one recursive lock, because public methods call
 * each other.
 */
#include "NodeManager.h"

#include "AudioGraph.h"
#include "ModuleBase.h"
#include "ModuleInfo.h"
#include "Node.h"
#include "engine/parameters/ParamHelpers.h"

namespace
{
const juce::StringArray fourInputs { "in0", "in1", "in2", "in3" };

// Input ports of each module type, in the order the module looks them up.
juce::StringArray portsOf (const ModuleInfo& info)
{
    const auto& type = info.typeName;

    if (type == "ADSR")
        return { "trigIn", "velocityIn" };
    if (type == "ARRamp" || type == "LFO")
        return { "trigIn" };
    if (type == "SineOsc")
        return { "pitchIn" };
    if (type == "TectraOscillator")
        return { "keyfollow_in", "pitch_mod_in", "midinote_in", "trigger_in", "volRampIn" };
    if (type == "AnalogOscillator")
        return { "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" };
    if (type == "Sampler")
        return { "keyfollow_in", "trigger_in", "vol_mod_in", "pitchModIn" };
    if (type == "Limiter")
        return { "in0", "in1", "in2", "in3", "sidechainIn0" };
    if (type == "Eq")
        return { "in0", "in1", "volAdsrIn" };
    if (type == "Mixer")
        return { "in0", "in1", "in2", "in3", "in4", "in5", "volAdsrIn", "volCh0ModIn", "volCh1ModIn", "volCh2ModIn" };
    if (type == "AnalogFilter")
        return { "in0", "in1", "in2", "in3", "keyfollow_mod_in", "volAdsrIn", "cutoffModIn", "drywetCh0ModIn",
                 "drywetCh1ModIn" };
    if (type == "VCA")
        return { "in0", "in1", "in2", "in3", "in4", "modIn", "modInDelayed_ADSR1", "modInDelayed_ADSR4" };
    if (type == "TubeDistortion")
        return { "in0", "in1", "in2", "in3", "driveModIn", "crunchModIn", "outputVolModIn", "lowModIn", "highModIn",
                 "drywetCh0ModIn", "drywetCh1ModIn" };
    if (type == "TapeDrive")
        return { "in0", "in1", "in2", "in3", "noiseADSRIn", "wobbleModIn", "driveModIn", "noiseModIn", "lowModIn",
                 "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" };
    if (type == "Crusher")
        return { "in0", "in1", "in2", "in3", "decimationModIn", "lowModIn", "highModIn", "drywetCh0ModIn",
                 "drywetCh1ModIn" };
    if (type == "Compressor")
        return { "in0", "in1", "in2", "in3", "sideChainIn", "drywetCh0ModIn", "drywetCh1ModIn" };
    if (type == "Waveshaper")
        return { "in0", "in1", "in2", "in3", "driveModIn", "outputVolModIn", "lowModIn", "highModIn",
                 "drywetCh0ModIn", "drywetCh1ModIn" };
    if (type == "Noise")
        return { "in0", "in1", "in2", "in3", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn", "highModIn",
                 "drywetCh0ModIn", "drywetCh1ModIn" };
    if (type == "Pedals")
        return { "in0", "in1", "in2", "in3", "amountModIn", "lowModIn", "highModIn", "drywetCh0ModIn",
                 "drywetCh1ModIn" };
    if (type == "Upsample" || type == "Bypass" || type == "SlotNode" || type == "Downsample" || type == "LiveValues")
        return fourInputs;
    if (type == "MasterEQ")
        return { "in0", "in1", "in2", "in3", "in4", "freq_1ModIn", "gain_1ModIn", "freq_2ModIn", "q_2ModIn",
                 "freq_3ModIn", "q_3ModIn" };
    if (type == "Output")
        return { "in0", "in1", "in2" };

    return {}; // KeyFollow and the settings module have no inputs
}

juce::String portNameOf (const juce::String& identifier)
{
    return ParamHelpers::getShortParamID (identifier);
}

juce::String levelNameOf (const juce::String& identifier)
{
    // The level's index is part of the result: "synth0-voice*-VCA1-in0" gives "synth0". Text
    // without a dash comes back whole.
    return identifier.upToFirstOccurrenceOf ("-", false, false);
}

juce::String withVoice (const juce::String& identifier, unsigned int voiceIndex)
{
    // Replaces every asterisk, and text without one is returned unchanged, so a source outside the
    // voices can go through the same path as a voice source.
    return identifier.replace ("*", juce::String (voiceIndex));
}
} // namespace

// The identity is the Uuid parsed from the text, not the text itself: texts that parse to the same
// Uuid have the same hash and count as one connection at a node.
NodeManager::Connection::Connection (orv::AudioBuffer* buffer, ModuleBase* module, const juce::String& idText,
                                     bool isStored)
    : id (idText), hash (hashUuid (id)), sourceBuffer (buffer), sourceModule (module), stored (isStored)
{
}

juce::uint64 NodeManager::Connection::hashUuid (const juce::Uuid& uuid) noexcept
{
    // Each byte is added after multiplying by 101, wrapping at 64 bits, so byte order matters. If
    // only the last two bytes are set, to 1 and 2, the hash is 101 * 1 + 2 = 103.
    juce::uint64 h = 0;
    const auto* bytes = uuid.getRawData();
    for (int i = 0; i < 16; ++i)
        h = 101 * h + bytes[i];
    return h;
}

NodeManager::NodeManager() : XMLProvider ("CONNS")
{
    // The manager listens to its own state, which is how replacing the tree rewires the nodes.
    listeners.add (this);
}

NodeManager::~NodeManager()
{
    // Unregistering first keeps state callbacks from reaching nodes that are being destroyed. The
    // retired source lists are collected last; those a reader might still hold stay until a later
    // collection.
    listeners.remove (this);
    nodes.clear();
    Node::collectRetiredLists();
}

void NodeManager::createNodes()
{
    for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
    {
        // The catalogue describes voice group 0 only, so this loop makes voice nodes for that
        // group alone. The first ADSR gets "synth0-voice0-ADSR1-trigIn" and
        // "synth0-voice0-ADSR1-velocityIn".
        const ModuleInfo info (id);
        addNodesFor (info, portsOf (info));
    }
}

void NodeManager::addNodesFor (const ModuleInfo& info, const juce::StringArray& ports)
{
    // All nodes are made before the first is added, so an exception while making them leaves the
    // map as it was.
    std::vector<std::unique_ptr<Node>> made;
    for (const auto& port : ports)
        made.push_back (std::make_unique<Node> (info.moduleId + "-" + port));

    for (auto& node : made)
        addNode (std::move (node));
}

void NodeManager::addNode (std::unique_ptr<Node> node)
{
    // When the hash is already present the new node is freed on return. The first node must win,
    // because modules may already hold pointers to its buffer.
    if (node != nullptr)
        nodes.emplace (node->nameHash, std::move (node)); // an existing entry keeps its node
}

Node* NodeManager::findNode (const juce::String& portIdentifier) const
{
    const auto found = nodes.find (Node::hashName (portIdentifier));
    // A hash match alone could name another port; the name decides.
    return found != nodes.end() && found->second->name == portIdentifier ? found->second.get() : nullptr;
}

std::vector<Node*> NodeManager::getNodes() const
{
    std::vector<Node*> all;
    all.reserve (nodes.size());
    for (const auto& entry : nodes)
        all.push_back (entry.second.get());
    return all;
}

orv::AudioBuffer* NodeManager::findOutput (const juce::String& outPortID, ModuleBase** owner) const
{
    // On the two early exits owner is left untouched, so the caller has to initialise it.
    if (graph == nullptr)
        return nullptr;

    auto* module = graph->getModule (ParamHelpers::getModuleID (outPortID));
    if (module == nullptr)
        return nullptr;

    // Set before the port is looked up: owner can be filled in while the returned buffer is
    // nullptr, so callers must test the buffer too.
    if (owner != nullptr)
        *owner = module;
    return module->getOutput (portNameOf (outPortID));
}

juce::String NodeManager::getModuleIDForVoice (const juce::String& portIdentifier, unsigned int voiceIndex)
{
    // The voice number goes in before the port is cut off: "synth0-voice*-VCA1-in0" with voice 2
    // gives "synth0-voice2-VCA1".
    return ParamHelpers::getModuleID (withVoice (portIdentifier, voiceIndex));
}

int NodeManager::countGroupsOfLevel (const juce::String& levelName) const
{
    // A missing graph or level counts as zero groups, which makes the voice loops below do
    // nothing.
    if (graph == nullptr)
        return 0;
    const auto* level = graph->getLevel (levelName);
    return level != nullptr ? level->getNumGroups() : 0;
}

// Takes no lock itself, so callers must hold editLock. An empty record means nothing was
// connected: the source module or output does not exist, or the node already holds this identity.
// The state tree is not touched here.
NodeManager::ConnectionRecord NodeManager::connect (Node& node, const juce::String& sourceOutID,
                                                    const juce::String& idText, const juce::String& inID,
                                                    const juce::String& outID, bool stored)
{
    ModuleBase* module = nullptr;
    auto* buffer = findOutput (sourceOutID, &module);
    if (buffer == nullptr || module == nullptr)
        return {};

    auto connection = std::make_unique<Connection> (buffer, module, idText, stored);
    // Hash and text are copied before the move, since the node takes the connection and frees it
    // when refusing. The text is the Uuid's own spelling, which can differ from idText.
    const auto hash = connection->hash;
    const auto text = connection->id.toString();
    if (! node.addConnection (std::move (connection)))
        return {};

    return { text, inID, outID, hash };
}

NodeManager::ConnectionRecord NodeManager::addConnection (const juce::String& outID, const juce::String& inID,
                                                          const juce::String& idText)
{
    const std::lock_guard<std::recursive_mutex> lock (editLock);

    // A voice pattern in the source fans out to all voices, and idText is ignored. The empty
    // record returned then says nothing about success. An asterisk in inID alone is not expanded
    // on this path.
    if (outID.containsChar ('*'))
    {
        addConnectionForAllVoices (outID, inID, false);
        return {};
    }

    auto* node = findNode (inID);
    if (node == nullptr)
        return {};

    // Without an id the two port names form the identity, so asking for the same pair twice is
    // refused the second time. Passing false marks the connection as fixed wiring, which removal
    // and state changes leave in place.
    return connect (*node, outID, idText.isEmpty() ? outID + inID : idText, inID, outID, false);
}

std::vector<NodeManager::ConnectionRecord> NodeManager::addConnectionForAllVoices (const juce::String& outID,
                                                                                   const juce::String& inID, bool store)
{
    const std::lock_guard<std::recursive_mutex> lock (editLock);
    std::vector<ConnectionRecord> records;
    // Voices can share one identity because each node keeps its own index of hashes; it only has
    // to be unique within a node.
    const auto idText = outID + inID;

    auto connectVoice = [&] (Node& node, unsigned int voice) {
        const auto sourceModuleID = getModuleIDForVoice (outID, voice);
        const auto concreteOut = sourceModuleID + "-" + portNameOf (outID);
        auto record = connect (node, concreteOut, idText, inID, outID, store);
        if (record.isEmpty())
            return;

        // The tree gets the concrete output and node names, because stateChanged refuses an output
        // with an asterisk. It also gets the id as spelled in the record, so a later removal with
        // that record finds the child by exact text. The record itself keeps the patterns the
        // caller passed.
        if (store)
            addConnectionToTree (record.idText, concreteOut, node.name);
        records.push_back (record);
    };

    if (inID.containsChar ('*'))
    {
        // The input's level sets the number of voices here, while the single-node branch below
        // counts the groups of the output's level.
        const int groups = countGroupsOfLevel (levelNameOf (inID));
        std::vector<Node*> found;
        for (int i = 0; i < groups; ++i)
            if (auto* node = findNode (withVoice (inID, static_cast<unsigned int> (i))))
                found.push_back (node);

        // Source voice k feeds the k-th node found: with a node in every group, voice 2 feeds
        // voice 2. If outID has no asterisk, the same source feeds all of them.
        for (size_t k = 0; k < found.size(); ++k)
            connectVoice (*found[k], static_cast<unsigned int> (k));
    }
    else if (auto* node = findNode (inID))
    {
        // One identity for every voice: only the first voice's connection survives.
        const int groups = countGroupsOfLevel (levelNameOf (outID));
        for (int k = 0; k < groups; ++k)
            connectVoice (*node, static_cast<unsigned int> (k));
    }

    return records;
}

void NodeManager::addConnectionToTree (const juce::String& idText, const juce::String& outID, const juce::String& inID)
{
    juce::ValueTree child ("CONN");
    child.setProperty ("id", idText, nullptr);
    child.setProperty ("out", outID, nullptr);
    child.setProperty ("in", inID, nullptr);
    // Children are appended in the order the connections were made. The null undo manager keeps
    // these edits out of any undo history.
    state.appendChild (child, nullptr);
}

void NodeManager::removeConnection (const juce::String& idText, juce::uint64 hash)
{
    const std::lock_guard<std::recursive_mutex> lock (editLock);

    // Text and hash do different jobs: the text finds the tree child, which names the node, and
    // the hash finds the connection inside that node.
    auto child = state.getChildWithProperty ("id", idText);
    auto* node = findNode (child.isValid() ? child["in"].toString() : juce::String());
    if (node == nullptr)
        return;

    const auto position = node->connectionIndex.find (hash);
    if (position == node->connectionIndex.end() || ! node->connections[position->second]->stored)
        return; // the fixed wiring is never removed, whatever a tree claims

    // This invalidates position, so nothing may use it afterwards. The child is dropped only once
    // its connection is gone, which keeps tree and nodes in step.
    node->removeConnection (hash);
    state.removeChild (child, nullptr);
}

void NodeManager::stateAboutToChange (const juce::ValueTree& oldState)
{
    // The ids are copied first because removeConnection takes children out of state, which would
    // disturb this loop if oldState refers to the same tree. Voices can share an id, so it may be
    // listed several times; each call then removes the first child still carrying it.
    juce::StringArray ids;
    for (const auto& child : oldState)
        ids.add (child["id"].toString());

    for (const auto& id : ids)
        removeConnection (id, Connection::hashUuid (juce::Uuid (id)));
}

void NodeManager::stateChanged (const juce::ValueTree& newState)
{
    const std::lock_guard<std::recursive_mutex> lock (editLock);

    // A child whose connection is refused (unknown port, or an identity already held)
    // is dropped, so that a later replacement cannot remove what it never made.
    std::vector<juce::ValueTree> refused;
    for (const auto& child : newState)
    {
        const auto inID = child["in"].toString();
        const auto outID = child["out"].toString();
        const auto idText = child["id"].toString();
        // Only concrete outputs are accepted from a tree. The node stays null for another child
        // type or a voice pattern, and the child is then refused like one with an unknown port.
        auto* node = child.hasType ("CONN") && ! outID.containsChar ('*') ? findNode (inID) : nullptr;

        // The tests run left to right, so connect is reached only with a node and an id, and this
        // condition is also where the connection gets made. It is marked as stored, so the next
        // replacement of the tree can remove it.
        if (node == nullptr || idText.isEmpty() || connect (*node, outID, idText, inID, outID, true).isEmpty())
            refused.push_back (child);
    }

    // Removal waits until the loop over newState is done, since taking a child out during it would
    // shift the ones still to be visited.
    for (auto& child : refused)
        state.removeChild (child, nullptr);
}
