#pragma once

#include "FadingComp.h"
#include "LookAndFeel.h"

#include <memory>

/** The look of the editor's selector combo boxes (filter type, effect selectors and
    the parameter menu's popup): no box, only the selected text in the heading font and
    a 6 x 6 arrow that brighten under the pointer; its popup is the dark rounded panel
    with 24 px rows, the item icons at the right and no highlight fill. Sizes in pixels.

    The owner keeps one as a member for its whole life and may set further popup
    colour ids on it. The fade level is kept but not drawn. Message thread.
*/
class FilterComboBoxLNF : public orv::LookAndFeel, public FadingComp
{
public:
    FilterComboBoxLNF();
    ~FilterComboBoxLNF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void fadeChanged() override;

private:
    std::unique_ptr<juce::Drawable> arrowDrawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComboBoxLNF)
};
