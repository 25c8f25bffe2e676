#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FieldFocusKeeper;

/** The text field of a dialog that asks for typed text (a name, say); the dialog owns
    one, made with its field.
    - While the field shows, keys are the dialog's: isShowingIn is true for any
      component holding it, and the editor's shortcuts and the computer keyboard's notes
      leave keys alone, whatever has the keyboard focus.
    - dialogShown (from the dialog's visibilityChanged) gives the field the keyboard
      focus and keeps it there until the next click (FieldFocusKeeper), so that the menu
      that opened the dialog cannot take it back on closing; dialogHidden lets it go.

    Message thread only.
*/
class DialogField
{
public:
    explicit DialogField (juce::Component& field);
    ~DialogField();

    void dialogShown();
    void dialogHidden();

    /** True while a dialog's field inside root shows. */
    static bool isShowingIn (const juce::Component& root);

private:
    juce::Component& field;
    std::unique_ptr<FieldFocusKeeper> focusKeeper;

    JUCE_DECLARE_NON_COPYABLE (DialogField)
};
