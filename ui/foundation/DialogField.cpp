/*
 * Keeps a list of the fields of live dialogs, and holds the keyboard focus in one while its dialog
 * shows. Construction and destruction maintain the list that isShowingIn searches. dialogShown and
 * dialogHidden create and drop the focus keeper.
 */
#include "DialogField.h"

#include "FieldFocusKeeper.h"

namespace
{
// The fields of the dialogs alive now.
juce::Array<const juce::Component*>& dialogFields()
{
    static juce::Array<const juce::Component*> fields;
    return fields;
}
} // namespace

DialogField::DialogField (juce::Component& fieldToFocus) : field (fieldToFocus)
{
    dialogFields().add (&field);
}

DialogField::~DialogField()
{
    dialogFields().removeFirstMatchingValue (&field);
}

void DialogField::dialogShown()
{
    // The old keeper goes even if the field turns out not to show; a new one counts clicks from
    // this showing.
    focusKeeper.reset();
    if (! field.isShowing())
        return;
    field.grabKeyboardFocus();
    focusKeeper = std::make_unique<FieldFocusKeeper> ([this] { return &field; });
}

void DialogField::dialogHidden()
{
    focusKeeper.reset();
}

bool DialogField::isShowingIn (const juce::Component& root)
{
    for (const auto* f : dialogFields())
        if (root.isParentOf (f) && f->isShowing())
            return true;
    return false;
}
