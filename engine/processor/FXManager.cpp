/*
 * Keeps a chain of up to four effects by switching existing modules rather than creating any.
 * pushStack cleans a proposal, stores it under pendingLock and either commits it at once or waits
 * for the first slot node to fall silent; the audio thread then holds the silence and raises
 * commitRequested, and handleAsyncUpdate does the work. Both this route and commitStack end in
 * commitEdits, which applies the edits, moves values and macro mappings, sets the switches,
 * records the commit and sends the messages. followModule replays those records to translate old
 * identifiers.
 */
#include "FXManager.h"

#include "DefaultConnections.h"
#include "FXMessage.h"
#include "MacroManager.h"
#include "ParamManager.h"
#include "FileManager.h"
#include "engine/effects/Pedals.h"
#include "engine/graph/SlotNode.h"
#include "shared/identifiers/FXModulePrefixes.h"

#include <algorithm>
#include <map>

namespace
{
// Slot names carry no number; the slot's digit, 1 to 4, completes them to a module identifier such
// as "fx1-fx0-Bypass3".
const juce::String bypassSlot = "fx1-fx0-Bypass";
const juce::String pedalsSlot = "fx1-fx0-Pedals";

// The last "-"-separated part of an identifier, a double-quoted stretch counting as one.
juce::String lastPart (const juce::String& identifier)
{
    // "fx1-fx0-Crusher2-on" gives "on", which commitEdits puts behind another slot's module to
    // find the matching parameter. Empty text gives no parts, and JUCE's out-of-range read then
    // returns an empty string.
    juce::StringArray parts;
    parts.addTokens (identifier, "-", "\"");
    return parts[parts.size() - 1];
}

// Takes off exactly one character, which is enough because slot numbers end at 4. Text too short
// to hold a name and a digit gives an empty name.
juce::String slotNameOf (const juce::String& moduleId)
{
    return moduleId.length() < 2 ? juce::String() : moduleId.dropLastCharacters (1);
}

// '3' gives 3. Other characters give numbers outside 0 to 9, and empty text gives -48, so
// unchecked text needs the 1 to 4 test that sanitise makes.
int slotDigitOf (const juce::String& moduleId)
{
    return moduleId.getLastCharacter() - '0';
}

void setNormalised (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value);
}
} // namespace

FXManager::FXManager (ParamManager& paramManager, NodeManager& nodeManager, AudioGraph& audioGraph,
                      MacroManager& macroManager, std::function<bool()> audioRunning)
    : XMLProvider ("FXSLOTS"),
      params (paramManager),
      nodes (nodeManager),
      graph (audioGraph),
      macros (macroManager),
      audioIsRunning (std::move (audioRunning))
{
    slotNames.fill (bypassSlot);
    pendingStack.reserve (4);

    // The effect group runs at the voice's rate; the entry keeps factor 0 (the same rate).
    if (auto* fx = graph.findGroup ("fx0"))
    {
        for (auto& module : fx->modules)
            module->setOversamplingFactor (module->getInfo().typeName == "Upsample" ? 0 : 1);
        DefaultConnections::wireEffectChain (*fx, nodes);
    }
    // Stays nullptr when the graph has no such node; pushStack then commits without a fade.
    firstSlotNode = dynamic_cast<orv::SlotNode*> (graph.getModule ("fx1-fx0-SlotNode1"));
    if (auto* lastSlotNode = dynamic_cast<orv::SlotNode*> (graph.getModule ("fx1-fx0-SlotNode4"));
        lastSlotNode != nullptr && lastSlotNode != firstSlotNode)
        lastSlotNode->followFadeOf (firstSlotNode);

    // Every slot is a bypass at this point, so this opens the bypass modules and shuts the
    // effects. The manager registers for state changes only after its slots are set.
    updateSlotModules();
    writeSlotState();
    listeners.add (this);
}

FXManager::~FXManager()
{
    listeners.remove (this);
    cancelPendingUpdate();
    if (firstSlotNode != nullptr)
    {
        // The stored swap function captures this, so the node has to give it up before the manager
        // is gone. The silence is released because a commit already handed over will no longer run
        // to do so.
        firstSlotNode->cancelPendingSwap();
        firstSlotNode->releaseSilence();
    }
}

