#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One submenu of the sample menu: a tag of the library (or "Recent Samples",
    "Favorite Samples", "Imported Samples"), its entries, and whether one of them is the
    sample the sampler holds (the submenu is then shown ticked). Owned by the sample
    chooser and replaced at each menu rebuild; the rebuild fills `menu`, then moves it
    into the root menu. Message thread only.
*/
class TagSubMenuPair
{
public:
    explicit TagSubMenuPair (const juce::String& tagName) : tag (tagName) {}
    virtual ~TagSubMenuPair() = default;

    juce::String tag;
    juce::PopupMenu menu;
    bool containsCurrentSample = false;
    /** The entries put into menu, and whether some were left out at the chooser's bound. */
    int entries = 0;
    bool entriesLeftOut = false;

private:
    JUCE_DECLARE_NON_COPYABLE (TagSubMenuPair)
};
