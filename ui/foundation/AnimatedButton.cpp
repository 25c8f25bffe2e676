/*
 * Pointer and toggle events start one of two ramps, and a shared timer then advances both. A
 * toggle change comes back to the button through its own listener registration, while pointer
 * entry and exit are handled directly. Each tick moves the values by the measured time and
 * repaints.
 */
#include "AnimatedButton.h"

#include "ui/foundation/WidgetHost.h"

namespace orv
{
AnimatedButton::AnimatedButton (WidgetHost& editorToUse, const juce::String& name)
    : juce::Button (name), lastToggleState (getToggleState()), editor (editorToUse)
{
    hoverRamp.value = 0.0f;
    hoverRamp.forward = false;
    toggleRamp.value = lastToggleState ? 1.0f : 0.0f;
    toggleRamp.forward = lastToggleState;
    addListener (this);
}

AnimatedButton::~AnimatedButton()
{
    removeListener (this);
}

void AnimatedButton::startRamp (AnimationRamp& ramp, bool towardsOne)
{
    if (animated)
    {
        ramp.restart (towardsOne);
        // The timer serves both ramps, so re-arming it also drops the fraction of a tick the other
        // ramp had gathered.
        restartAnimation (animationIntervalMs);
    }
    else
    {
        ramp.value = towardsOne ? 1.0f : 0.0f;
        ramp.forward = towardsOne;
    }
}

void AnimatedButton::showHelpTip()
{
    // The length is passed because a string_view need not end in a null.
    editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
}

void AnimatedButton::hideHelpTip()
{
    editor.hideHelpTip();
}

void AnimatedButton::mouseEnter (const juce::MouseEvent& e)
{
    startRamp (hoverRamp, true);
    if (! helpText.empty())
        showHelpTip();
    juce::Button::mouseEnter (e);
}

void AnimatedButton::mouseExit (const juce::MouseEvent& e)
{
    startRamp (hoverRamp, false);
    if (! helpText.empty())
        hideHelpTip();
    juce::Button::mouseExit (e);
}

void AnimatedButton::buttonStateChanged (juce::Button* button)
{
    if (button != this)
        return;

    const bool on = getToggleState();
    // Hovering and pressing send this notification too; only a real toggle change may restart the
    // ramp.
    if (on == lastToggleState)
        return;

    lastToggleState = on;
    startRamp (toggleRamp, on);
    repaint();
}

void AnimatedButton::animationUpdate (double elapsedSeconds)
{
    hoverRamp.advance (static_cast<float> (elapsedSeconds));
    toggleRamp.advance (static_cast<float> (elapsedSeconds));

    if (hoverRamp.isAtEnd() && toggleRamp.isAtEnd())
        stopTimer();
    repaint();
}
} // namespace orv
