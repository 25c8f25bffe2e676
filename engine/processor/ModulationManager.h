#pragma once

#include "MessageBroadcaster.h"
#include "MessageListener.h"
#include "ModulationSource.h"

#include <map>
#include <memory>
#include <mutex>

class AudioGraph;
class ParamManager;

/** The user's modulation routings: connections from the voice's modulation outputs
    to parameters' modulation inputs, made and removed through the node manager
    (which lists them in "CONNS", so they travel with presets). Keeps an index of
    them per source output, rebuilt when a preset is applied, drops routings into an
    effect that leaves the chain, and posts message 26 on every change.

    The panel's calls run on the message thread; messages 3 and 4 may arrive on
    another thread, so the index has a lock of its own.
*/
class ModulationManager : public orv::MessageListener, public orv::MessageBroadcaster
{
public:
    ModulationManager (ParamManager& params, NodeManager& nodes, AudioGraph& graph);
    ~ModulationManager() override;

    void addModulation (const juce::String& moduleId, const juce::String& portName, const juce::String& paramId);
    void removeModulation (const juce::String& moduleId, const juce::String& portName, const juce::String& paramId);
    void removeModulationsFrom (const juce::String& moduleId, const juce::String& portName);

    /** The routing's connection identifier, empty when there is none. */
    juce::String getConnectionId (const juce::String& sourcePortId, const juce::String& paramId);
    /** What the output drives ("Filter Cutoff"), "-" when nothing. */
    juce::String getDestinationName (const juce::String& moduleId, const juce::String& portName);

    void handleMessage (const orv::Message& message) override;

    /** The sources by output port identifier (for the panel and tests). */
    const std::map<juce::String, std::unique_ptr<ModulationSource>>& getSources() const noexcept { return sources; }

private:
    void rebuildFromConnections();
    void postChanged();

    ParamManager& params;
    NodeManager& nodes;
    std::map<juce::String, std::unique_ptr<ModulationSource>> sources;
    std::recursive_mutex indexLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationManager)
};
