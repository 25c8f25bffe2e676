/*
 * Drives up to maxMappings other parameters from one macro value between 0 and 1. setValue stores
 * the value and valueChanged pushes it into the locked targets, locking others once the macro
 * reaches them; parameterValueChanged listens to the targets and releases a mapping whose target
 * is moved elsewhere. One lock guards the mapping list: edits wait for it, while pushes and
 * notifications only try it. Pushes and tree updates that cannot be done at once are flagged for a
 * timer to replay, and writeState mirrors the list into the state tree.
 */
#include "MacroAudioParameter.h"

#include "ParamTextFunctions.h"
#include "RangeHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// A target may report the macro's own write slightly changed by its rounding. With a mapped value
// of 0.5, a locked target reporting 0.50005 still counts as following, and 0.501 as moved by hand.
constexpr float ownWriteTolerance = 0.0001f;
constexpr int pendingWorkIntervalMs = 30;

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool readFlag (const juce::ValueTree& child, const juce::Identifier& name)
{
    // The integer value of the property's text: "1" is on, "true" reads as off.
    return child.getProperty (name, "0").toString().getIntValue() != 0;
}
} // namespace

MacroAudioParameter::PendingWork::PendingWork (MacroAudioParameter& ownerIn) : owner (ownerIn)
{
    startTimer (pendingWorkIntervalMs);
}

MacroAudioParameter::PendingWork::~PendingWork()
{
    stopTimer();
}

void MacroAudioParameter::PendingWork::timerCallback()
{
    owner.replayPendingWork();
}

MacroAudioParameter::MacroAudioParameter (const juce::String& identifier, const juce::String& name)
    : juce::RangedAudioParameter (juce::ParameterID (identifier, 1), name),
      XMLProvider ("MACRO_MAPPINGS"),
      range (RangeHelpers::makeRange ("linear", 0.0f, 1.0f)),
      valueToText (ParamHelpers::percentRoundedToText),
      textToValue (ParamHelpers::percentRoundedFromText)
{
    state.setProperty ("parameterID", identifier, nullptr);
    state.setProperty ("macroLabel", macroLabel, nullptr);
}

// The targets must still be alive here. Calling removeListener under the mapping lock does not
// deadlock with parameterValueChanged, which runs inside the target's listener lock but only tries
// the mapping lock.
MacroAudioParameter::~MacroAudioParameter()
{
    const juce::ScopedLock lock (mappingLock);
    for (int i = 0; i < numMappings; ++i)
        if (auto* target = mappings[(size_t) i].target)
            target->removeListener (this);
}

float MacroAudioParameter::getValue() const
{
    return convertTo0to1 (value.load());
}

void MacroAudioParameter::setValue (float newNormalisedValue)
{
    value.store (convertFrom0to1 (newNormalisedValue));
    valueChanged (value.load());
}

float MacroAudioParameter::getDefaultValue() const
{
    return defaultValue;
}

int MacroAudioParameter::getNumSteps() const
{
    return INT_MAX;
}

juce::String MacroAudioParameter::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (convertFrom0to1 (normalisedValue), maximumLength);
}

float MacroAudioParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (textToValue (text));
}

const juce::NormalisableRange<float>& MacroAudioParameter::getNormalisableRange() const
{
    return range;
}

// JUCE's locks are re-entrant, so a notification on this thread gets past the try-lock in
// parameterValueChanged; the flag is what makes it ignore the macro's own write. The former value
// is put back instead of false because a listener may set the macro again during the write, and
// that inner push must not clear the flag for the outer one.
void MacroAudioParameter::writeTarget (MacroMapping& mapping, float normalisedValue)
{
    const bool wasUpdating = isUpdatingTargets;
    isUpdatingTargets = true;
    mapping.target->setValueNotifyingHost (normalisedValue);
    isUpdatingTargets = wasUpdating;
}

