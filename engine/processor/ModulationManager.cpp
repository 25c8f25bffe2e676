/*
 * Keeps an index of which modulation output drives which parameter input, beside the connections
 * held by the node manager. The constructor fixes the set of sources; after that only their
 * connection maps change, under indexLock. Adding or removing a routing changes the node manager
 * and the index together, while applying a preset refills the index from the node manager's state.
 * Index keys are wildcard identifiers, so one key holds the records of all voices. A change ends
 * in postChanged, called once the lock is released.
 */
#include "ModulationManager.h"

#include "FXMessage.h"
#include "ParamManager.h"
#include "engine/graph/AudioGraph.h"
#include "engine/parameters/ParamHelpers.h"
#include "engine/parameters/ParamInfoProvider.h"
#include "engine/parameters/ParamTextFunctions.h"

namespace
{
// Keys and comparisons go through this form, so that identifiers naming different voices of one
// port compare equal.
juce::String wild (const juce::String& identifier)
{
    return ParamHelpers::makeWildcardID (identifier, { "group" });
}

// Counts from zero: in "synth0-voice*-AnalogFilter1-cutoffModIn", segment 2 is "AnalogFilter1" and
// segment 3 is "cutoffModIn". An index past the end gives an empty string, as StringArray does.
juce::String segment (const juce::String& identifier, int index)
{
    juce::StringArray parts;
    parts.addTokens (identifier, "-", {});
    return parts[index];
}

// Goes by the module segment alone; a module not listed here gets an empty name.
juce::String displayNameFor (const juce::String& moduleId)
{
    const auto module = segment (moduleId, 2);
    if (module == "ADSR1")
        return "Vol ADSR";
    if (module == "ADSR2")
        return "Filter ADSR";
    if (module == "ADSR3")
        return "Pitch ADSR";
    if (module == "LFO1")
        return "LFO";
    if (module == "KeyFollow1")
        return "Keyboard";
    return {};
}

// The parameter a modulation input feeds: "ModIn" off its name, the voice made concrete.
juce::String parameterOfInput (const juce::String& inPortId)
{
    // "synth0-voice*-AnalogFilter1-cutoffModIn" becomes "synth0-voice0-AnalogFilter1-cutoff". Five
    // characters are cut unchecked, so the identifier must end in "ModIn".
    return inPortId.replace ("*", "0").dropLastCharacters (5);
}
} // namespace

ModulationManager::ModulationManager (ParamManager& paramManager, NodeManager& nodeManager, AudioGraph& graph)
    : params (paramManager), nodes (nodeManager)
{
    for (auto* module : graph.getModuleList())
    {
        if (module->getInfo().category != "mod")
            continue;

        for (const auto& [portName, buffer] : module->getOutputs())
        {
            if (buffer->type != "modSource")
                continue;

            const auto key = module->getID() + "-" + juce::String (portName);
            // An identifier met again is skipped, so the first entry stands.
            if (sources.count (key) != 0)
                continue;

            auto source = std::make_unique<ModulationSource>();
            source->displayName = displayNameFor (module->getID());
            source->moduleId = module->getID();
            source->portName = juce::String (portName);
            sources.emplace (key, std::move (source));
        }
    }
}

ModulationManager::~ModulationManager() = default;

void ModulationManager::addModulation (const juce::String& moduleId, const juce::String& portName,
                                       const juce::String& paramId)
{
    // The suffix is added after wild here, while rebuildFromConnections applies wild to the whole
    // input identifier. Both must give the same key, or removal would miss routings that came with
    // a preset.
    const auto in = wild (paramId) + "ModIn";
    const auto out = wild (moduleId + "-" + portName);
    const auto records = nodes.addConnectionForAllVoices (out, in, true);

    {
        const std::lock_guard<std::recursive_mutex> lock (indexLock);
        // This lookup uses the plain identifier, so moduleId and portName must match the key built
        // in the constructor exactly.
        const auto found = sources.find (moduleId + "-" + portName);
        if (! records.empty() && found != sources.end())
            for (const auto& record : records)
                found->second->connections.emplace (in, record);
    }
    postChanged();
}

void ModulationManager::removeModulation (const juce::String& moduleId, const juce::String& portName,
                                          const juce::String& paramId)
{
    const auto target = wild (paramId) + "ModIn";
    const auto source = wild (moduleId + "-" + portName);

    {
        const std::lock_guard<std::recursive_mutex> lock (indexLock);
        for (auto& [key, s] : sources)
        {
            if (wild (key) != source)
                continue;

            auto range = s->connections.equal_range (target);
            for (auto it = range.first; it != range.second;)
            {
                // Comes before the erase, which destroys the record holding these two values.
                // Erasing from a multimap leaves range.second valid, so the loop can go on to the
                // end of the key's range.
                nodes.removeConnection (it->second.idText, it->second.hash);
                it = s->connections.erase (it);
            }
        }
    }
    postChanged();
}

