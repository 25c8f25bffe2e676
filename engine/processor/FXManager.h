#pragma once

#include "MessageBroadcaster.h"
#include "StackActionMeta.h"
#include "engine/graph/AudioGraph.h"
#include "engine/parameters/XMLProvider.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MacroManager;
class NodeManager;
class ParamManager;

namespace orv
{
class SlotNode;
}

/** The four-slot effect chain ("FXSLOTS": "slot_0".."slot_3", each a slot name such
    as "fx1-fx0-Crusher" or "fx1-fx0-Bypass").

    Every slot holds all seven effect types and a bypass module in parallel; an edit
    only switches modules on and off, moves parameter values and macro assignments of
    moved effects and rewrites "FXSLOTS", then posts message 23 (an FXMessage).

    Edits from the panel (message thread) are committed while the chain is silent:
    the first slot node fades out, holds silence while the commit runs on the message
    thread, then fades back in. Without a running audio callback the commit happens
    at once. A restored tree (initial fill) commits at once on the restoring thread.
    Slot names and module identifiers from presets or hosts are checked: anything but
    a known effect (or the bypass) counts as an empty slot. Every edit first rescans
    the user impulse folder for all pedal modules, so a pedal moved to another slot
    keeps its impulse file.
*/
class FXManager : public XMLProvider,
                  public XMLProvider::Listener,
                  public orv::MessageBroadcaster,
                  private juce::AsyncUpdater
{
public:
    /** audioIsRunning tells whether the audio callback runs now (false: commit at once). */
    FXManager (ParamManager& params, NodeManager& nodes, AudioGraph& graph, MacroManager& macros,
               std::function<bool()> audioIsRunning = {});
    ~FXManager() override;

    /** Proposes a new chain: up to four effect module identifiers in slot order. */
    void pushStack (const std::vector<juce::String>& ids, StackActionMeta meta);
    /** Applies a chain now, on the calling thread. */
    void commitStack (const std::vector<juce::String>& ids, StackActionMeta meta);
    /** Switches each slot's effect or bypass on so that exactly one of eight is on. */
    void updateSlotModules();
    /** Lists the user impulse folder once and gives every slot's pedal module that
        list, so a user choice means the same file in every slot. A pedal whose chosen
        file now stands at another place of the list has its "type" moved with it.
        Message thread. */
    void rescanPedalImpulses();

    void stateChanged (const juce::ValueTree& newState) override;

    /** The module slotName + (slotIndex + 1), or nullptr. */
    ModuleBase* getSlotModule (const juce::String& slotName, int slotIndex) const;
    const juce::String& getSlotName (int slotIndex) const { return slotNames[(size_t) slotIndex]; }

    static std::vector<juce::String> getModuleParameterIds (ParamManager& params, const juce::String& moduleId);
    static void resetModuleParameters (ParamManager& params, const juce::String& moduleId);

    /** True for a slot name that may stand in "FXSLOTS" (an effect prefix or the bypass). */
    static bool isKnownSlotName (const juce::String& slotName);

private:
    void handleAsyncUpdate() override;
    void writeSlotState();
    void resetMacroParameters (const juce::String& moduleId);
    std::vector<juce::String> sanitise (const std::vector<juce::String>& ids) const;

    ParamManager& params;
    NodeManager& nodes;
    AudioGraph& graph;
    MacroManager& macros;
    std::function<bool()> audioIsRunning;

    std::array<juce::String, 4> slotNames;
    std::vector<juce::String> pendingStack;
    StackActionMeta pendingMeta;
    orv::SlotNode* firstSlotNode = nullptr;
    std::atomic<bool> commitRequested { false };
    // Expires with the manager, so clean-ups queued for the message thread can tell.
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManager)
};