void MacroAudioParameter::valueChanged (float x)
{
    bool mappingStateChanged = false;
    {
        const juce::ScopedTryLock lock (mappingLock);
        if (! lock.isLocked())
        {
            // The list is being edited on the message thread; it replays the push.
            pushPending.store (true);
            return;
        }

        const float macroValue = getValue();

        for (int i = 0; i < numMappings; ++i)
        {
            auto& mapping = mappings[(size_t) i];
            const float v = mapping.getMappedValue (x);

            if (mapping.locked.load())
            {
                writeTarget (mapping, v);
                continue;
            }

            // relation holds the side on which the target was last recorded. Without pickup the
            // target is compared with the macro itself: for a target at 0.7, moving the macro from
            // 0.2 to 0.5 writes nothing, while 0.75 crosses it and locks. With pickup the mapped
            // value is compared, so a hand-moved target is taken over where the macro's output
            // meets it.
            const float compared = mapping.pickup.load() ? v : macroValue;
            if (MacroMapping::sideCode (mapping.target->getValue(), compared) == mapping.relation.load())
                continue;

            // The macro has reached or passed the target: it follows from now on.
            mapping.locked.store (true);
            mapping.pickup.store (false);
            writeTarget (mapping, v);
            mappingStateChanged = true;
        }
    }

    // After the lock: a tree listener may edit the list.
    if (mappingStateChanged)
        requestStateUpdate();
}

// Runs inside the target's listener lock, so it must not wait for the mapping lock: the thread
// holding that one may be waiting for the listener lock in turn. In classic mode the notification
// is ignored and a locked mapping stays locked.
void MacroAudioParameter::parameterValueChanged (int parameterIndex, float newValue)
{
    if (useClassicMacros.load())
        return;

    bool mappingStateChanged = false;
    {
        const juce::ScopedTryLock lock (mappingLock);
        if (! lock.isLocked() || isUpdatingTargets)
            return;

        MacroMapping* mapping = nullptr;
        for (int i = 0; i < numMappings && mapping == nullptr; ++i)
            if (mappings[(size_t) i].target->getParameterIndex() == parameterIndex)
                mapping = &mappings[(size_t) i];

        if (mapping == nullptr)
            return;

        const float mapped = mapping->getMappedValue (value.load());
        const bool wasLocked = mapping->locked.load();
        if (wasLocked && std::abs (newValue - mapped) < ownWriteTolerance)
            return;

        const bool hadPickup = mapping->pickup.load();
        mapping->locked.store (false);
        mapping->pickup.store (true);
        mapping->relation.store (MacroMapping::sideCode (newValue, mapped));
        // During a drag by hand only the first notification changes what the tree stores; later
        // ones find the mapping unlocked with pickup set and alter just relation, which is not
        // saved.
        mappingStateChanged = wasLocked || ! hadPickup;
    }

    if (mappingStateChanged)
        requestStateUpdate();
}

// Writes at once only on the message thread, as a ValueTree has no locking of its own; otherwise,
// or if the mapping lock is taken, the timer does it.
void MacroAudioParameter::requestStateUpdate()
{
    // Called from pushes and target notifications, possibly inside a target's
    // listener lock: never wait for the mapping lock here.
    if (! (isMessageThread() && writeState (false)))
        stateUpdatePending.store (true);
}

void MacroAudioParameter::replayPendingWork()
{
    // exchange clears each flag before its work starts, so a request arriving meanwhile is kept
    // for the next tick. valueChanged sets pushPending again if the lock is still busy.
    if (pushPending.exchange (false))
        valueChanged (value.load());

    if (stateUpdatePending.exchange (false))
        updateState();
}

