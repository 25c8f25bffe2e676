/*
 * Turns the engine's parameters into menu rows that change the routing of one LFO output when
 * chosen. update drives it all: describe gathers a parameter's names and its present connection,
 * makeItem turns that into a row with its action, and a last pass arms the "None" row if a row was
 * ticked. Ticks and actions are fixed when the rows are built, so update has to run again before
 * the menu can show a changed routing.
 */
#include "LfoDestPopMenu.h"

#include "engine/graph/AudioGraph.h"
#include "engine/graph/ModuleBase.h"
#include "engine/parameters/ParamHelpers.h"
#include "engine/parameters/ParamInfoProvider.h"
#include "engine/parameters/ParamTextFunctions.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/ModulationManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
// What a row needs to act: the processor outlives the menu and its rows.
struct Routing
{
    ModulationManager* manager;
    // Null when the amount parameter was not found; setAmount then does nothing and the routing
    // calls still work.
    juce::RangedAudioParameter* amount;
    juce::String moduleId;
    juce::String outputName;

    void setAmount (float normalised) const
    {
        if (amount != nullptr)
            amount->setValueNotifyingHost (normalised);
    }
};

const juce::String bypassSlot { "fx1-fx0-Bypass" };

Routing routingFor (RumblixAudioProcessorEditor& editor, const LfoDestPopMenu& menu)
{
    // The source's last character picks the amount, so sourceId must end in the output's digit:
    // "synth0-voice0-LFO1-out2" leads to "synth0-voice0-LFO1-level2".
    auto& processor = editor.getProcessor();
    // "out1" is scaled by "level1", "out2" by "level2".
    const auto amountId = "synth0-voice0-LFO1-level" + menu.sourceId.getLastCharacters (1);
    return { &processor.getModulationManager(), processor.getParamManager().getParameter (amountId),
             menu.sourceModuleId, menu.sourceOutputName };
}
} // namespace

LfoDestPopMenu::LfoDestPopMenu (RumblixAudioProcessorEditor& owner, const juce::String& source)
    : sourceId (source),
      sourceModuleId (ParamHelpers::getModuleID (source)),
      sourceOutputName (ParamHelpers::getShortParamID (source)),
      editor (owner)
{
}

LfoDestPopMenu::~LfoDestPopMenu() = default;

std::vector<juce::String> LfoDestPopMenu::effectChain() const
{
    auto& fx = editor.getProcessor().getFXManager();
    std::vector<juce::String> ids;
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto& name = fx.getSlotName (slot);
        // Empty and bypassed slots are left out. The name is compared before the one-based slot
        // number is joined on, so the effect in slot index 2 gets the suffix 3, and the same
        // effect in two slots yields two different ids.
        if (name.isNotEmpty() && name != bypassSlot)
            ids.push_back (name + juce::String (slot + 1));
    }
    return ids;
}

ModulationDestination LfoDestPopMenu::describe (juce::RangedAudioParameter& parameter, bool withModuleName) const
{
    auto* info = dynamic_cast<orv::ParamInfoProvider*> (&parameter);

    ModulationDestination d;
    d.parameterId = parameter.getParameterID();
    d.moduleDisplayName = info != nullptr ? info->moduleInfo.displayName : juce::String();
    // An empty id means the output does not feed this parameter; makeItem takes its tick from
    // that.
    d.currentTarget = editor.getProcessor().getModulationManager().getConnectionId (sourceId, d.parameterId);

    const auto shortName = ParamHelpers::getShortDisplayName (ParamHelpers::getShortParamName (parameter.getName (32)));
    // Synth rows share one flat list and need the module's name to tell them apart; effect rows
    // sit in a submenu that already carries it.
    d.text = withModuleName ? d.moduleDisplayName + " " + shortName : shortName;
    return d;
}

