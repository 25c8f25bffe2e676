/*
 * Draws an effect's name and arrow in one colour derived from colourProgress, and fades a pill in
 * and out on hover. The two animations are separate: startColourChange sets the progress that
 * animationUpdate then moves on timer ticks, while the pill's fade runs in the desktop's shared
 * animator. paintButton hands the current colour to the pill, so it follows the change as well.
 * Both animations are stopped in the destructor.
 */
#include "ModuleLabelButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
const char* const helpText = "Replaces this effect with a different one";

// Used for measuring as well as drawing, so the width and the painted text agree.
juce::Font nameFont()
{
    return orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
}
} // namespace

ModuleLabelButtonBackground::ModuleLabelButtonBackground()
{
    // The pill covers the whole button; if it took the mouse, showing it would take the hover and
    // the clicks away from the button.
    setInterceptsMouseClicks (false, false);
}

void ModuleLabelButtonBackground::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), static_cast<float> (getHeight()) * 0.5f);
}

//==============================================================================
ModuleLabelButton::ModuleLabelButton (RumblixAudioProcessorEditor& e, const juce::String& displayName,
                                      juce::Button* onOff)
    : juce::Button (displayName), editor (e), onOffButton (onOff)
{
    setButtonText (displayName);
    hoverBackground = std::make_unique<ModuleLabelButtonBackground>();
    addChildComponent (*hoverBackground);
    arrow = orv::Drawable::fromData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    if (arrow != nullptr)
        arrow->setColour (ThemePalette::accent);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ModuleLabelButton::~ModuleLabelButton()
{
    // The animator is shared and outlives the button, so the fade is cancelled while the pill
    // still exists. False means it does not jump to its end state.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (hoverBackground.get(), false);
    stopTimer();
}

int ModuleLabelButton::textWidth() const
{
    return static_cast<int> (std::ceil (nameFont().getStringWidthFloat (getButtonText())));
}

int ModuleLabelButton::getPreferredWidth() const
{
    // The 30 px are 8 at the left, 6 between name and arrow, 8 for the arrow and 8 at the right,
    // as paintButton lays them out.
    return textWidth() + 30;
}

juce::Colour ModuleLabelButton::getNameColour() const noexcept
{
    return ThemePalette::mutedC.interpolatedWith (ThemePalette::accent, colourProgress);
}

void ModuleLabelButton::startColourChange (float fromProgress, bool towardsOn, bool animate)
{
    colourProgress = fromProgress;
    forward = towardsOn;
    // Without animation the given progress is simply shown, so it should be the final one.
    if (animate)
        restartAnimation (animationIntervalMs);
    repaint();
}

void ModuleLabelButton::animationUpdate (double elapsedSeconds)
{
    // The step follows elapsed time, so a late tick catches up: 20 ms of 0.16 s is 0.125, eight
    // ticks for the full way, and 40 ms is 0.25.
    const auto step = static_cast<float> (elapsedSeconds / duration);
    if (forward)
    {
        // Covers a change that starts at its end already; the inner check stops the timer on the
        // tick that arrives there.
        if (colourProgress >= 1.0f)
            stopTimer();
        else
        {
            colourProgress = juce::jmin (1.0f, colourProgress + step);
            if (colourProgress >= 1.0f)
                stopTimer();
        }
    }
    else
    {
        if (colourProgress <= 0.0f)
            stopTimer();
        else
        {
            colourProgress = juce::jmax (0.0f, colourProgress - step);
            if (colourProgress <= 0.0f)
                stopTimer();
        }
    }
    repaint();
}

void ModuleLabelButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto c = getNameColour();
    // The pill is a child and is painted over the name, so it gets a fifth of full opacity (0x33
    // of 0xff) to leave the text readable.
    hoverBackground->colour = c.withAlpha (static_cast<juce::uint8> (0x33));
    hoverBackground->repaint();

    const int inner = juce::jmax (w - 16, 0);
    const int tw = juce::jmin (inner, textWidth());
    g.setFont (nameFont());
    g.setColour (c);
    g.drawText (getButtonText(), 8, 0, tw, h - juce::jmin (h, 1), juce::Justification::centredLeft, true);

    if (arrow != nullptr)
    {
        arrow->setColour (c);
        // The arrow takes what the name leaves, up to 8 px: a 70 px name in 100 px leaves 14, so
        // the arrow spans 84 to 92. At 80 px nothing is left, and the name is shortened.
        const int r = inner - tw;
        const int box = juce::jmin (r, 8);
        arrow->drawWithin (g,
                           juce::Rectangle<int> (8 + inner - box, juce::jmin (h, 2), box, h - juce::jmin (h, 2)).toFloat(),
                           juce::RectanglePlacement::centred, 1.0f);
    }
}

void ModuleLabelButton::resized()
{
    hoverBackground->setBounds (getLocalBounds());
}

void ModuleLabelButton::buttonClicked (juce::Button*)
{
    repaint();
}

void ModuleLabelButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    // A fully shown pill is left alone; otherwise the fade starts again from clear. The bounds
    // passed are the current ones, so only the opacity changes.
    if (! (hoverBackground->isVisible() && hoverBackground->getAlpha() >= 1.0f))
    {
        hoverBackground->setAlpha (0.0f);
        hoverBackground->setVisible (true);
        juce::Desktop::getInstance().getAnimator().animateComponent (hoverBackground.get(), hoverBackground->getBounds(),
                                                                     1.0f, hoverFadeMs, false, 1.0, 1.0);
    }
    editor.getMainWindow().showHelpTip (helpText);
}

void ModuleLabelButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (hoverBackground->isShowing())
    {
        // True makes the animator fade a snapshot, so the pill itself can be hidden at once and
        // the next mouseEnter finds it hidden and fades it in anew.
        juce::Desktop::getInstance().getAnimator().animateComponent (hoverBackground.get(), hoverBackground->getBounds(),
                                                                     0.0f, hoverFadeMs, true, 1.0, 1.0);
        hoverBackground->setVisible (false);
    }
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}
