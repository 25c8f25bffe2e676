/*
 * Edits the mapping lists held by the two macro parameters and mirrors them in this object's state
 * tree. Callers name macros and parameters by identifier; these are resolved to pointers first,
 * and an unknown one leaves the mappings as they are. Edits to the mappings rebuild the tree, and
 * adding, removing or moving them also posts a message. Data flows the other way in stateChanged,
 * which clears both macros and refills them from a tree.
 */
#include "MacroManager.h"

#include "Message.h"
#include "MessageId.h"
#include "ParamManager.h"

namespace
{
// A null macro maps nothing, so callers can pass either member unchecked. Mappings without a
// target are skipped.
bool mapsTarget (MacroAudioParameter* macro, const juce::String& paramID)
{
    if (macro == nullptr)
        return false;
    for (auto* mapping : macro->getMappings())
        if (mapping->target != nullptr && mapping->target->getParameterID() == paramID)
            return true;
    return false;
}
} // namespace

MacroManager::MacroManager (ParamManager& paramManager)
    : XMLProvider ("MACROS"),
      params (paramManager),
      macroA (dynamic_cast<MacroAudioParameter*> (paramManager.getParameter ("macroA"))),
      macroB (dynamic_cast<MacroAudioParameter*> (paramManager.getParameter ("macroB")))
{
    // The manager listens to its own provider, which is how a replaced tree reaches stateChanged.
    listeners.add (this);
}

MacroManager::~MacroManager()
{
    listeners.remove (this);
}

MacroAudioParameter* MacroManager::findMacro (const juce::String& macroID) const
{
    if (macroA != nullptr && macroA->getParameterID() == macroID)
        return macroA;
    if (macroB != nullptr && macroB->getParameterID() == macroID)
        return macroB;
    return nullptr;
}

bool MacroManager::isMappedToMacro (const juce::String& paramID, const juce::String& macroID)
{
    return mapsTarget (findMacro (macroID), paramID);
}

juce::String MacroManager::getMacroForParameter (const juce::String& paramID)
{
    if (mapsTarget (macroA, paramID))
        return macroA->getParameterID();
    if (mapsTarget (macroB, paramID))
        return macroB->getParameterID();
    return {};
}

MacroMapping* MacroManager::assignParameterToMacro (const juce::String& paramID, const juce::String& macroID)
{
    auto* macro = findMacro (macroID);
    auto* target = params.getParameter (paramID);
    // All refusals come before the first change, so a failed assignment leaves the parameter with
    // its previous macro. The limit is tested before looking for an existing mapping: with sixteen
    // mappings the result is null even for a parameter this macro already drives.
    if (macro == nullptr || target == nullptr || macro->getMappings().size() >= MacroAudioParameter::maxMappings)
        return nullptr;

    // A parameter belongs to at most one macro.
    if (auto* other = macro == macroA ? macroB : macroA; other != nullptr && mapsTarget (other, paramID))
        other->removeMapping (target);

    auto* mapping = macro->addMapping (target);
    updateState();
    post (MessageId::macroMappingsChanged);
    return mapping;
}

void MacroManager::removeParameterFromMacro (const juce::String& paramID, const juce::String& macroID)
{
    auto* macro = findMacro (macroID);
    auto* target = params.getParameter (paramID);
    if (macro == nullptr || target == nullptr)
        return;

    // The message goes out whether or not the macro had a mapping for this parameter.
    macro->removeMapping (target);
    post (MessageId::macroMappingsChanged);
    updateState();
}

std::array<std::vector<MacroMapping>, 2> MacroManager::copyMappings() const
{
    return { macroA != nullptr ? macroA->copyMappings() : std::vector<MacroMapping>(),
             macroB != nullptr ? macroB->copyMappings() : std::vector<MacroMapping>() };
}

void MacroManager::moveMappings (const std::vector<std::pair<juce::String, juce::String>>& moves,
                                 const std::array<std::vector<MacroMapping>, 2>& before)
{
    // Identifiers are resolved before anything moves. Pairs with an unknown parameter or with the
    // same one on both sides are dropped; if none remain, there is no change and no message.
    std::vector<std::pair<juce::RangedAudioParameter*, juce::RangedAudioParameter*>> targets;
    for (const auto& [from, to] : moves)
        if (auto* source = params.getParameter (from))
            if (auto* destination = params.getParameter (to); destination != nullptr && destination != source)
                targets.emplace_back (source, destination);
    if (targets.empty())
        return;

    // Both macros get the full list of moves, each with its own snapshot: index 0 is macro A,
    // index 1 macro B, the order copyMappings returns.
    if (macroA != nullptr)
        macroA->moveTargets (targets, before[0]);
    if (macroB != nullptr)
        macroB->moveTargets (targets, before[1]);
    updateState();
    post (MessageId::macroMappingsChanged);
}

void MacroManager::setMacroLabel (const juce::String& macroID, const juce::String& label)
{
    if (auto* macro = findMacro (macroID))
        macro->setMacroLabel (label);
    updateState();
    post (MessageId::macroLabelChanged);
}

void MacroManager::setMappingInverse (MacroMapping& mapping, bool inverse)
{
    // Only the tree is refreshed here; no message tells listeners about the new direction.
    mapping.inverse.store (inverse);
    updateState();
}

int MacroManager::getNumMappings (const juce::String& macroID)
{
    auto* macro = findMacro (macroID);
    return macro != nullptr ? macro->getMappings().size() : 0;
}

void MacroManager::updateState()
{
    // Rebuilt from nothing on each call, macro A first. The null undo manager keeps these changes
    // out of any undo history.
    state.removeAllChildren (nullptr);
    for (auto* macro : { macroA, macroB })
    {
        if (macro == nullptr)
            continue;
        macro->updateState();
        // A ValueTree can have only one parent, so a copy is added and the macro keeps its own
        // tree. Later changes to that tree show up here only after the next updateState.
        state.appendChild (macro->state.createCopy(), nullptr);
    }
}

void MacroManager::stateChanged (const juce::ValueTree& newState)
{
    for (auto* macro : { macroA, macroB })
    {
        if (macro == nullptr)
            continue;
        // The targets are collected first because removeMapping changes the list that would
        // otherwise be iterated.
        juce::Array<juce::RangedAudioParameter*> targets;
        for (auto* mapping : macro->getMappings())
            targets.add (mapping->target);
        for (auto* target : targets)
            macro->removeMapping (target);
    }

    // Children are matched by their "parameterID", not by position, and those naming neither macro
    // are skipped. As both macros were emptied above, one without a child ends up with no
    // mappings.
    for (const auto& child : newState)
        if (auto* macro = findMacro (child["parameterID"].toString()))
            macro->restoreFromTree (child, params.getValueTreeState());

    post (MessageId::macroMappingsChanged);
}

void MacroManager::post (int messageId)
{
    // Allocated on the heap because sendMessage takes ownership.
    sendMessage (new orv::Message (messageId), 1);
}
