/*
 * Draws a switch from position, a value from 0 to 1 that sets both colours and thumb, and moves
 * that value when the toggle state changes. The listener callback starts a slide, while the
 * protected buttonStateChanged queues a check that snaps the thumb if no slide was started. Both
 * compare with lastToggleState, and the one that handles a change stores the new state there, so
 * the other then finds nothing to do.
 */
#include "ToggleButtonSwitch.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MainWindow.h"

ToggleButtonSwitch::ToggleButtonSwitch (RumblixAudioProcessorEditor* ed, const juce::String& name)
    : juce::Button (name), showsCaption (true), editor (ed), lastToggleState (getToggleState())
{
    setButtonText (name);
    initialise();
}

ToggleButtonSwitch::ToggleButtonSwitch (RumblixAudioProcessorEditor* ed)
    : juce::Button ("Switch"), showsCaption (false), editor (ed), lastToggleState (getToggleState())
{
    initialise();
}

// Stops the queued check and the timer first, so neither calls into a switch that is being
// destroyed.
ToggleButtonSwitch::~ToggleButtonSwitch()
{
    cancelPendingUpdate();
    stopTimer();
    removeListener (this);
}

void ToggleButtonSwitch::initialise()
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addListener (this);
    animationTime = 0.16f;
    lastToggleState = getToggleState();
    // A new switch starts at its end position, without a slide.
    position = lastToggleState ? 1.0f : 0.0f;
}

juce::Colour ToggleButtonSwitch::withoutSaturation (juce::Colour colour) noexcept
{
    // For 0xff009688 the largest channel is 0x96, which gives 0xff969696.
    const auto grey = std::max ({ colour.getRed(), colour.getGreen(), colour.getBlue() });
    return juce::Colour (grey, grey, grey, colour.getAlpha());
}

juce::Font ToggleButtonSwitch::captionFont()
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
}

void ToggleButtonSwitch::buttonStateChanged (juce::Button* button)
{
    if (button != this)
        return;

    const auto state = getToggleState();
    // Hovering and pressing also arrive here; only a changed toggle state starts a slide.
    if (state == lastToggleState)
        return;

    // Each slide starts from the opposite end, so toggling in mid-slide first jumps the thumb to
    // that end.
    position = state ? 0.0f : 1.0f;
    animatingOn = state;
    lastToggleState = state;
    restartAnimation (animationIntervalMs);
}

void ToggleButtonSwitch::buttonStateChanged()
{
    // With notification the listener call follows at once and animates; without one
    // nothing follows, so look again when this message is done.
    if (getToggleState() != lastToggleState)
        triggerAsyncUpdate();
}

// Finds a difference only if the listener callback did not handle the change, so a slide started
// by it goes on undisturbed.
void ToggleButtonSwitch::handleAsyncUpdate()
{
    const auto state = getToggleState();
    if (state == lastToggleState)
        return;

    // A slide still running would otherwise move the thumb away from its new end.
    stopTimer();
    lastToggleState = state;
    animatingOn = state;
    position = state ? 1.0f : 0.0f;
    repaint();
}

void ToggleButtonSwitch::animationUpdate (double elapsedSeconds)
{
    const auto target = animatingOn ? 1.0f : 0.0f;
    if (position == target)
    {
        stopTimer();
        repaint();
        return;
    }

    const auto step = static_cast<float> (elapsedSeconds) * (animatingOn ? 1.0f : -1.0f);
    // Position is turned into seconds, advanced and turned back: a 20 ms tick moves it by 0.02 /
    // 0.16 = 0.125, so a slide takes about 8 ticks. The limit yields exactly 0 or 1, which makes
    // the comparison with target reliable.
    position = juce::jlimit (0.0f, 1.0f, (position * animationTime + step) / animationTime);
    if (position == target)
        stopTimer();
    repaint();
}

void ToggleButtonSwitch::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    // The length is passed along because a string_view need not end in a null character.
    if (! helpText.empty() && editor != nullptr)
        editor->getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
}

void ToggleButtonSwitch::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // Hiding the tip belongs to the main window's help strip, which fades it itself.
}

juce::Rectangle<float> ToggleButtonSwitch::captionArea() const
{
    if (! showsCaption)
        return {};
    const auto t = captionFont().getHeight();
    const auto h = static_cast<float> (getHeight());
    // Centres caption, gap and switch as one block on a whole pixel. At height 44 it is (44 - 38)
    // / 2 = 3, which puts the switch at 3 + 15 + 7 = 25.
    const auto y0 = static_cast<float> (static_cast<int> (h - (t + captionGap + switchHeight)) / 2);
    return { 0.0f, y0, static_cast<float> (getWidth()), t };
}

juce::Rectangle<float> ToggleButtonSwitch::switchArea() const
{
    const auto w = static_cast<float> (getWidth());
    // Without a caption the switch fills the component's width and switchWidth is not used.
    if (! showsCaption)
        return { 0.0f, static_cast<float> ((getHeight() - switchHeight) / 2), w, static_cast<float> (switchHeight) };

    const auto caption = captionArea();
    juce::Rectangle<float> area { 0.0f, caption.getBottom() + captionGap, w, static_cast<float> (switchHeight) };
    if (switchWidth > 0)
        area.setWidth (static_cast<float> (switchWidth));
    return area;
}

void ToggleButtonSwitch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (showsCaption)
    {
        g.setFont (captionFont());
        g.setColour (highlighted ? ThemePalette::textPrimary : ThemePalette::textSecondary);
        g.drawText (getButtonText(), captionArea(), juce::Justification::topLeft, true);
    }
    drawSwitch (g, switchArea());
}

void ToggleButtonSwitch::drawSwitch (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (trackColourOff.interpolatedWith (trackColour, position));
    g.fillRoundedRectangle (area, 8.0f);

    g.setColour (thumbColourOff.interpolatedWith (thumbColour, position));
    // The 16 taken off the width are the 12 px thumb and 2 px at either end. In a 38 px track the
    // thumb's left edge runs from 2 to 24.
    g.fillEllipse (area.getX() + 2.0f + (area.getWidth() - 16.0f) * position, area.getY() + 2.0f, 12.0f, 12.0f);
}
