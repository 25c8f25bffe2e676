#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orv
{
class Drawable;

/** The look of the whole editor: the palette applied to the toolkit's colour ids, the
    two embedded typefaces with the font table every panel uses, the text styles of
    text fields and labels, and the drawing of buttons, text editors, popup menus,
    combo boxes, alert windows and call-out boxes (sizes in pixels).

    One instance is shared by all editors (the editor shell holds it). The typefaces
    are made once, on first use, and live until the program ends. Message thread.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum FontStyle
    {
        body = 0,
        bodyBold = 1,
        heading = 2,
        title = 3,
        display = 4
    };

    LookAndFeel();
    ~LookAndFeel() override;

    /** A font of one of the five styles (0 to 4). */
    static juce::Font getFont (FontStyle style);

    /** Single line, no indents, the palette's text border, centred left, body font. */
    static void styleTextEditor (juce::TextEditor& editor);
    /** The palette's text border, centred left, body font. */
    static void styleLabel (juce::Label& label);

    static juce::Typeface::Ptr getBookTypeface();
    static juce::Typeface::Ptr getSemiBoldTypeface();
    /** A second typeface object from the regular face's data, for the blob editor. */
    static juce::Typeface::Ptr getBookTypefaceAlt();

    /** The combo boxes' down arrow in the secondary text colour; may be null when the
        embedded icon cannot be read. */
    const Drawable* getComboArrow() const noexcept { return comboArrow.get(); }

    // Buttons (text layout and toggle buttons stay the toolkit's, with these fonts)
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    // Alert windows
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    bool isProgressBarOpaque (juce::ProgressBar&) override;

    // Text editors: transparent everywhere but in alert windows
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    int getPopupMenuBorderSize() override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;

    // Sliders
    int getSliderThumbRadius (juce::Slider&) override;

    // Call-out boxes show only their content
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

    /** Where drawComboBox puts the 8 x 8 arrow in a box of the given size: 12 px from
        the right edge and vertically centred once the box is at least 20 px wide. */
    static juce::Rectangle<int> comboArrowArea (int boxWidth, int boxHeight) noexcept;

protected:
    /** A popup row's ideal size in the popup menu font; a separator is separatorWidth
        wide and a tenth of the standard height high (10 px without one). */
    void idealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                 int separatorWidth, int& idealWidth, int& idealHeight);

private:
    std::unique_ptr<Drawable> comboArrow;

    // The popup panel's soft shadow, rendered once per menu size.
    juce::Image popupShadow;
    juce::Point<int> popupShadowSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace orv
