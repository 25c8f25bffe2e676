#pragma once

#include "ui/foundation/MinimalComboBoxLAF.h"

/** The sample chooser's look: the minimal combo box look, plus the rule that a click
    within `selectionInset` pixels of either edge of a popup row (where the row's own
    preview button and favourite toggle sit) does not choose the row. JUCE 7.0.5's
    popup options have no selectable-area insets, so the rows report such clicks and
    the chooser drops the menu's result (see SampleComboBox::showPopup).
    Sizes in pixels. Message thread only.
*/
class MinimalComboBoxLAFWithCustomSelectionArea : public MinimalComboBoxLAF
{
public:
    static constexpr int selectionInset = 32;

    /** True when a click at x in a row of that width may choose the row. */
    static bool isInSelectableArea (int x, int rowWidth) noexcept
    {
        return x >= selectionInset && x < rowWidth - selectionInset;
    }
};
