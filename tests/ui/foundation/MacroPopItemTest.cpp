/*
 * Checks that a row built as a MacroPopItem keeps its text, id, tick and action once a
 * juce::PopupMenu has stored it and its iterator hands it back.
 */
#include "ui/foundation/MacroPopItem.h"

#include <gtest/gtest.h>

TEST (MacroPopItem, BuiltRowKeepsItsTickAndActionInTheMenu)
{
    MacroPopItem macro ("Macro A");
    macro.setItemID (-1);
    macro.isTicked = true;
    bool ran = false;
    macro.action = [&ran] { ran = true; };
    EXPECT_TRUE (macro.getExtraText().isEmpty());

    juce::PopupMenu menu;
    menu.addItem (macro);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Macro A");
    EXPECT_EQ (it.getItem().itemID, -1);
    EXPECT_TRUE (it.getItem().isTicked);
    it.getItem().action();
    // The flag is set through the action stored in the menu, not the original object.
    EXPECT_TRUE (ran);
    EXPECT_FALSE (it.next());
}