// Returns null for a refused target or a full list, and the existing mapping if the target, or one
// with the same ID, is already mapped. The pointer leads into the fixed array, where removeMapping
// and moveTargets can put another mapping in the same slot.
MacroMapping* MacroAudioParameter::addMapping (juce::RangedAudioParameter* target)
{
    // A macro as target would push itself, directly or through the other macro.
    if (target == nullptr || dynamic_cast<MacroAudioParameter*> (target) != nullptr)
        return nullptr;

    MacroMapping* added = nullptr;
    {
        const juce::ScopedLock lock (mappingLock);
        if (numMappings >= maxMappings)
            return nullptr;

        for (int i = 0; i < numMappings; ++i)
        {
            auto& existing = mappings[(size_t) i];
            if (existing.target == target || existing.target->paramID == target->paramID)
                return &existing;
        }

        const float targetValue = target->getValue();
        MacroMapping fresh;
        fresh.macroID = paramID;
        fresh.target = target;
        // The range starts just under the target's present value: 0.5 gives 0.49 to 1, while 0.01
        // or less gives 0 to 1.
        fresh.rangeStart.store (targetValue > 0.01f ? targetValue - 0.01f : 0.0f);
        fresh.rangeEnd.store (1.0f);
        fresh.relation.store (MacroMapping::sideCode (targetValue, getValue()));

        added = &mappings[(size_t) numMappings];
        *added = fresh;
        ++numMappings;
    }

    target->addListener (this);
    updateState();
    replayPendingWork();
    return added;
}

void MacroAudioParameter::removeMapping (juce::RangedAudioParameter* target)
{
    if (target == nullptr)
        return;

    juce::RangedAudioParameter* removedTarget = nullptr;
    {
        const juce::ScopedLock lock (mappingLock);
        for (int i = 0; i < numMappings; ++i)
        {
            if (mappings[(size_t) i].target != target && mappings[(size_t) i].target->paramID != target->paramID)
                continue;

            // The listener sits on the stored object, which may not be the one passed in when only
            // the IDs match.
            removedTarget = mappings[(size_t) i].target;
            for (int j = i; j < numMappings - 1; ++j)
                mappings[(size_t) j] = mappings[(size_t) j + 1];

            mappings[(size_t) numMappings - 1] = MacroMapping();
            --numMappings;
            break;
        }
    }

    if (removedTarget == nullptr)
        return;

    removedTarget->removeListener (this);
    updateState();
    replayPendingWork();
}

juce::Array<MacroMapping*> MacroAudioParameter::getMappings()
{
    const juce::ScopedLock lock (mappingLock);
    juce::Array<MacroMapping*> result;
    for (int i = 0; i < numMappings; ++i)
        result.add (&mappings[(size_t) i]);
    return result;
}

std::vector<MacroMapping> MacroAudioParameter::copyMappings()
{
    const juce::ScopedLock lock (mappingLock);
    return { mappings.begin(), mappings.begin() + numMappings };
}

// Hands mappings from one target to another in a single edit. With moves A to B and B to A, both
// mappings stay and swap targets; with only A to B, a mapping already on B is dropped. before is
// matched by position, so it has to list the mappings in their present order.
void MacroAudioParameter::moveTargets (
    const std::vector<std::pair<juce::RangedAudioParameter*, juce::RangedAudioParameter*>>& moves,
    const std::vector<MacroMapping>& before)
{
    const auto destinationOf = [&moves] (const juce::RangedAudioParameter* target) -> juce::RangedAudioParameter* {
        for (const auto& [from, to] : moves)
            if (from == target)
                return to;
        return nullptr;
    };
    const auto receives = [&moves] (const juce::RangedAudioParameter* target) {
        return std::any_of (moves.begin(), moves.end(), [target] (const auto& move) { return move.second == target; });
    };

    std::vector<juce::RangedAudioParameter*> released, listened;
    {
        const juce::ScopedLock lock (mappingLock);
        int kept = 0;
        for (int i = 0; i < numMappings; ++i)
        {
            auto& mapping = mappings[(size_t) i];
            if (auto* destination = destinationOf (mapping.target))
            {
                // Copying the values in may have looked like a hand move: the mapping is
                // taken as it was before.
                const bool known = i < (int) before.size() && before[(size_t) i].target == mapping.target;
                MacroMapping moved = known ? before[(size_t) i] : mapping;
                moved.target = destination;
                // The old target is noted before the slot is written: while nothing has been
                // dropped, kept equals i and mapping refers to that same slot.
                released.push_back (mapping.target);
                listened.push_back (destination);
                mappings[(size_t) kept++] = moved;
            }
            else if (receives (mapping.target))
            {
                released.push_back (mapping.target);
            }
            else
            {
                mappings[(size_t) kept++] = mapping;
            }
        }
        for (int i = kept; i < numMappings; ++i)
            mappings[(size_t) i] = MacroMapping();
        numMappings = kept;
    }

    // A parameter may both hand its mapping on and receive another one (a swap).
    for (auto* target : released)
        target->removeListener (this);
    // Removal has to come first: in a swap both parameters are in both lists, and the reverse
    // order would leave neither with a listener.
    for (auto* target : listened)
        target->addListener (this);

    updateState();
    replayPendingWork();
}

