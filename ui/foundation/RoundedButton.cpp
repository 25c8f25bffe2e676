/*
 * Paints a button whose look is picked by a style number and animated by two ramps, one for hover
 * and one for toggle. paintButton turns the ramps into a fill, an outline and a text colour, then
 * hands that text colour to the icons, which are child components drawn on top. getTextArea and
 * resized divide the same content area between text and icons, so their sizes have to agree. The
 * icon setters pass through install, which owns the copies, and then refresh layout and painting
 * as needed.
 */
#include "RoundedButton.h"

#include "BinaryData.h"

#include <cmath>

namespace orv
{
namespace
{
// An amount of 0 gives from, 1 gives to.
juce::Colour blend (juce::Colour from, juce::Colour to, float amount)
{
    return from.interpolatedWith (to, amount);
}

// Fits a drawable into a box less an inset on every side, centred, keeping its proportions.
void fitInto (Drawable* drawable, juce::Rectangle<float> box, float inset)
{
    // Both the wrapper and the drawable inside it may be null, and either case is skipped.
    if (drawable != nullptr && drawable->get() != nullptr)
        drawable->get()->setTransformToFit (box.reduced (inset), juce::RectanglePlacement::centred);
}

void setAlphaOf (Drawable* drawable, float alpha)
{
    if (drawable != nullptr && drawable->get() != nullptr)
        drawable->get()->setAlpha (alpha);
}
} // namespace

RoundedButton::RoundedButton (WidgetHost& editorToUse, const juce::String& text)
    : AnimatedButton (editorToUse, text)
{
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

RoundedButton::~RoundedButton()
{
    // The icons are children; delete them while the button is still whole.
    trailingIcon.reset();
    hoverIcon.reset();
    toggledIcon.reset();
    icon.reset();
}

float RoundedButton::toggleAmount() const noexcept
{
    // Inverting swaps the two looks only; getToggleState still reports the real state.
    return invertToggle ? 1.0f - toggleRamp.value : toggleRamp.value;
}

float RoundedButton::getIdealWidth() const
{
    const auto text = getButtonText();
    const float textWidth = font.getStringWidthFloat (text);
    const bool withIcon = hasIcon && icon != nullptr;
    // Text 40 wide, an icon of 16, a gap of 4 and side insets of 10 give 40 + 16 + 4 + 20 = 80;
    // the icon without text gives 36. An icon in placement 1 shares the text's width and adds
    // none.
    float content = textWidth;
    if (withIcon && text.isEmpty())
        content = juce::jmax (textWidth, iconSize);
    else if (withIcon && iconPlacement == 0)
        content = textWidth + iconSize + iconGap;
    return std::ceil (content + 2.0f * contentInsetX);
}

float RoundedButton::getCornerSize() const noexcept
{
    // Half the height makes the short ends full semicircles.
    return pill ? static_cast<float> (getHeight()) * 0.5f : cornerRadius;
}

juce::Rectangle<float> RoundedButton::getContentArea() const noexcept
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Insets larger than the button give an empty area, not a negative size.
    return { contentInsetX, contentInsetY, juce::jmax (0.0f, w - 2.0f * contentInsetX),
             juce::jmax (0.0f, h - 2.0f * contentInsetY) };
}

// Cuts the icons' room out of the content area and reports how the text sits in the rest. For a
// content width of 100, an icon of 16 and a gap of 4, the text starts 20 px in and is 80 wide,
// right-aligned. With a trailing icon as well it is 66 wide and centred. Other placements leave
// the text the whole area.
juce::Rectangle<float> RoundedButton::getTextArea (juce::Justification& justification) const noexcept
{
    auto area = getContentArea();
    const bool leading = hasIcon && icon != nullptr;
    const bool trailing = hasTrailingIcon && trailingIcon != nullptr;
    justification = juce::Justification::centred;

    if (iconPlacement == 0)
    {
        if (leading)
        {
            const auto room = juce::jmin (area.getWidth(), iconSize + iconGap);
            area.setX (area.getX() + room);
            area.setWidth (area.getWidth() - room);
        }
        // The 14 covers the trailing icon's 8 px column and its 2 px margin in resized, plus 4 px
        // of air; change them together. The 10 used for placement 1 is 4 + 2 + 4 in the same way.
        if (trailing)
            area.setWidth (area.getWidth() - juce::jmin (area.getWidth(), 14.0f));
        if (leading && ! trailing)
            justification = juce::Justification::centredRight;
    }
    else if (iconPlacement == 1)
    {
        if (leading)
        {
            const auto room = juce::jmin (area.getHeight(), iconSize + iconGap);
            area.setY (area.getY() + room);
            area.setHeight (area.getHeight() - room);
        }
        if (trailing)
            area.setHeight (area.getHeight() - juce::jmin (area.getHeight(), 10.0f));
    }
    return area;
}

juce::Colour RoundedButton::getTextColour() const noexcept
{
    if (! isEnabled())
        return ThemePalette::textSecondary;

    const float hv = hoverRamp.value;
    const float t = toggleAmount();
    // A button that toggles on click follows its toggle ramp, and one that does not follows hover.
    const float v = getClickingTogglesState() ? t : hv;
    const bool on = getToggleState();
    const auto m = mainColour;
    const auto b = backgroundColour;
    const auto a = alternateColour;

    switch (style)
    {
        case 0:
            // Starts as the panel colour on a solid fill and turns to the main colour while
            // paintButton thins that fill out.
            return blend (ThemePalette::innerPanelBackground, m, hv);
        case 1:
            return blend (ThemePalette::textSecondary, ThemePalette::textPrimary, hv);
        case 2:
        case 3:
            // The real toggle state picks the pair of colours and a ramp moves within it. A fully
            // hovered off button shows a, and an on button starts from a at t = 0, so a click
            // under the pointer does not jump when the toggle is not inverted.
            if (useValueState)
                return on ? blend (a, m, t) : blend (b, a, hv);
            return blend (b, m, v);
        case 4:
        {
            // Lighter towards white while hovered.
            const auto k = blend (b, m, v);
            const auto lighten = [hv] (juce::uint8 channel)
            {
                // Shrinks the distance to 255: at full hover a channel of 100 becomes 255 - 155 /
                // 1.9, about 173, and at hv = 0 it stays 100. Alpha is passed through unchanged.
                return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (channel)) / (1.0f + 0.9f * hv));
            };
            return juce::Colour (lighten (k.getRed()), lighten (k.getGreen()), lighten (k.getBlue()), k.getAlpha());
        }
        case 5:
            return on ? blend (a, m, t) : blend (b, a, hv);
        case 6:
            // Runs against the fill in paintButton, which becomes the main colour as t rises, so
            // the text stays distinct from it.
            return blend (m, ThemePalette::innerPanelBackground, t);
        default:
            return ThemePalette::innerPanelBackground;
    }
}

