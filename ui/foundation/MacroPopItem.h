#pragma once

#include "CustomPopItem.h"

/** A row of a parameter's macro menu ("Macro A", "Macro B"): a plain text row whose
    builder sets the id, the tick and the action. Message thread.
*/
class MacroPopItem : public CustomPopItem
{
public:
    MacroPopItem() = default;
    explicit MacroPopItem (juce::String itemText) : CustomPopItem (std::move (itemText)) {}

    juce::String getExtraText() const override;
};