void MacroAudioParameter::updateState()
{
    writeState (true);
}

bool MacroAudioParameter::writeState (bool mayWait)
{
    // Copy the list under the lock, then write the tree without holding it.
    std::array<MacroMapping, maxMappings> snapshot;
    int count = 0;
    {
        if (mayWait)
            mappingLock.enter();
        else if (! mappingLock.tryEnter())
            return false;

        count = numMappings;
        for (int i = 0; i < count; ++i)
            snapshot[(size_t) i] = mappings[(size_t) i];

        mappingLock.exit();
    }

    for (int i = state.getNumChildren(); --i >= 0;)
        state.removeChild (i, nullptr);

    for (int i = 0; i < count; ++i)
    {
        const auto& m = snapshot[(size_t) i];
        juce::ValueTree child ("MAPPING");
        // relation is not written; restoreFromTree works it out again from the current values.
        child.setProperty ("targetParamID", m.target->paramID, nullptr);
        child.setProperty ("rangeStart", (double) m.rangeStart.load(), nullptr);
        child.setProperty ("rangeEnd", (double) m.rangeEnd.load(), nullptr);
        child.setProperty ("inverse", m.inverse.load(), nullptr);
        child.setProperty ("locked", m.locked.load(), nullptr);
        child.setProperty ("pickup", m.pickup.load(), nullptr);
        state.appendChild (child, nullptr);
    }

    state.setProperty ("macroLabel", macroLabel, nullptr);
    return true;
}

// tree must not share its data with state, because addMapping rewrites the children of state while
// this loop walks tree. Entries join the mappings already present, and an ID without a parameter
// is skipped.
void MacroAudioParameter::restoreFromTree (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& child : tree)
    {
        auto* target = parameters.getParameter (child.getProperty ("targetParamID").toString());
        if (target == nullptr)
            continue;

        auto* mapping = addMapping (target);
        if (mapping == nullptr)
            continue;

        const juce::ScopedLock lock (mappingLock);
        mapping->rangeStart.store (child.getProperty ("rangeStart").toString().getFloatValue());
        mapping->rangeEnd.store (child.getProperty ("rangeEnd").toString().getFloatValue());
        mapping->inverse.store (readFlag (child, "inverse"));
        mapping->locked.store (readFlag (child, "locked"));
        mapping->pickup.store (readFlag (child, "pickup"));

        // An unlocked mapping needs its side recorded with the same comparison valueChanged will
        // make, or the next push could mistake a stale side for a crossing.
        if (! mapping->locked.load())
        {
            const float compared = mapping->pickup.load() ? mapping->getMappedValue (value.load()) : getValue();
            mapping->relation.store (MacroMapping::sideCode (target->getValue(), compared));
        }
    }

    if (useClassicMacros.load())
        setValue (value.load());

    macroLabel = tree.getProperty ("macroLabel").toString();
}

void MacroAudioParameter::setMacroLabel (const juce::String& label)
{
    // Both copies are set because writeState puts the member back into the tree at each update.
    macroLabel = label;
    state.setProperty ("macroLabel", label, nullptr);
}
