#pragma once

#include "ui/foundation/ORVPopupLNF.h"

#include <memory>

namespace orv
{
/** The preset button's options menu look: the popup look plus, on "Save Preset" and
    "New Preset", a badge of the editor's shortcut (Shift S, Shift N) in the outline
    colour, in a box of at most 24 px ending 16 px before the item's right edge.
    Message thread only.
*/
class PresetOptionsPopupMenuLNF : public ORVPopupLNF
{
public:
    PresetOptionsPopupMenuLNF();
    ~PresetOptionsPopupMenuLNF() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** Where the badge goes in an item's area. */
    static juce::Rectangle<float> badgeArea (juce::Rectangle<int> item);

private:
    std::unique_ptr<juce::Drawable> shiftS, shiftN;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetOptionsPopupMenuLNF)
};
} // namespace orv