bool FXManager::isKnownSlotName (const juce::String& slotName)
{
    return slotName == bypassSlot || FXModulePrefixes.contains (slotName);
}

std::vector<juce::String> FXManager::sanitise (const std::vector<juce::String>& ids) const
{
    // Only effect modules of a real slot go into a chain: a damaged list loses the
    // entries it cannot name rather than switching unknown modules.
    std::vector<juce::String> clean;
    for (const auto& id : ids)
    {
        const int digit = slotDigitOf (id);
        // The digit is the slot the effect stands in now, not its place in the new list, so a
        // "Crusher3" may come first. The bypass is no effect prefix and drops out. Once four
        // entries are kept, later ones are ignored.
        if (clean.size() < 4 && FXModulePrefixes.contains (slotNameOf (id)) && digit >= 1 && digit <= 4
            && graph.getModule (id) != nullptr)
            clean.push_back (id);
    }
    return clean;
}

void FXManager::pushStack (const std::vector<juce::String>& ids, StackActionMeta meta)
{
    const bool restoring = meta.action == StackActionMeta::initialFill;
    {
        const juce::ScopedLock lock (pendingLock);
        // The newest list replaces the waiting one whole, while the edits pile up, as each still
        // has its own switches and resets to carry out.
        pendingStack = sanitise (ids);
        if (restoring)
            pendingEdits.clear(); // they were made on the chain the restored one replaces
        pendingEdits.push_back (meta);
    }

    const bool audioRuns = audioIsRunning != nullptr && audioIsRunning();
    if (restoring || firstSlotNode == nullptr || ! audioRuns)
    {
        // No audio to fade: a change scheduled earlier is taken back and committed now.
        if (firstSlotNode != nullptr)
            firstSlotNode->cancelPendingSwap();
        // If the audio thread has already handed over a commit, the later handleAsyncUpdate finds
        // no edits left and merely releases the silence.
        commitPending();
        return;
    }

    // A change waits in two stages: before the swap function has run, and after it, while
    // handleAsyncUpdate is still to come.
    if (firstSlotNode->hasPendingSwap() || commitRequested.load())
        return; // the scheduled change commits the newest list with every edit made meanwhile

    auto* slotNode = firstSlotNode;
    firstSlotNode->setSwapFunction ([this, slotNode] {
        // Audio thread, in the silent block: hold the silence and hand the commit over.
        slotNode->holdSilence();
        // The flag goes up before the update is triggered. The other way round, the handler could
        // find it down, return, and leave the silence held.
        commitRequested.store (true);
        triggerAsyncUpdate();
    });
}

void FXManager::handleAsyncUpdate()
{
    // With the flag taken down first, an edit proposed during the commit can schedule a fade of
    // its own.
    if (! commitRequested.exchange (false))
        return;

    commitPending();
    if (firstSlotNode != nullptr)
        firstSlotNode->releaseSilence();
}

void FXManager::commitPending()
{
    std::vector<juce::String> ids;
    std::vector<StackActionMeta> edits;
    {
        // The list is copied and the edits are taken in one locked step, so a later edit waits for
        // the next commit. The lock is let go before commitEdits, which keeps parameter changes
        // and messages outside it.
        const juce::ScopedLock lock (pendingLock);
        ids = pendingStack;
        edits.swap (pendingEdits);
    }
    if (! edits.empty())
        commitEdits (ids, edits);
}

std::vector<juce::String> FXManager::getProposedStack() const
{
    const juce::ScopedLock lock (pendingLock);
    // The edits decide, not the list: pendingStack keeps its content after a commit, and an empty
    // list is a valid proposal, the one that clears the chain.
    if (! pendingEdits.empty())
        return pendingStack;

    std::vector<juce::String> ids;
    for (int k = 0; k < 4; ++k)
        if (slotNames[(size_t) k] != bypassSlot)
            ids.push_back (slotNames[(size_t) k] + juce::String (k + 1));
    return ids;
}

bool FXManager::hasPendingEdit() const
{
    const juce::ScopedLock lock (pendingLock);
    return ! pendingEdits.empty();
}

