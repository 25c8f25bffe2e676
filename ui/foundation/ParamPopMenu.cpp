/*
 * Builds the menu rows from the macro manager's current mapping and gives each an action that
 * changes that mapping. The ticks are a snapshot, so the owner calls update() before showing the
 * menu again.
 */
#include "ParamPopMenu.h"

#include "MacroLimitNote.h"
#include "MacroPopItem.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

ParamPopMenu::ParamPopMenu (WidgetHost* ed, const juce::String& id, MacroBadge* badge)
    : parameterID (id), editor (ed), owner (badge)
{
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, ThemePalette::textSecondary);
    update();
}

ParamPopMenu::~ParamPopMenu()
{
    // Detaches the look-and-feel before that member is destroyed.
    setLookAndFeel (nullptr);
}

void ParamPopMenu::update()
{
    // Without this a second update() would add the header and both rows again.
    clear();
    addSectionHeader ("Assign to:");
    addSeparator();
    addMacroRow ("Macro A", "macroA");
    addMacroRow ("Macro B", "macroB");
}

void ParamPopMenu::addMacroRow (const juce::String& text, const juce::String& macroID)
{
    auto* processor = editor != nullptr ? &editor->getProcessor() : nullptr;

    MacroPopItem item (text);
    // JUCE keeps item ID 0 for "nothing chosen", so the row needs another value; its work is done
    // by the action.
    item.setItemID (-1);
    item.isEnabled = true;
    item.isTicked = processor != nullptr && processor->getMacroManager().isMappedToMacro (parameterID, macroID);

    // The action captures copies of the identifiers and the tick, not this menu. The editor and
    // processor are captured as pointers and must still exist when a row is chosen.
    if (processor != nullptr)
    {
        // The row acts on the assignment it showed when the menu was built; a full
        // macro refuses and says so.
        item.action = [host = editor, processor, id = parameterID, macroID, ticked = item.isTicked]
        {
            auto& macros = processor->getMacroManager();
            if (ticked)
                macros.removeParameterFromMacro (id, macroID);
            else if (macros.assignParameterToMacro (id, macroID) == nullptr)
                MacroLimitNote::showIfFull (*host, macroID);
        };
    }

    addItem (item);
}
