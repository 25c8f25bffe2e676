/*
 * Flattens the macros and their mappings into one list of rows and serves as the list box's model.
 * rebuild fills the rows, and refreshComponentForRow turns each into a title, an assignment
 * control or an empty spacer. The rows hold raw mapping and macro pointers, so rebuild must run
 * again whenever assignments change.
 */
#include "MacrosConfig.h"

#include "MacroRangeControl.h"
#include "MacroRangeTitle.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

MacrosConfig::MacrosConfig (RumblixAudioProcessorEditor& owner) : listBox ({}, this), editor (owner)
{
    listBox.setOutlineThickness (0);
    listBox.setRowHeight (40);
    listBox.getViewport()->setSingleStepSizes (20, 40);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff26292d));
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33ffffff));
    addAndMakeVisible (listBox);
    rebuild();
}

MacrosConfig::~MacrosConfig()
{
    // The list box holds a pointer to this object as its model, so it is detached before
    // destruction goes on.
    listBox.setModel (nullptr);
}

// Returns true if a macro without a label was given a default one, which tells the caller that
// macro data changed and not just the view.
bool MacrosConfig::rebuild()
{
    rows.clear();

    auto macros = editor.getProcessor().getMacroManager().getMacros();
    // Sorts a local copy, so the manager's order is untouched. The comparison puts null entries
    // last.
    std::stable_sort (macros.begin(), macros.end(), [] (MacroAudioParameter* a, MacroAudioParameter* b)
                      { return a != nullptr && (b == nullptr || a->getName (64) < b->getName (64)); });

    juce::String previous;
    bool namedAMacro = false;
    for (auto* macro : macros)
    {
        if (macro == nullptr)
            continue;
        const auto id = macro->getParameterID();
        for (auto* mapping : macro->getMappings())
        {
            // The first mapping of each macro brings a title row with it, preceded by a spacer
            // unless it is the first group. Two mappings on macroA and one on macroB give six
            // rows: title, two controls, spacer, title, control. A macro without mappings gets no
            // rows.
            if (id != previous)
            {
                if (previous.isNotEmpty())
                    rows.push_back ({ {}, "blank", nullptr, nullptr });
                if (macro->getMacroLabel().isEmpty())
                {
                    macro->setMacroLabel (id == "macroA" ? "Macro A" : id == "macroB" ? "Macro B" : juce::String());
                    namedAMacro = true;
                }
                rows.push_back ({ id, macro->getName (64), nullptr, macro });
                previous = id;
            }
            rows.push_back ({ id, macro->getName (64), mapping, nullptr });
        }
    }

    listBox.updateContent();
    return namedAMacro;
}

bool MacrosConfig::isEditingLabel() const
{
    // Rows scrolled out of view may have no component; the cast then gives null and they are
    // passed over.
    for (int i = 0; i < (int) rows.size(); ++i)
        if (auto* title = dynamic_cast<MacroRangeTitle*> (listBox.getComponentForRowNumber (i)))
            if (title->isEditing())
                return true;
    return false;
}

void MacrosConfig::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}

void MacrosConfig::resized()
{
    listBox.setBounds (getLocalBounds());
}

int MacrosConfig::getNumRows()
{
    return (int) rows.size();
}

juce::Component* MacrosConfig::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box hands over ownership of the old component, so it must be deleted or returned.
    // Building afresh keeps a component from showing a row it was not made for, but also discards
    // an open name editor.
    delete existing;

    if (rowNumber < 0 || rowNumber >= (int) rows.size())
        return nullptr;

    const auto& row = rows[(size_t) rowNumber];
    // A mapping marks an assignment row, so it is tested before the caption tells spacers from
    // titles.
    if (row.mapping != nullptr)
        return new MacroRangeControl (row.macroID, row.caption, row.mapping, editor);
    if (row.caption == "blank")
        return nullptr;
    return new MacroRangeTitle (row.macroID, row.macro, editor);
}