juce::String FXManager::followModule (const juce::String& moduleId, int generation) const
{
    const juce::ScopedLock lock (pendingLock);
    // The ring has eight places, so a distance of 8 can still be followed: from 4 to 12, records 5
    // to 12 are needed. From 3, record 4 is needed as well, but 12 has overwritten it, since both
    // fall on place 4.
    const int now = chainGeneration.load();
    if (generation > now || now - generation > rememberedCommits)
        return {};

    auto id = moduleId;
    for (int g = generation + 1; g <= now && id.isNotEmpty(); ++g)
    {
        // Slot k of a commit holds the module its list named at k, renumbered.
        const auto& commit = commits[(size_t) (g % rememberedCommits)];
        // A number that does not match means the place does not hold this commit. A restored chain
        // has no tie to the modules before it, so the trail ends there.
        if (commit.generation != g || commit.restored)
            return {};
        // With the list { Crusher3, Pedals1 }, Pedals1 is found at index 1 and becomes Pedals2,
        // the name to look for in the next commit. A module that is not found has left the chain,
        // and the empty text ends the loop.
        const auto at = std::find (commit.ids.begin(), commit.ids.end(), id);
        id = at == commit.ids.end() ? juce::String()
                                    : slotNameOf (id) + juce::String (static_cast<int> (at - commit.ids.begin()) + 1);
    }
    return id;
}

// Skips the waiting list, the fade and sanitise: the identifiers are used as given, so the caller
// must pass valid ones.
void FXManager::commitStack (const std::vector<juce::String>& ids, StackActionMeta meta)
{
    commitEdits (ids, { meta });
}

// Works on identifiers from before the commit, so it runs before any value moves. An action not
// named here, such as the initial fill, changes nothing at this stage.
void FXManager::applyEdit (const StackActionMeta& meta)
{
    auto* target = graph.getModule (meta.targetId);
    auto* replacement = graph.getModule (meta.replacementId);

    // Mappings go first, so the resets below do not move parameters that are still tied to a
    // macro.
    if (meta.action == StackActionMeta::remove || meta.action == StackActionMeta::replace)
        resetMacroParameters (meta.targetId);

    if (meta.action == StackActionMeta::remove && target != nullptr)
    {
        resetModuleParameters (params, meta.targetId);
        target->setEnabled (false);
    }
    else if (meta.action == StackActionMeta::replace && target != nullptr && replacement != nullptr)
    {
        // The target's switch is read before its parameters are reset, so the replacement starts
        // on or off as the old effect was.
        replacement->setEnabled (target->isEnabled());
        resetModuleParameters (params, meta.targetId);
    }
    else if (meta.action == StackActionMeta::add && target != nullptr)
    {
        target->setEnabled (true);
    }
}

