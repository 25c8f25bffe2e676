#pragma once

#include "FadingComp.h"
#include "LookAndFeel.h"

#include <memory>

namespace orv
{
class Drawable;
}

/** The look of the editor's ordinary combo boxes: a 1 px rounded outline that turns
    to the focused-outline colour under the pointer and greys with the panel's fade
    level, the selected text in the body font 12 px from the left, and an 8 x 8 down
    arrow 12 px from the right edge; its popup is a dark rounded panel with 30 px rows
    and a faint rounded fill on the highlighted row. Sizes in pixels.

    The combo box's owner keeps one as a member for its whole life; the owner's fading
    container writes the fade level (shown at the next repaint). Message thread.
*/
class MinimalComboBoxLAF : public orv::LookAndFeel, public FadingComp
{
public:
    MinimalComboBoxLAF();
    ~MinimalComboBoxLAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    void fadeChanged() override;

    /** Where the selected text goes in a box of the given size: from 12 px in, leaving
        32 px at the right for the arrow (never negative). */
    static juce::Rectangle<int> textArea (int boxWidth, int boxHeight) noexcept;

private:
    std::unique_ptr<orv::Drawable> arrowDrawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MinimalComboBoxLAF)
};
