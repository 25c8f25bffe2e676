/*
 * Fades a disc in and out by animating the alpha of a child component that fills the button, and
 * shows or hides the help tip on the same enter and exit events. The disc starts out hidden
 * through resized().
 */
#include "IconButtonWithHover.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

void IconButtonBackground::paint (juce::Graphics& g)
{
    // The cast picks the overload taking 0 to 255, about half opacity here; the fading component
    // alpha multiplies it.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillEllipse (0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

IconButtonWithHover::IconButtonWithHover (WidgetHost& editorToUse, const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageOnButtonBackground), editor (editorToUse)
{
    background = std::make_unique<IconButtonBackground> (ThemePalette::mutedB);
    // The disc covers the whole button, so without this it would take the button's clicks and
    // hovers.
    background->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*background);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButtonWithHover::~IconButtonWithHover()
{
    // A running fade holds the disc only weakly; stop it before the disc goes.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (background.get(), false);
}

void IconButtonWithHover::showHelpTip()
{
    // The length is passed along because a string_view need not end in a null character.
    editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
}

void IconButtonWithHover::hideHelpTip()
{
    editor.hideHelpTip();
}

void IconButtonWithHover::mouseEnter (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseEnter (e);
    // The target bounds are the present ones, so only the alpha changes. A fade already running is
    // replaced and goes on from its current alpha.
    juce::Desktop::getInstance().getAnimator().animateComponent (background.get(), background->getBounds(), 1.0f,
                                                                 fadeMs, false, 0.5, 1.0);
    if (! helpText.empty())
        showHelpTip();
}

void IconButtonWithHover::mouseExit (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseExit (e);
    juce::Desktop::getInstance().getAnimator().animateComponent (background.get(), background->getBounds(), 0.0f,
                                                                 fadeMs, false, 0.5, 1.0);
    // A button without help text leaves the tip alone.
    if (! helpText.empty())
        hideHelpTip();
}

void IconButtonWithHover::resized()
{
    juce::DrawableButton::resized();
    background->setBounds (getLocalBounds());
    background->setAlpha (0.0f);
}

void IconButtonWithHover::fadeChanged()
{
    repaint();
}
