/*
 * Decides whether keys are text by walking up from the focused component, then asking DialogField.
 */
#include "TextFieldFocus.h"

#include "DialogField.h"

namespace guihelpers
{
bool isTextFieldFocused()
{
    // With nothing focused, the loop never runs.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

bool isTypingIn (const juce::Component& root)
{
    return isTextFieldFocused() || DialogField::isShowingIn (root);
}
} // namespace guihelpers