// The hover and down flags passed in are ignored; the ramps carry that state, which lets changes
// fade.
void RoundedButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float hv = hoverRamp.value;
    const float t = toggleAmount();
    const float c = getCornerSize();
    const float v = getClickingTogglesState() ? t : hv;
    const float o = outlineThickness;
    const bool enabled = isEnabled();
    const auto m = mainColour;
    const auto b = backgroundColour;
    // A stroke is centred on its path, so insetting by half the thickness keeps it inside the
    // button: 2 px thick means a 1 px inset.
    const juce::Rectangle<float> outlineBounds (o * 0.5f, o * 0.5f, w - o, h - o);

    juce::Colour fill;
    switch (style)
    {
        case 0:
            // The alpha 0x33 is 51 of 255, the same 20 percent the other styles write as 0.2f.
            fill = blend (m, m.withAlpha (static_cast<juce::uint8> (0x33)), hv);
            break;
        case 1:
            g.setColour (enabled ? m : ThemePalette::outline);
            g.drawRoundedRectangle (outlineBounds, c, o);
            fill = blend (m.withAlpha (static_cast<juce::uint8> (0)), m, hv);
            break;
        case 2:
            fill = m.withAlpha (0.2f * v);
            break;
        case 3:
        case 5:
            // Toggling changes only the hue here; the fill is invisible until the pointer is over
            // the button.
            fill = blend (b, m, t).withAlpha (0.2f * hv);
            break;
        case 4:
            break;
        case 6:
            fill = blend (m.withAlpha (0.2f * hv), m, t);
            break;
        default:
            fill = ThemePalette::accent;
            break;
    }

    if (style != 4)
    {
        // Disabled buttons are filled with the outline colour, except style 1, whose border has
        // already switched to it above.
        g.setColour (enabled || style == 1 ? fill : ThemePalette::outline);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, c);
    }

    // This border appears with hover and only on buttons that can be toggled.
    if (style == 2 && (isToggleable() || getClickingTogglesState()) && enabled)
    {
        g.setColour (blend (b, m, t).withAlpha (hv));
        g.drawRoundedRectangle (outlineBounds, c, o);
    }

    const auto textColour = getTextColour();

    // Icons are children painted after this; recolour and cross-fade them now.
    for (auto* drawable : { trailingIcon.get(), icon.get(), toggledIcon.get(), hoverIcon.get() })
        if (drawable != nullptr)
            drawable->setColour (textColour);

    // The two alphas add up to 1: icon is fully shown at t = 1 and toggledIcon at t = 0.
    if (toggledIcon != nullptr)
    {
        setAlphaOf (icon.get(), t);
        setAlphaOf (toggledIcon.get(), 1.0f - t);
    }
    // Comes second, so when both extra icons are set, the alpha of icon follows hover instead of
    // the toggle.
    if (hoverIcon != nullptr)
    {
        setAlphaOf (icon.get(), 1.0f - hv);
        setAlphaOf (hoverIcon.get(), hv);
    }

    const auto text = getButtonText();
    if (text.isNotEmpty())
    {
        juce::Justification justification = juce::Justification::centred;
        const auto area = getTextArea (justification);
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (text, area, justification, true);
    }
}

