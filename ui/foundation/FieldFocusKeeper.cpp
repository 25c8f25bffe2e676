/*
 * Watches focus changes across the desktop and returns the focus to the field while the click
 * counter still has its value from construction. One click ends this for good, as the counter only
 * grows.
 */
#include "FieldFocusKeeper.h"

FieldFocusKeeper::FieldFocusKeeper (std::function<juce::Component*()> fieldToKeep)
    : field (std::move (fieldToKeep)), clicks (juce::Desktop::getInstance().getMouseButtonClickCounter())
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FieldFocusKeeper::~FieldFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FieldFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // Nothing focused: another program has the keyboard, which stays its own.
    auto* kept = field != nullptr ? field() : nullptr;
    // The focused != kept test also stops the grab below from setting off another one.
    if (kept != nullptr && kept->isShowing() && focused != nullptr && focused != kept
        && juce::Desktop::getInstance().getMouseButtonClickCounter() == clicks)
        kept->grabKeyboardFocus();
}
