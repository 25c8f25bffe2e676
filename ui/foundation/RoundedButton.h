#pragma once

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/AnimatedButton.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/LookAndFeel.h"

#include <memory>

namespace orv
{
/** The editor's standard text button: a rounded rectangle (or pill) with text and up
    to four icons, drawn in one of seven styles from three colours, the main colour M,
    the background colour B and the alternate colour A:
    0 filled M, 1 outlined M, 2 icon button with a hover fill, 3 toggle look,
    4 text and icons only, 5 toggle look with the alternate colour, 6 filled when on.

    Icons are child components that ignore the mouse, recoloured to the text colour
    whenever the button paints: the leading icon (setIcon), a toggled icon cross-faded
    with it by the toggle value (setIcons), a hover icon cross-faded by the hover value
    and a small trailing icon (the drop-down arrow). Sizes are in pixels.
    Message thread only.
*/
class RoundedButton : public AnimatedButton
{
public:
    RoundedButton (WidgetHost& editor, const juce::String& text);
    ~RoundedButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

    /** Replaces the leading icon by a copy recoloured to the main colour, kept `inset`
        pixels inside its box; null removes it. */
    void setIcon (const juce::Drawable* newIcon, int inset);
    /** Installs the leading icon (shown when toggled on) and the toggled icon (shown
        when off), cross-faded by the toggle value; a null argument removes both. */
    void setIcons (const juce::Drawable* newIcon, int inset, const juce::Drawable* newToggledIcon, int toggledInset);
    /** Replaces the icon cross-faded with the leading icon by the hover value; null removes it. */
    void setHoverIcon (const juce::Drawable* newHoverIcon, int inset);
    /** Replaces the small icon at the end of the content; null removes it. */
    void setTrailingIcon (const juce::Drawable* newTrailingIcon);
    /** Shows or removes the 8 x 8 drop-down arrow at the end of the content. */
    void setShowDropdownArrow (bool show);
    bool isShowingDropdownArrow() const noexcept { return showDropdownArrow; }

    /** The content area: the bounds less contentInsetX and contentInsetY on each side. */
    juce::Rectangle<float> getContentArea() const noexcept;
    /** The width the content asks for: the text's width in the button font, plus the
        icon and its gap when an icon sits beside the text, plus both side insets,
        rounded up; an icon-only button takes the larger of text and icon. */
    float getIdealWidth() const;
    /** The corner size: half the height for a pill, else cornerRadius. */
    float getCornerSize() const noexcept;
    /** Where the text goes and how it is justified, after the icons took their room. */
    juce::Rectangle<float> getTextArea (juce::Justification& justification) const noexcept;
    /** The colour text and icons are drawn in now (painting recolours the icons to it). */
    juce::Colour getTextColour() const noexcept;

    bool invertToggle = false;
    float iconSize = 16.0f;
    float iconGap = 5.0f;
    float contentInsetX = 16.0f;
    float contentInsetY = 6.0f;
    float outlineThickness = 1.0f;
    juce::Font font = LookAndFeel::getFont (LookAndFeel::bodyBold);
    int style = 0;
    bool pill = false;
    float cornerRadius = 4.0f;
    /** 0 leading icon left of the text, 1 above it, other values: icons fill the content. */
    int iconPlacement = 0;

    bool hasIcon = false;
    std::unique_ptr<Drawable> icon;
    int iconInset = 0;
    bool hasToggledIcon = false;
    std::unique_ptr<Drawable> toggledIcon;
    int toggledIconInset = 0;
    bool hasHoverIcon = false;
    std::unique_ptr<Drawable> hoverIcon;
    int hoverIconInset = 0;
    bool hasTrailingIcon = false;
    std::unique_ptr<Drawable> trailingIcon;

    juce::Colour mainColour { 0xffffffff };
    juce::Colour backgroundColour = ThemePalette::innerPanelBackground;
    juce::Colour alternateColour = ThemePalette::innerPanelBackground;
    /** Styles 2 and 3 read the toggle value itself, not the animation. */
    bool useValueState = false;

private:
    /** The toggle value painted with: toggleRamp's value, inverted when invertToggle. */
    float toggleAmount() const noexcept;
    /** Removes the old drawable from the children and installs a recoloured copy of the new one. */
    void install (std::unique_ptr<Drawable>& slot, bool& present, const juce::Drawable* source);

    bool showDropdownArrow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedButton)
};
} // namespace orv
