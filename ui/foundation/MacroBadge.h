#pragma once

#include "ui/foundation/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orv
{
class Message;
}

/** The small round badge a macro-assignable control carries: the letter ("A" or "B")
    of the macro that drives the control's parameter. The owning control gets it from
    its WidgetHost, sizes it (36 x 36), places it in its target parent and shows or
    hides it. What the badge draws and the assignment popup a click opens belong to
    the window that creates it.

    Message thread only.
*/
class MacroBadge : public PopupComponentBetter
{
public:
    explicit MacroBadge (const juce::String& parameterID);
    ~MacroBadge() override;

    /** Refreshes labelText and isAssigned from the macro manager, then repaints. */
    virtual void updateLabel() = 0;
    /** Opens the assignment popup for the parameter's mapping; nothing when no macro
        drives the parameter. */
    virtual void openConfigPopup() = 0;
    virtual bool isConfigPopupShowing() const noexcept = 0;
    /** The assignment popup last opened (null: none). */
    virtual PopupComponentBetter* getConfigPopup() const noexcept = 0;

    /** Shows the badge (fading in) when the condition holds and it has a place to show
        in, else hides it at once. */
    void showIf (bool condition);

    /** What a bound control does with the macro messages: on a macro hovered (28, its
        letter in values[0]) the badge shows when it carries that letter, on a macro drag
        starting (32) when it is assigned, both only while the control is showing (and
        after relayout on 28); the hover or drag ending (29, 33) fades it out; changed
        mappings (30) refresh the letter. */
    void followMacroMessage (const orv::Message& message, bool controlShowing, const std::function<void()>& relayout);

    /** The component the badge is shown in (null: none yet). */
    void setTargetParent (juce::Component* parent) noexcept { targetParent = parent; }
    juce::Component* getTargetParent() const noexcept { return targetParent; }

    const juce::String& getParameterID() const noexcept { return parameterID; }

    /** Copied into each assignment popup as its close callback. */
    std::function<void()> onConfigPopupClosed;
    /** True when labelText shows a macro's letter. */
    bool isAssigned = false;
    juce::String labelText { "A" };

protected:
    juce::String parameterID;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroBadge)
};
