#pragma once

#include "MessageBroadcaster.h"
#include "StackActionMeta.h"
#include "engine/graph/AudioGraph.h"
#include "engine/parameters/XMLProvider.h"

#include <array>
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
    at once. An edit proposed while another waits for its commit builds on the waiting
    list (getProposedStack): the commit takes the newest list with every waiting edit,
    in order, and posts one message 23 per edit. A restored tree (initial fill) drops
    the waiting edits and commits at once on the restoring thread.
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

    /** Proposes a new chain: up to four effect module identifiers in slot order, built
        on getProposedStack. */
    void pushStack (const std::vector<juce::String>& ids, StackActionMeta meta);
    /** Applies a chain now, on the calling thread. */
    void commitStack (const std::vector<juce::String>& ids, StackActionMeta meta);

    /** The chain the next edit builds on, as module identifiers in slot order: the
        newest proposed list while edits wait for their commit, else the committed
        slots. Message thread. */
    std::vector<juce::String> getProposedStack() const;
    /** True from a proposal until its commit. */
    bool hasPendingEdit() const;
    /** Counts the commits; each message 23 carries the count its commit reached. */
    int getChainGeneration() const noexcept { return chainGeneration.load(); }
    /** The identifier that module moduleId of the chain at that generation has in the
        committed chain now: empty when a commit since removed or replaced it, restored
        a state, or is too long ago to follow. Message thread. */
    juce::String followModule (const juce::String& moduleId, int generation) const;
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
    /** What one commit did: the list it took (the identifiers of the chain before it). */
    struct CommitRecord
    {
        int generation = -1;
        bool restored = false;
        std::vector<juce::String> ids;
    };
    static constexpr int rememberedCommits = 8;

    void handleAsyncUpdate() override;
    void commitPending();
    void commitEdits (const std::vector<juce::String>& ids, const std::vector<StackActionMeta>& edits);
    void applyEdit (const StackActionMeta& meta);
    void writeSlotState();
    void resetMacroParameters (const juce::String& moduleId);
    std::vector<juce::String> sanitise (const std::vector<juce::String>& ids) const;

    ParamManager& params;
    NodeManager& nodes;
    AudioGraph& graph;
    MacroManager& macros;
    std::function<bool()> audioIsRunning;

    std::array<juce::String, 4> slotNames;
    // The proposed list and the edits waiting for its commit, oldest first, with the
    // commits that followModule walks: shared by the message thread and a restoring
    // thread, never touched by the audio thread.
    juce::CriticalSection pendingLock;
    std::vector<juce::String> pendingStack;
    std::vector<StackActionMeta> pendingEdits;
    std::array<CommitRecord, rememberedCommits> commits;
    std::atomic<int> chainGeneration { 0 };
    orv::SlotNode* firstSlotNode = nullptr;
    std::atomic<bool> commitRequested { false };
    // Expires with the manager, so clean-ups queued for the message thread can tell.
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManager)
};