void FXManager::commitEdits (const std::vector<juce::String>& ids, const std::vector<StackActionMeta>& edits)
{
    // A single restoring edit makes the whole commit a restore, with no rescan and no moved
    // values.
    const bool restoring = std::any_of (edits.begin(), edits.end(), [] (const StackActionMeta& meta) {
        return meta.action == StackActionMeta::initialFill;
    });

    // A moved pedal's user choice is an index into its new slot's list: every list is
    // made current first. A restored state keeps the lists the modules have.
    if (! restoring)
        rescanPedalImpulses();

    for (const auto& meta : edits)
        applyEdit (meta);

    std::map<juce::String, float> overwritten; // values a move replaced, for swaps of one type
    // Each moved parameter's macro mapping goes with it as it was; taken before the
    // values move, which the macros would take for hand moves.
    std::vector<std::pair<juce::String, juce::String>> mappingMoves;
    const auto mappingsBefore = restoring ? std::array<std::vector<MacroMapping>, 2>() : macros.copyMappings();

    for (int k = 0; k < 4; ++k)
    {
        if (k >= (int) ids.size())
        {
            slotNames[(size_t) k] = bypassSlot;
            continue;
        }

        const auto& id = ids[(size_t) k];
        const auto slotName = slotNameOf (id);
        // An effect whose digit already fits its place keeps its values untouched. Crusher3 at k =
        // 0 has its values copied to Crusher1.
        if (slotDigitOf (id) != k + 1 && ! restoring)
        {
            const auto destination = slotName + juce::String (k + 1);
            for (const auto& p : getModuleParameterIds (params, id))
            {
                const auto n = destination + "-" + lastPart (p);
                auto* from = params.getParameter (p);
                auto* to = params.getParameter (n);
                if (from == nullptr || to == nullptr)
                    continue;

                // Take Crusher1 at 0.3 and Crusher2 at 0.8, swapped. At k = 0, Crusher1 gets 0.8
                // and its 0.3 is remembered. At k = 1, the source Crusher1 already reads 0.8, so
                // the remembered 0.3 goes to Crusher2. Without the map both would end at 0.8.
                const auto found = overwritten.find (p);
                const float value = found != overwritten.end() ? found->second : from->getValue();
                overwritten[n] = to->getValue();
                setNormalised (to, value);
                mappingMoves.emplace_back (p, n);
            }
        }
        slotNames[(size_t) k] = slotName;
    }

    if (! mappingMoves.empty())
        macros.moveMappings (mappingMoves, mappingsBefore);

    if (restoring)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto& slotName = slotNames[(size_t) i];
            const auto onId = slotName + juce::String (i + 1) + "-on";
            // The switch is read from the parameter tree; a missing entry counts as off, which
            // opens the bypass.
            const auto child = params.getValueTreeState().state.getChildWithProperty ("id", onId);
            const bool on = child.isValid() && static_cast<bool> (child["value"]);

            if (auto* bypass = getSlotModule (bypassSlot, i))
                bypass->setEnabled (! on || slotName == bypassSlot);
            for (const auto& prefix : FXModulePrefixes)
                if (prefix != slotName)
                    if (auto* module = getSlotModule (prefix, i))
                        module->setEnabled (false);
        }
    }
    else
    {
        updateSlotModules();
        writeSlotState();
    }

    int generation = 0;
    {
        const juce::ScopedLock lock (pendingLock);
        // The record and the counter change under one lock, so followModule cannot meet a new
        // number without its record. Commit 9 goes to place 1 of the ring.
        generation = chainGeneration.load() + 1;
        commits[(size_t) (generation % rememberedCommits)] = { generation, restoring, ids };
        chainGeneration.store (generation);
    }

    // One message per edit: listeners such as the modulation manager act on each removal.
    for (const auto& meta : edits)
    {
        auto* message = new FXMessage();
        // Every message of one commit shows the final slots and the same generation, not the steps
        // in between.
        for (int k = 0; k < 4; ++k)
            message->slotNames[k] = slotNames[(size_t) k];
        message->action = meta.action;
        message->targetId = meta.targetId;
        message->replacementId = meta.replacementId;
        message->generation = generation;
        sendMessage (message, posted);
    }
}

void FXManager::updateSlotModules()
{
    for (int k = 0; k < 4; ++k)
    {
        const auto& slotName = slotNames[(size_t) k];
        auto* effect = getSlotModule (slotName, k);
        auto* bypass = getSlotModule (bypassSlot, k);
        // A missing module ends the whole pass, so later slots keep their switches and "PARAMS" is
        // not refreshed.
        if (effect == nullptr || bypass == nullptr)
            return;

        // A slot whose effect is switched off still needs a way through, so its bypass opens. In
        // an empty slot, effect and bypass are the same module, and the name test turns it on.
        bypass->setEnabled (slotName == bypassSlot || ! effect->isEnabled());
        for (const auto& prefix : FXModulePrefixes)
            if (prefix != slotName)
                if (auto* module = getSlotModule (prefix, k))
                    module->setEnabled (false);
    }

    // Bring "PARAMS" up to date with the switches just made.
    params.getValueTreeState().copyState();
}