void ModulationManager::removeModulationsFrom (const juce::String& moduleId, const juce::String& portName)
{
    // Targets are copied out first because removeModulation erases from the same maps, which would
    // invalidate the iterators of the search.
    std::vector<juce::String> targets;
    {
        const std::lock_guard<std::recursive_mutex> lock (indexLock);
        for (auto& [key, s] : sources)
        {
            if (s->moduleId != moduleId)
                continue;
            for (const auto& [target, record] : s->connections)
                if (segment (record.outPortID, 3) == portName)
                {
                    // The name given here is that of voice 0; removeModulation passes it through
                    // wild again and so finds the key shared by the voices.
                    targets.push_back (parameterOfInput (record.inPortID));
                    break;
                }
        }
    }

    for (const auto& target : targets)
        removeModulation (moduleId, portName, target);
}

juce::String ModulationManager::getConnectionId (const juce::String& sourcePortId, const juce::String& paramId)
{
    const auto x = wild (sourcePortId);
    const auto key = wild (paramId) + "ModIn";

    const std::lock_guard<std::recursive_mutex> lock (indexLock);
    for (auto& [name, s] : sources)
    {
        // Several sources may drive the same input, so the record's output is compared too. The
        // identifier returned belongs to one voice's connection, standing for the whole routing.
        const auto found = s->connections.find (key);
        if (found != s->connections.end() && wild (found->second.outPortID) == x)
            return found->second.idText;
    }
    return {};
}

juce::String ModulationManager::getDestinationName (const juce::String& moduleId, const juce::String& portName)
{
    const std::lock_guard<std::recursive_mutex> lock (indexLock);
    for (auto& [name, s] : sources)
    {
        if (s->moduleId != moduleId || s->portName != portName || s->connections.empty())
            continue;

        // If the output drives several inputs, the first in key order is named.
        auto* parameter = params.getParameter (parameterOfInput (s->connections.begin()->second.inPortID));
        auto* info = dynamic_cast<orv::ParamInfoProvider*> (parameter);
        // A dynamic_cast of null gives null, so both pointers can be tested here. The empty result
        // differs from "-", which means that no routing was found.
        if (parameter == nullptr || info == nullptr)
            return {};

        return info->moduleInfo.displayName + " "
             + ParamHelpers::getShortDisplayName (ParamHelpers::getShortParamName (parameter->getName (32)));
    }
    return "-";
}

// The caller holds indexLock. Nothing is cleared here, so presetLoadStarted must have emptied the
// maps before; a multimap keeps duplicates, and a second run would list each connection twice.
void ModulationManager::rebuildFromConnections()
{
    for (auto& [name, s] : sources)
    {
        const auto sourceId = wild (s->moduleId + "-" + s->portName);
        for (const auto& child : nodes.state)
        {
            const auto out = child["out"].toString();
            if (wild (out) != sourceId)
                continue;

            const auto id = child["id"].toString();
            const auto in = child["in"].toString();
            // The hash is worked out from the identifier, because removeConnection takes both.
            NodeManager::ConnectionRecord record { id, in, out,
                                                   NodeManager::Connection::hashUuid (juce::Uuid (id)) };
            s->connections.emplace (wild (in), record);
        }
    }
}

// A case that changes the index breaks out to postChanged; a return skips it, so other codes cause
// no message.
void ModulationManager::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::presetLoadStarted:
        {
            const std::lock_guard<std::recursive_mutex> lock (indexLock);
            // Empties the index only; the node manager's connections are not touched here.
            for (auto& [name, s] : sources)
                s->connections.clear();
            break;
        }
        case MessageId::presetApplied:
        {
            const std::lock_guard<std::recursive_mutex> lock (indexLock);
            rebuildFromConnections();
            break;
        }
        case MessageId::effectChainChanged:
        {
            auto* fx = dynamic_cast<const FXMessage*> (&message);
            // A message of another type or with another action leaves the routings alone and posts
            // nothing.
            if (fx == nullptr || fx->action != 1)
                return;

            const auto removedModule = segment (fx->targetId, 2);
            const std::lock_guard<std::recursive_mutex> lock (indexLock);
            for (auto& [name, s] : sources)
                for (auto it = s->connections.begin(); it != s->connections.end();)
                {
                    // Only the module segment is compared, so the routings into this module go
                    // whatever their source, voice or parameter.
                    if (segment (it->first, 2) == removedModule)
                    {
                        nodes.removeConnection (it->second.idText, it->second.hash);
                        it = s->connections.erase (it);
                    }
                    else
                    {
                        ++it;
                    }
                }
            break;
        }
        default:
            return;
    }
    postChanged();
}

void ModulationManager::postChanged()
{
    // The broadcaster takes ownership, hence the bare new. Mode 1 lets the listeners run later on
    // the message thread, not inside the caller.
    sendMessage (new orv::Message (MessageId::modulationChanged), 1);
}
