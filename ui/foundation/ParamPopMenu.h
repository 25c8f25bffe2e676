#pragma once

#include "FilterComboBoxLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MacroBadge;
class WidgetHost;

/** A parameter's context menu: a header "Assign to:" and the rows "Macro A" and
    "Macro B", ticked when that macro drives the parameter; choosing a row removes the
    parameter from a ticked macro or assigns it to an unticked one. The ticks are taken
    when update() runs. Drawn with its own FilterComboBoxLNF.

    Message thread only.
*/
class ParamPopMenu : public juce::PopupMenu
{
public:
    ParamPopMenu (WidgetHost* editor, const juce::String& parameterID, MacroBadge* owner);
    virtual ~ParamPopMenu();

    /** Rebuilds the rows from the current assignments. */
    void update();

private:
    void addMacroRow (const juce::String& text, const juce::String& macroID);

    juce::String parameterID;
    WidgetHost* editor;
    MacroBadge* owner;
    FilterComboBoxLNF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamPopMenu)
};
