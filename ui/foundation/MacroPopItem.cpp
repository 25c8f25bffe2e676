/*
 * Gives macro rows an empty extra text, whatever their state.
 */
#include "MacroPopItem.h"

juce::String MacroPopItem::getExtraText() const
{
    return {};
}