void RoundedButton::resized()
{
    const auto content = getContentArea();
    const bool trailing = hasTrailingIcon && trailingIcon != nullptr;
    // An icon with nothing beside it gets the whole content area; otherwise it keeps to its own
    // column or row.
    const bool besideSomething = getButtonText().isNotEmpty() || trailing;

    const auto boxForIcon = [&]
    {
        if (iconPlacement == 0 && besideSomething)
            return content.withWidth (juce::jmin (content.getWidth(), iconSize));
        // Centred across the width at the top. If only 10 px of height are left for an icon of 16,
        // y moves up by 3 so the box stays centred on them.
        if (iconPlacement == 1 && besideSomething)
            return juce::Rectangle<float> (content.getX() + (content.getWidth() - iconSize) * 0.5f,
                                           content.getY() + (juce::jmin (content.getHeight(), iconSize) - iconSize) * 0.5f,
                                           iconSize, iconSize);
        return content;
    }();

    // All three share one box, so they cross-fade in place, each with its own inset.
    fitInto (icon.get(), boxForIcon, static_cast<float> (iconInset));
    fitInto (toggledIcon.get(), boxForIcon, static_cast<float> (toggledIconInset));
    fitInto (hoverIcon.get(), boxForIcon, static_cast<float> (hoverIconInset));

    if (trailing)
    {
        auto box = content;
        if (iconPlacement == 0)
        {
            // An 8-pixel column 2 pixels from the right edge of the content.
            const auto k = content.getWidth() - juce::jmin (content.getWidth(), 2.0f);
            // For a content width of 50, k is 48 and the column runs from 40 to 48. At a width of
            // 6 it shrinks to 4 px instead of leaving the content.
            box = { content.getX() + k - juce::jmin (k, 8.0f), content.getY(), juce::jmin (k, 8.0f), content.getHeight() };
        }
        else if (iconPlacement == 1)
        {
            const auto k = content.getHeight() - juce::jmin (content.getHeight(), 2.0f);
            // The same along the height, with a 4 px row: a content height of 30 puts it from 24
            // to 28.
            box = { content.getX(), content.getY() + k - juce::jmin (k, 4.0f), content.getWidth(), juce::jmin (k, 4.0f) };
        }
        fitInto (trailingIcon.get(), box, 0.0f);
    }
}

