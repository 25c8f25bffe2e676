#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Keeps the keyboard focus in a text field from the moment it is made until the next
    mouse click: a window that gets the keyboard back from a closed menu's window hands
    it to the component that had it before (a button, whose keys are shortcuts then),
    and on a screen without window manager that happens late, whenever the X server
    reports it. The field is asked for at each focus change (a label's editor comes and
    goes); nothing is done while there is none or it does not show.

    Message thread only.
*/
class FieldFocusKeeper : private juce::FocusChangeListener
{
public:
    explicit FieldFocusKeeper (std::function<juce::Component*()> fieldToKeep);
    ~FieldFocusKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;

    std::function<juce::Component*()> field;
    const int clicks;

    JUCE_DECLARE_NON_COPYABLE (FieldFocusKeeper)
};
