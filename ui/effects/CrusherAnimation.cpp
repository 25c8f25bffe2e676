/*
 * Draws a sine wave whose steps show the decimation as width and the bit mode as height, with a
 * pulsing fill. Each tick refreshes the output level, advances the pulse and asks for a repaint.
 * paint reads both parameters afresh and has makeCurve build the path, so a knob change shows at
 * the next tick without a listener.
 */
#include "CrusherAnimation.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"

#include <algorithm>
#include <cmath>

CrusherAnimation::CrusherAnimation (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* decimation,
                                    juce::RangedAudioParameter* bitMode)
    : decimationParam (decimation), bitModeParam (bitMode)
{
    // The id is copied into the reader, while the editor is only referenced and must outlive it.
    readValue = [&editor, id = output.valueId] { return EffectPanelLayout::readLiveValue (editor, id); };
    pulse.interpolation = AnimationTrack::linear;
    pulse.loopMode = AnimationTrack::pingPong;
    pulse.duration = 0.5f;
    pulse.phase = 0.0f;
    pulse.forward = true;
    setInterceptsMouseClicks (false, false);
}

CrusherAnimation::~CrusherAnimation()
{
    stopTimer();
}

void CrusherAnimation::updateTimer()
{
    if (InViewWatcher::isInView (*this))
    {
        if (! isTimerRunning())
            restartAnimation (intervalMs);
    }
    else
        stopTimer();
}

void CrusherAnimation::animationUpdate (double elapsedSeconds)
{
    output.updateFromLinear (readValue ? readValue() : 0.0f);
    pulse.advance (elapsedSeconds);
    repaint();
}

juce::Path CrusherAnimation::makeCurve (float w, float hh, float d, float b)
{
    const auto y = [w, hh] (float x) {
        // Sine 1 maps to y 1 and sine -1 to y hh + 1.
        return (1.0f - (std::sin (juce::MathConstants<float>::twoPi * x / w) + 1.0f) * 0.5f) * hh + 1.0f;
    };
    juce::Path path;
    if (w <= 0.0f)
        return path;

    // A decimation of 0 gives a point for each pixel. At 1 the hold is 60 px, so a width of 300
    // gives n = 5 and inner points at x 60, 120, 180 and 240.
    const float hold = 59.0f * d + 1.0f;
    const float n = w / hold;
    path.startNewSubPath (-4.0f, y (0.0f));
    for (int i = 1; static_cast<float> (i) < n; ++i)
    {
        const float x = static_cast<float> (i) / n * w;
        const float x2 = static_cast<float> (i + 1) / n * w;
        if (b > 0.0f)
        {
            // At bit mode 1 the levels lie 50 px apart, counted from y 2: a y of 40 rounds to the
            // first level, 52. Results past the drawing height are held to it.
            const float q = 49.0f * b + 1.0f;
            float yq = std::round ((y (x) - 2.0f) / q) * q + 2.0f; // halves away from zero
            if (yq >= hh)
                yq = hh;
            path.lineTo (x, yq);
            // This second point draws the flat part of the step; the next pass starts at the same
            // x and draws the vertical edge.
            if (d > 0.0f)
                path.lineTo (x2, yq);
        }
        else if (d > 0.0f)
        {
            const float yv = std::min (y (x), hh);
            path.lineTo (x, yv);
            path.lineTo (x2, yv);
        }
        else
            path.lineTo (x, std::min (y (x), hh));
    }
    // Both ends sit at mid-height, 4 px outside the width. The stroke's ends stay out of view, and
    // the fill, which closes the open path, lies between the curve and the middle line.
    path.lineTo (w + 4.0f, y (w));
    return path;
}

void CrusherAnimation::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float d = decimationParam != nullptr ? decimationParam->getValue() : 0.0f;
    const float b = bitModeParam != nullptr ? bitModeParam->getValue() : 0.0f;
    const auto path = makeCurve (w, h - 2.0f, d, b);
    if (path.isEmpty())
        return;

    const float f = fadeAmount;
    const auto c = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, f);
    g.setColour (c);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    juce::ColourGradient gradient (c.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, 1.0f,
                                   c.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, h - 2.0f, false);
    gradient.addColour (0.5, c.withAlpha (0.0f));
    const float level = output.level;
    if (level > 0.0f && f < 1.0f)
    {
        const float a = (1.0f - f) * pulse.phase;
        // The bands sit evenly about the middle: an a of 0.5 puts them at 0.25 and 0.75 of the
        // gradient.
        const float p1 = 0.5f - a / 2.0f, p2 = 0.5f + a / 2.0f;
        // Brightness rises from 0 as the bands part and is full from a = 0.4 on; at 0.2 it is
        // half.
        const float k = a < 0.4f ? 2.5f * a : 1.0f;
        const float t = level * k;
        const auto glow = c.withAlpha (static_cast<juce::uint8> (0xcc));
        const auto at1 = gradient.getColourAtPosition (p1).interpolatedWith (glow, t);
        const auto at2 = gradient.getColourAtPosition (p2).interpolatedWith (glow, t);
        gradient.addColour (p1, at1);
        gradient.addColour (p2, at2);
    }
    g.setGradientFill (gradient);
    g.fillPath (path);
}
