/*
 * Builds a toggle button from a label and four stacked star icons, of which one is visible at a
 * time. The enter and exit handlers set the button state, a change of state runs onStateChange,
 * and showStateIcon() then picks the star and the label colour from the toggle and hover states.
 * paintButton() draws just the pill behind them, from the same two states.
 */
#include "FavouriteButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
std::unique_ptr<juce::Drawable> star (const char* data, int size, juce::Colour colour)
{
    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    // Data that can't be parsed gives null; an empty drawable takes its place, so that the icons
    // can be used without a check.
    if (drawable == nullptr)
        drawable = std::make_unique<juce::DrawableComposite>();
    drawable->replaceColour (juce::Colours::black, colour);
    // The star lies over the button and would otherwise take its clicks.
    drawable->setInterceptsMouseClicks (false, false);
    return drawable;
}

// Brightened by 0.8: each channel c becomes 255 - (255 - c) / 1.8, truncated.
const juce::Colour accentLight { 0xfffdde71 };
const juce::Colour greyLight { 0xffc2c4c9 };
} // namespace

FavouriteButton::FavouriteButton() : juce::Button ("Favourite Button")
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    label = std::make_unique<juce::Label> ("", "Favourites");
    label->setBounds (24, 0, 120, 24);
    label->setInterceptsMouseClicks (false, false);
    label->setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (16.0f));
    label->setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setBorderSize ({});
    addAndMakeVisible (*label);

    using namespace BinaryData;
    onIcon = star (preset_bar_favorite_icon_filled_svg, preset_bar_favorite_icon_filled_svgSize, ThemePalette::accent);
    onHoverIcon = star (preset_bar_favorite_icon_filled_svg, preset_bar_favorite_icon_filled_svgSize, accentLight);
    offIcon = star (preset_bar_favorite_icon_unfilled_svg, preset_bar_favorite_icon_unfilled_svgSize,
                    ThemePalette::textSecondary);
    offHoverIcon = star (preset_bar_favorite_icon_filled_svg, preset_bar_favorite_icon_filled_svgSize, greyLight);
    for (auto* icon : { onIcon.get(), onHoverIcon.get(), offIcon.get(), offHoverIcon.get() })
    {
        // All four share one spot and are added hidden; showStateIcon() reveals the right one.
        icon->setTopLeftPosition (8, 4);
        addChildComponent (*icon);
    }

    onStateChange = [this] { showStateIcon(); };
    // No state change has happened yet, so the first star has to be chosen here.
    showStateIcon();
}

FavouriteButton::~FavouriteButton() = default;

void FavouriteButton::showStateIcon()
{
    for (auto* icon : { onIcon.get(), onHoverIcon.get(), offIcon.get(), offHoverIcon.get() })
        icon->setVisible (false);

    const bool on = getToggleState();
    // A pressed button counts as hovered, since its state is not buttonNormal either.
    const bool hovered = getState() != juce::Button::buttonNormal;
    auto* shown = on ? (hovered ? onHoverIcon.get() : onIcon.get()) : (hovered ? offHoverIcon.get() : offIcon.get());
    shown->setVisible (true);
    label->setColour (juce::Label::textColourId, on ? (hovered ? accentLight : ThemePalette::accent)
                                                    : (hovered ? greyLight : ThemePalette::textSecondary));
}

const juce::Drawable* FavouriteButton::getVisibleIcon() const
{
    // Reads each icon's own flag, so the answer holds even before the button is on screen.
    for (auto* icon : { onIcon.get(), onHoverIcon.get(), offIcon.get(), offHoverIcon.get() })
        if (icon->isVisible())
            return icon;
    return nullptr;
}

void FavouriteButton::mouseEnter (const juce::MouseEvent&)
{
    // The base handler is not called; a change of state here reaches showStateIcon() through
    // onStateChange.
    setState (juce::Button::buttonOver);
}

void FavouriteButton::mouseExit (const juce::MouseEvent&)
{
    setState (juce::Button::buttonNormal);
}

void FavouriteButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const juce::Rectangle<float> pill (0.0f, 0.0f, 100.0f, 24.0f);
    if (getToggleState())
        g.setColour (ThemePalette::accent.withAlpha (0.25f));
    else if (highlighted)
        g.setColour (ThemePalette::textSecondary.withAlpha (0.25f));
    else
        return;
    g.fillRoundedRectangle (pill, 12.0f);
}