void FXManager::rescanPedalImpulses()
{
    constexpr int firstUserChoice = 32;
    std::vector<orv::Pedals*> modules;
    for (int k = 0; k < 4; ++k)
        if (auto* pedals = dynamic_cast<orv::Pedals*> (getSlotModule (pedalsSlot, k)))
            modules.push_back (pedals);
    if (modules.empty())
        return;

    const auto files = orv::Pedals::listUserImpulses (FileManager::getImpulsesFolder());
    for (auto* pedals : modules)
    {
        // The old list is needed after the new one is set: only there does the current index still
        // lead to the chosen file.
        const auto before = pedals->getUserImpulses();
        pedals->setUserImpulses (files);

        // A user choice keeps naming its file when the new list puts it elsewhere.
        auto* type = dynamic_cast<juce::AudioParameterChoice*> (params.getParameter (pedals->getInfo().moduleId + "-type"));
        // Choices from 32 on are user files. With the old list { a, c }, choice 33 gives j = 1,
        // file c; in the new list { a, b, c } it stands at 2, so the choice becomes 34. A lower
        // choice or a missing parameter gives a negative j and is passed over.
        const int j = type != nullptr ? type->getIndex() - firstUserChoice : -1;
        if (! juce::isPositiveAndBelow (j, before.size()))
            continue;
        // A file that has gone gives -1, and the choice then keeps its index.
        const int now = files.indexOf (before.getReference (j));
        if (now >= 0 && now != j)
        {
            // As a user's choice: a host recording automation gets a whole gesture.
            type->beginChangeGesture();
            type->setValueNotifyingHost (type->convertTo0to1 (static_cast<float> (firstUserChoice + now)));
            type->endChangeGesture();
        }
    }
}

ModuleBase* FXManager::getSlotModule (const juce::String& slotName, int slotIndex) const
{
    return graph.getModule (slotName + juce::String (slotIndex + 1));
}

std::vector<juce::String> FXManager::getModuleParameterIds (ParamManager& params, const juce::String& moduleId)
{
    std::vector<juce::String> ids;
    // Every identifier contains the empty text, so without this test an empty moduleId would
    // collect all parameters, and a reset would hit them all.
    if (moduleId.isEmpty())
        return ids;

    // The match is by substring, so the slot digit has to be part of moduleId: "fx1-fx0-Crusher"
    // alone would gather the parameters of all four slots.
    for (auto* p : params.getValueTreeState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID().contains (moduleId))
                ids.push_back (ranged->getParameterID());
    return ids;
}

void FXManager::resetModuleParameters (ParamManager& params, const juce::String& moduleId)
{
    // The default is a normalised value, just what setValueNotifyingHost expects, so no conversion
    // is needed.
    for (const auto& id : getModuleParameterIds (params, moduleId))
        if (auto* p = params.getParameter (id))
            p->setValueNotifyingHost (p->getDefaultValue());
}

void FXManager::resetMacroParameters (const juce::String& moduleId)
{
    // Collected now and copied into the lambda, because the removal may run after this call has
    // returned.
    auto ids = getModuleParameterIds (params, moduleId);
    const auto removeMappings = [this, ids] {
        for (const auto& id : ids)
            for (const char* macro : { "macroA", "macroB" })
                if (macros.isMappedToMacro (id, macro))
                    macros.removeParameterFromMacro (id, macro);
    };

    // At once on the message thread, before a same-type effect moves into the slot
    // and brings its own mappings.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        removeMappings();
        return;
    }
    // From any other thread the removal is queued; the weak pointer is tested first because the
    // lambda also uses this.
    juce::MessageManager::callAsync ([removeMappings, alive = std::weak_ptr<int> (lifetime)] {
        if (! alive.expired())
            removeMappings();
    });
}

void FXManager::writeSlotState()
{
    // Written under the same "slot_0" to "slot_3" keys that stateChanged reads. The null undo
    // manager keeps these writes out of any undo history.
    for (int k = 0; k < 4; ++k)
        state.setProperty ("slot_" + juce::String (k), slotNames[(size_t) k], nullptr);
}

void FXManager::stateChanged (const juce::ValueTree& newState)
{
    std::vector<juce::String> ids;
    for (int k = 0; k < 4; ++k)
    {
        // A missing property reads as empty text and is skipped like a bypass. A crusher under
        // "slot_0" becomes "fx1-fx0-Crusher1".
        const auto slotName = newState["slot_" + juce::String (k)].toString();
        if (slotName != bypassSlot && isKnownSlotName (slotName))
            ids.push_back (slotName + juce::String (k + 1));
    }
    pushStack (ids, { StackActionMeta::initialFill, {}, {} });
}