// tickedAny is only ever set to true here, so one flag can be passed through a whole run of rows.
// If several rows are ticked, currentTargetId keeps the last.
juce::PopupMenu::Item LfoDestPopMenu::makeItem (const ModulationDestination& destination, int itemId, bool& tickedAny)
{
    ModDestPopItem item (destination);
    item.setItemID (itemId);
    item.isEnabled = true;
    item.isTicked = destination.currentTarget.isNotEmpty();
    if (item.isTicked)
    {
        currentTargetId = destination.parameterId;
        tickedAny = true;
    }

    // Copied into the actions by value, so they need neither this menu nor the destination after
    // makeItem returns.
    const auto routing = routingFor (editor, *this);
    const auto parameterId = destination.parameterId;

    if (item.isTicked)
    {
        item.action = [routing, parameterId]
        {
            routing.manager->removeModulation (routing.moduleId, routing.outputName, parameterId);
            routing.setAmount (0.0f);
        };
    }
    else
    {
        item.action = [routing, parameterId]
        {
            // The old routing is cleared first, which leaves the output with one destination; in
            // the opposite order the new routing would be removed too.
            routing.manager->removeModulationsFrom (routing.moduleId, routing.outputName);
            routing.manager->addModulation (routing.moduleId, routing.outputName, parameterId);
            routing.setAmount (0.5f);
        };
    }
    // The menu holds plain Item objects, so just the Item part of the ModDestPopItem is moved out.
    juce::PopupMenu::Item row (std::move (item));
    return row;
}

void LfoDestPopMenu::update()
{
    // currentTargetId is not cleared here; the "None" action takes it only after this pass has
    // ticked a row and so set it afresh.
    clear();

    juce::PopupMenu::Item none (noneText);
    none.itemID = noneItemId;
    none.isEnabled = true;
    none.isTicked = true;
    addItem (std::move (none));
    addSeparator();

    auto& processor = editor.getProcessor();
    bool tickedAny = false;
    // Ids rise without gaps inside the synth block, as skipped parameters use none. With ten synth
    // rows, 3 to 12 are taken, 13 is left out and the first effect row gets 14.
    int nextId = firstSynthItemId;

    // The synth's destinations, in the processor's parameter order.
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        auto* info = dynamic_cast<orv::ParamInfoProvider*> (p);
        if (parameter == nullptr || info == nullptr || ! info->modulatable || info->moduleInfo.levelName != "synth")
            continue;

        addItem (makeItem (describe (*parameter, true), nextId++, tickedAny));
    }
    addSeparator();

    // One submenu per effect in the chain; ids go on after one left out.
    ++nextId;
    auto& graph = processor.getSynthManager().getGraph();
    for (const auto& effectId : effectChain())
    {
        auto* module = graph.getModule (effectId);
        if (module == nullptr)
            continue;

        juce::PopupMenu sub;
        // Kept apart from tickedAny so that a submenu is ticked for its own rows and not for a
        // synth row or another effect.
        bool subTicked = false;
        juce::String displayName = module->getInfo().displayName;
        for (auto* info : module->getParams())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (info);
            if (parameter == nullptr || info == nullptr || ! info->modulatable)
                continue;

            auto d = describe (*parameter, false);
            displayName = d.moduleDisplayName;
            sub.addItem (makeItem (d, nextId++, subTicked));
        }

        // An effect with nothing to modulate gets no submenu.
        if (sub.getNumItems() == 0)
            continue;

        tickedAny = tickedAny || subTicked;
        addSubMenu ("Fx " + displayName, sub, true, nullptr, subTicked);
    }

    // With nothing routed, "None" stays ticked and has no action.
    if (! tickedAny)
        return;

    // Something is routed: "None" removes the ticked routing (a synth row, or the
    // submenu holding the ticked effect row) and zeroes the amount.
    const auto routing = routingFor (editor, *this);
    int tickedRows = 0;
    juce::PopupMenu::Item* noneRow = nullptr;
    // The iterator does not descend into submenus, so a ticked effect row counts once, through its
    // submenu's entry. No row is added after this loop, so the pointer to the "None" row stays
    // valid.
    for (juce::PopupMenu::MenuItemIterator it (*this); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID == noneItemId && item.subMenu == nullptr)
            noneRow = &item;
        else if (item.isTicked && item.text != noneText)
            ++tickedRows;
    }

    if (noneRow == nullptr)
        return;

    noneRow->isTicked = false;
    // The target is copied, so a later update that changes currentTargetId does not alter this
    // action.
    noneRow->action = [routing, tickedRows, target = currentTargetId]
    {
        routing.setAmount (0.0f);
        for (int i = 0; i < tickedRows; ++i)
            routing.manager->removeModulation (routing.moduleId, routing.outputName, target);
    };
}
