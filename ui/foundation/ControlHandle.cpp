/*
 * Draws a round handle whose halo grows with the hover ramp and whose centre dot shrinks with the
 * press ramp. Mouse events restart one ramp and the shared timer, ticks advance both and repaint,
 * and paint reads the values. The layout worked out in resized serves both paint and
 * getHandlePath.
 */
#include "ControlHandle.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

ControlHandle::ControlHandle (WidgetHost& owner)
    : centreColour (ThemePalette::controlBackground),
      ringColour (ThemePalette::textPrimary),
      shadowCache (juce::Colours::black.withAlpha ((juce::uint8) 0x80), {}, 0),
      editor (owner)
{
}

ControlHandle::~ControlHandle() = default;

void ControlHandle::resized()
{
    // Both forms of the area are centred on the component, so the body stays in the same place
    // with or without a shadow. A shadow larger than the component gives a negative origin: width
    // 24 with shadow width 32 starts at -4.
    area = getLocalBounds().toFloat();
    if (drawShadow)
        area = { ((float) getWidth() - (float) shadowSize.x) * 0.5f, ((float) getHeight() - (float) shadowSize.y) * 0.5f,
                 (float) shadowSize.x, (float) shadowSize.y };

    const auto body = (float) bodySize;
    circle = { area.getX() + (area.getWidth() - body) * 0.5f, area.getY() + (area.getHeight() - body) * 0.5f, body, body };
}

void ControlHandle::paint (juce::Graphics& g)
{
    const float hover = hoverRamp.value, press = pressRamp.value;

    if (drawShadow && shadowImage.isValid())
    {
        // The picture covers a square 1.75 bodies wide, centred under the body and a
        // little lower.
        const float side = 1.75f * circle.getWidth();
        // For a body of 16 pixels the square is 28 wide and sits 3 pixels lower.
        const auto square = juce::Rectangle<float> (side, side).withCentre (circle.getCentre()).translated (0.0f, 0.1875f * circle.getWidth());
        const float iw = (float) shadowImage.getWidth(), ih = (float) shadowImage.getHeight();
        if (iw < 1.0f || ih < 1.0f)
        {
            g.drawImageAt (shadowImage, 0, 0);
        }
        else
        {
            // The larger scale makes the picture cover the square without distortion: 40 x 20 for
            // a side of 28 is scaled by 1.4 to 56 x 28 and overhangs at the sides.
            const float scale = juce::jmax (side / iw, side / ih);
            const auto placed = juce::Rectangle<float> (iw * scale, ih * scale).withCentre (square.getCentre());
            g.drawImageTransformed (shadowImage, juce::AffineTransform::scale (scale).translated (placed.getX(), placed.getY()));
        }
    }

    const auto centre = area.getCentre();
    const auto disc = [&centre] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

    g.setColour (ringColour.withAlpha ((juce::uint8) 0x33));
    // At rest the halo has the body's own diameter; fully hovered it reaches 4 pixels beyond it on
    // each side.
    g.fillEllipse (disc ((float) bodySize + 8.0f * hover));

    g.setColour (ringColour);
    g.fillEllipse (circle);

    // The dot goes from 8 pixels to nothing as press reaches 1.
    const float dot = 8.0f * (1.0f - press);
    if (dot > 0.0f)
    {
        g.setColour (centreColour);
        g.fillEllipse (disc (dot));
    }
}

juce::Path ControlHandle::getHandlePath() const
{
    juce::Path path;
    path.addEllipse (circle);
    return path;
}

void ControlHandle::animationUpdate (double elapsedSeconds)
{
    hoverRamp.advance ((float) elapsedSeconds);
    pressRamp.advance ((float) elapsedSeconds);
    // One timer runs both ramps, so it may stop only when neither is moving.
    if (hoverRamp.isAtEnd() && pressRamp.isAtEnd())
        stopTimer();
    repaint();
}

void ControlHandle::fadeChanged()
{
    // A fade of 0 gives the primary text colour and 1 the muted one.
    ringColour = ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, fadeAmount);
    repaint();
}

void ControlHandle::startHover (bool hovered)
{
    hoverRamp.restart (hovered);
    restartAnimation (20);
}

void ControlHandle::startPress (bool pressed)
{
    // A release in mid-press does not turn back from the current value: at 0.25 the press jumps to
    // 1, so the dot grows again from nothing.
    pressRamp.restart (pressed);
    restartAnimation (20);
}

void ControlHandle::mouseEnter (const juce::MouseEvent&)
{
    startHover (true);
    if (! helpText.empty())
        editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
}

void ControlHandle::mouseExit (const juce::MouseEvent&)
{
    startHover (false);
    if (! helpText.empty())
        editor.hideHelpTip();
}

void ControlHandle::mouseDown (const juce::MouseEvent&)
{
    startPress (true);
}

void ControlHandle::mouseUp (const juce::MouseEvent&)
{
    startPress (false);
}