// Replaces what a slot holds and keeps its flag in step; a null source empties the slot. The
// source is copied, so the caller keeps its drawable. A new copy has not been fitted to a box yet,
// so callers follow up with resized.
void RoundedButton::install (std::unique_ptr<Drawable>& slot, bool& present, const juce::Drawable* source)
{
    // The old drawable leaves the child list before the slot lets go of it.
    if (slot != nullptr && slot->get() != nullptr)
        removeChildComponent (slot->get());

    if (source == nullptr)
    {
        slot.reset();
        present = false;
        return;
    }

    slot = Drawable::copyOf (source);
    slot->setColour (mainColour);
    present = true;
    // Clicks and hover over the icon have to reach the button beneath.
    slot->get()->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (slot->get());
}

void RoundedButton::setIcon (const juce::Drawable* newIcon, int inset)
{
    if (newIcon != nullptr)
        iconInset = inset;
    install (icon, hasIcon, newIcon);
    // Removing the icon needs no layout: no other icon's box depends on it, and the text area is
    // worked out on each paint.
    if (newIcon != nullptr)
        resized();
    repaint();
}

void RoundedButton::setIcons (const juce::Drawable* newIcon, int inset, const juce::Drawable* newToggledIcon,
                              int toggledInset)
{
    // The two icons come as a pair; if either is null, both are removed.
    if (newIcon == nullptr || newToggledIcon == nullptr)
    {
        install (icon, hasIcon, nullptr);
        install (toggledIcon, hasToggledIcon, nullptr);
        repaint();
        return;
    }

    iconInset = inset;
    toggledIconInset = toggledInset;
    install (icon, hasIcon, newIcon);
    install (toggledIcon, hasToggledIcon, newToggledIcon);
    resized();
    repaint();
}

void RoundedButton::setHoverIcon (const juce::Drawable* newHoverIcon, int inset)
{
    if (newHoverIcon != nullptr)
        hoverIconInset = inset;
    install (hoverIcon, hasHoverIcon, newHoverIcon);
    // Painting stops setting this alpha once the hover icon is gone, so an icon faded out by hover
    // would otherwise stay invisible.
    if (newHoverIcon == nullptr)
        setAlphaOf (icon.get(), 1.0f);
    resized();
    repaint();
}

void RoundedButton::setTrailingIcon (const juce::Drawable* newTrailingIcon)
{
    install (trailingIcon, hasTrailingIcon, newTrailingIcon);
    // Needed for null too, because a lone icon's box depends on whether a trailing icon is
    // present.
    resized();
    repaint();
}

// The arrow uses the same slot as setTrailingIcon: turning it on replaces a trailing icon, and
// turning it off empties the slot.
void RoundedButton::setShowDropdownArrow (bool show)
{
    if (show == showDropdownArrow)
        return;
    showDropdownArrow = show;

    if (! show)
    {
        install (trailingIcon, hasTrailingIcon, nullptr);
        repaint();
        return;
    }

    // An 8 x 8 chevron, black in the file, recoloured to the main colour.
    auto arrow = juce::Drawable::createFromImageData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    // install makes its own copy, so the parsed arrow can go at the end of this call; had parsing
    // given null, the slot would be emptied.
    install (trailingIcon, hasTrailingIcon, arrow.get());
    resized();
    repaint();
}
} // namespace orv
