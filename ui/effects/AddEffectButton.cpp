/*
 * Draws a clickable effect card whose colours follow one value, hoverProgress, from 0 at rest to 1
 * when hovered. The mouse handlers set that value and its direction and start the timer;
 * animationUpdate then moves it by the elapsed time, repaints, and stops the timer at the end
 * point. paintButton only reads it.
 */
#include "AddEffectButton.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

AddEffectButton::AddEffectButton (RumblixAudioProcessorEditor& e, const juce::String& displayName,
                                  std::unique_ptr<juce::Drawable> iconToUse)
    : juce::Button (displayName),
      editor (e),
      icon (std::move (iconToUse)),
      font (orv::LookAndFeel::getFont (orv::LookAndFeel::body).withHeight (15.0f))
{
    juce::ignoreUnused (editor);
    setButtonText (displayName);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (icon != nullptr)
    {
        icon->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*icon);
        resized();
    }
}

AddEffectButton::~AddEffectButton()
{
    stopTimer();
}

void AddEffectButton::mouseEnter (const juce::MouseEvent& e)
{
    hoverProgress = 0.0f;
    rising = true;
    restartAnimation (hoverIntervalMs);
    juce::Button::mouseEnter (e);
}

void AddEffectButton::mouseExit (const juce::MouseEvent& e)
{
    hoverProgress = 1.0f;
    rising = false;
    restartAnimation (hoverIntervalMs);
    juce::Button::mouseExit (e);
}

void AddEffectButton::animationUpdate (double elapsedSeconds)
{
    const auto dt = static_cast<float> (elapsedSeconds);
    if (rising)
    {
        // Progress is turned into seconds, moved by dt and turned back: from 0, a 20 ms tick gives
        // 0.02 / 0.16 = 0.125, so eight such ticks fill the ramp. A late tick moves further, and
        // the limit holds it at 1.
        if (hoverProgress < 1.0f)
            hoverProgress = juce::jlimit (0.0f, 1.0f, (hoverProgress * animationDuration + dt) / animationDuration);
        if (hoverProgress >= 1.0f)
            stopTimer();
    }
    else
    {
        if (hoverProgress > 0.0f)
            hoverProgress = juce::jlimit (0.0f, 1.0f, (hoverProgress * animationDuration - dt) / animationDuration);
        if (hoverProgress <= 0.0f)
            stopTimer();
    }
    repaint();
}

void AddEffectButton::resized()
{
    if (icon == nullptr)
        return;
    const int w = getWidth();
    // The icon's top is 10 for heights of 56 and up. Below that it rises by half the missing
    // height: a height of 36 gives (20 - 40) / 2 + 10 = 0.
    const int y = (juce::jmin (juce::jmax (getHeight() - 16, 0), 40) - 40) / 2 + 10;
    icon->setTransformToFit (juce::Rectangle<int> ((w - 36) / 2, y, 36, 36).toFloat(),
                             juce::RectanglePlacement::centred);
}

void AddEffectButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const float p = hoverProgress;

    g.setColour (ThemePalette::innerPanelBackground.interpolatedWith (ThemePalette::accentDim, p));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 8.0f);

    juce::Rectangle<int> textArea (8, 8, juce::jmax (w - 16, 0), juce::jmax (h - 16, 0));
    if (icon != nullptr)
    {
        // At height 100 the 15 pixel font puts the name between 77 and 92, leaving 8 below. Under
        // a height of 16, th is negative and the area's height becomes 0.
        const int th = juce::jmin (h - 16, juce::roundToInt (font.getHeight()));
        textArea = { 8, 8 + (h - 16) - th, juce::jmax (w - 16, 0), juce::jmax (th, 0) };
    }

    g.setColour (ThemePalette::textSecondary.interpolatedWith (ThemePalette::accent, p));
    g.setFont (font);
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}
