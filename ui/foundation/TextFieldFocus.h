#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace guihelpers
{
/** True while a text field (a juce::TextEditor, also a label's in-place editor) has the
    keyboard focus: keys then belong to the text, not to shortcuts or computer-keyboard
    notes. Message thread only. */
bool isTextFieldFocused();

/** True while keys that reach root are text: a text field has the keyboard focus, or
    the field of a dialog that asks for typed text shows inside root (DialogField),
    whatever has the focus. Message thread only. */
bool isTypingIn (const juce::Component& root);
} // namespace guihelpers
