/*
 * Builds a ParamPopMenu for the cutoff parameter and operates it without showing it: describe()
 * turns the rows into text and choose() runs a row's action directly. The macro manager holds the
 * real assignment, while the menu keeps the ticks from its last build. Tests therefore call
 * update() where they need the two to agree.
 */
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };

struct ParamPopMenuTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor* ed() { return dynamic_cast<RumblixAudioProcessorEditor*> (&editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }

    /** "header|separator|Macro A*|Macro B" with * after ticked rows. */
    static juce::String describe (juce::PopupMenu& menu)
    {
        juce::StringArray rows;
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
        {
            auto& item = it.getItem();
            rows.add (item.isSectionHeader ? "[" + item.text + "]"
                      : item.isSeparator   ? juce::String ("-")
                                           : item.text + (item.isTicked ? "*" : ""));
        }
        return rows.joinIntoString ("|");
    }

    // Runs the action of the first row with this text. A missing row fails the test, but FAIL
    // returns from this helper only, so the caller carries on.
    static void choose (juce::PopupMenu& menu, const juce::String& text)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
            if (it.getItem().text == text)
            {
                EXPECT_EQ (it.getItem().itemID, -1);
                it.getItem().action();
                return;
            }
        FAIL() << "no row " << text;
    }
};
} // namespace

TEST_F (ParamPopMenuTest, RowsTickTheMacroThatDrivesTheParameter)
{
    ParamPopMenu menu (ed(), cutoffID, nullptr);
    EXPECT_EQ (describe (menu), "[Assign to:]|-|Macro A|Macro B");

    macros().assignParameterToMacro (cutoffID, "macroB");
    // An assignment made outside the menu appears in its ticks after a rebuild.
    menu.update();
    EXPECT_EQ (describe (menu), "[Assign to:]|-|Macro A|Macro B*");
}

TEST_F (ParamPopMenuTest, ChoosingARowAssignsOrRemovesByTheTickShownWhenBuilt)
{
    ParamPopMenu menu (ed(), cutoffID, nullptr);
    choose (menu, "Macro A");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");

    // Still built unticked: choosing again assigns again rather than removing.
    choose (menu, "Macro A");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");

    // The rebuild ticks Macro A, so the same choice now removes it.
    menu.update();
    choose (menu, "Macro A");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "");

    // No update is needed here: the row for Macro B was unticked when last built, so choosing it
    // assigns.
    choose (menu, "Macro B");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB");
}
