/*
 * Draws a button whose icon and text form one centred block, with a pill that fades in while the
 * pointer is over it. getContentBlock() fixes the block; the base class places the icon by
 * getImageBounds() and paint() puts the text at the block's right end, so both rest on the same
 * measurements. The ideal sizes depend on whether there is an icon, so ask for them after
 * setIcon().
 */
#include "IconTextButton.h"

#include "shared/identifiers/ThemePalette.h"

#include <cmath>

IconTextButton::IconTextButton (const juce::String& text, const juce::Font& buttonFont)
    : juce::DrawableButton (text, juce::DrawableButton::ImageFitted), font (buttonFont),
      normalTextColour (ThemePalette::textSecondary)
{
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
    addChildComponent (background);
}

IconTextButton::~IconTextButton()
{
    // The animator is shared by the whole desktop and may still be fading the pill; false drops
    // the fade without jumping to its end.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&background, false);
}

void IconTextButton::setIcon (const juce::Drawable* icon, int padding)
{
    iconPadding = padding;
    // Set even for a null icon, which keeps the icon's space but shows no image. Both fields come
    // before setImages(), which may lay the image out.
    hasIcon = true;

    std::unique_ptr<juce::Drawable> highlighted, normal;
    if (icon != nullptr)
    {
        highlighted = icon->createCopy();
        // The colours are fixed in the copies, so a later change of text colour needs another
        // setIcon() to reach the icon.
        highlighted->replaceColour (juce::Colours::black, highlightTextColour);
        normal = icon->createCopy();
        normal->replaceColour (juce::Colours::black, normalTextColour);
    }
    // A toggled-on button shows the highlighted icon as well, like its text.
    setImages (normal.get(), highlighted.get(), highlighted.get(), nullptr, highlighted.get(), highlighted.get(),
               highlighted.get());
}

float IconTextButton::getTextWidth() const
{
    return font.getStringWidthFloat (getButtonText());
}

float IconTextButton::getIconSide() const
{
    return font.getHeight() + 1.0f;
}

juce::Rectangle<float> IconTextButton::getContentBlock() const
{
    const auto textWidth = getTextWidth();
    const auto iconSide = getIconSide();
    const float blockWidth = hasIcon ? textWidth + iconSide + 4.0f : textWidth;
    const float blockHeight = hasIcon ? iconSide : 16.0f;
    // With font height 15, text 60 wide and an icon, the block is 80 x 16 and sits at (10, 4) in a
    // 100 x 24 button.
    return {((float)getWidth() - blockWidth) / 2.0f, ((float)getHeight() - blockHeight) / 2.0f, blockWidth,
            blockHeight};
}

juce::Rectangle<float> IconTextButton::getImageBounds() const
{
    const auto block = getContentBlock();
    const auto pad = (float)iconPadding;
    // In that example a padding of 2 gives a 12 x 12 image at (12, 6); too large a padding gives
    // an empty image, not a negative size.
    return {block.getX() + pad, block.getY() + pad,
            juce::jmax (juce::jmin (block.getWidth(), getIconSide()) - 2.0f * pad, 0.0f),
            juce::jmax (block.getHeight() - 2.0f * pad, 0.0f)};
}

int IconTextButton::getIdealWidth() const
{
    const float content = getTextWidth() + (hasIcon ? getIconSide() + 4.0f : 0.0f);
    // A content width of 80 gives 96; with neither icon nor text the minimum of 22 gives 38.
    return juce::jmax ((int)std::round (content), 22) + 16;
}

int IconTextButton::getIdealHeight() const
{
    return hasIcon ? (int)std::round (getIconSide()) + 8 : 20;
}

void IconTextButton::fadeBackgroundTo (float alpha)
{
    // The target bounds are the current ones, so just the alpha moves; a new fade replaces a
    // running one.
    juce::Desktop::getInstance().getAnimator().animateComponent (&background, background.getBounds(), alpha, fadeMs,
                                                                 false, 0.5, 1.0);
}

void IconTextButton::mouseEnter (const juce::MouseEvent& e)
{
    fadeBackgroundTo (1.0f);
    juce::DrawableButton::mouseEnter (e);
}

void IconTextButton::mouseExit (const juce::MouseEvent& e)
{
    fadeBackgroundTo (0.0f);
    juce::DrawableButton::mouseExit (e);
}

void IconTextButton::mouseDown (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseDown (e);
}

void IconTextButton::mouseUp (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseUp (e);
}

void IconTextButton::paint (juce::Graphics& g)
{
    // The button's hover state follows the enter and exit events (down counts as over).
    const bool highlighted = isOver() || getToggleState();
    g.setColour (highlighted ? highlightTextColour : normalTextColour);
    g.setFont (font);

    if (hasIcon)
    {
        juce::DrawableButton::paint (g);
        const auto block = getContentBlock();
        const auto textWidth = juce::jmin (block.getWidth(), getTextWidth());
        // Set again because the base paint may have changed the colour and font.
        g.setColour (highlighted ? highlightTextColour : normalTextColour);
        g.setFont (font);
        g.drawText (getButtonText(),
                    juce::Rectangle<float> (block.getRight() - textWidth, block.getY(), textWidth, block.getHeight()),
                    juce::Justification::centredRight, true);
    }
    else
    {
        g.drawText (getButtonText(), getLocalBounds().toFloat(), juce::Justification::centred, true);
    }
}

void IconTextButton::resized()
{
    background.setBounds (getLocalBounds());
    // The base class refits the icon to getImageBounds() here; without this call it would keep its
    // old place.
    juce::DrawableButton::resized();
}
