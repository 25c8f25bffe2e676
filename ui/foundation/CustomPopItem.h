#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the program's own popup-menu rows: a juce::PopupMenu::Item that its
    menu's builder fills in and then adds to the menu.

    The menu keeps a plain juce::PopupMenu::Item copy of the row, so the virtual
    operations only matter while the owner builds the row. Message thread.
*/
class CustomPopItem : public juce::PopupMenu::Item
{
public:
    CustomPopItem() = default;
    explicit CustomPopItem (juce::String itemText) : juce::PopupMenu::Item (std::move (itemText)) {}
    CustomPopItem (const CustomPopItem&) = default;
    CustomPopItem& operator= (const CustomPopItem&) = default;
    virtual ~CustomPopItem() = default;

    /** Text the row carries besides its label (a link, a note); empty for most rows. */
    virtual juce::String getExtraText() const = 0;

    /** Sets the id the menu returns when the row is chosen. */
    virtual void setItemID (int newItemID) { itemID = newItemID; }
};
