/*
 * Turns the drive and type parameters into a cached path and paints it with moving highlights.
 * Parameter callbacks and resizing go through rebuildCurve, which samples transfer once per pixel;
 * the timer only refreshes the level and the sweep phase, so a tick costs a repaint but no new
 * curve. paint reads that cached state and takes a short route when there is no level or when the
 * panel is fading. The timer runs only while the display is in view.
 */
#include "WaveshaperDisplay.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rounds down for negative input too, so positions wrap into the range from 0: -0.25 gives 0.75.
float frac (float x) noexcept { return x - std::floor (x); }

// Reflects s once at the limit it passed: 1.5 becomes 0.5. An input beyond 3 lands outside the
// opposite limit (4 gives -2), so a second call may be needed.
float foldOnce (float s) noexcept
{
    if (s > 1.0f)
        return 2.0f - s;
    if (s < -1.0f)
        return -2.0f - s;
    return s;
}
} // namespace

WaveshaperDisplay::WaveshaperDisplay (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* driveParam,
                                      juce::RangedAudioParameter* typeParam)
{
    readValue = [&editor, id = output.valueId] { return EffectPanelLayout::readLiveValue (editor, id); };
    curve.setUsingNonZeroWinding (true);

    if (driveParam != nullptr)
        driveAttachment = std::make_unique<juce::ParameterAttachment> (*driveParam, [this] (float value) {
            drive = value;
            rebuildCurve();
            repaint();
        });
    if (typeParam != nullptr)
        typeAttachment = std::make_unique<juce::ParameterAttachment> (*typeParam, [this] (float value) {
            shapeType = static_cast<int> (value);
            rebuildCurve();
            repaint();
        });
    // Loads the current values at once; without this the curve would stay at drive 0 and type 0
    // until a parameter moved. There is no size yet, so the path itself is built by resized().
    for (auto* a : { driveAttachment.get(), typeAttachment.get() })
        if (a != nullptr)
            a->sendInitialUpdate();

    sweep.interpolation = AnimationTrack::linear;
    sweep.loopMode = AnimationTrack::wrap;
    sweep.duration = 1.5f;
    sweep.phase = 0.0f;
    sweep.forward = true;
    setInterceptsMouseClicks (false, false);
}

WaveshaperDisplay::~WaveshaperDisplay()
{
    stopTimer();
}

void WaveshaperDisplay::updateTimer()
{
    if (InViewWatcher::isInView (*this))
    {
        // Repeated notices while in view leave a running timer alone.
        if (! isTimerRunning())
            restartAnimation (intervalMs);
    }
    else
        stopTimer();
}

float WaveshaperDisplay::transfer (int type, float driveAmount, float t) noexcept
{
    switch (type)
    {
        case 0:
        {
            const float v = driveAmount * t * -0.25f + 0.5f;
            // u runs from -0.5 to 0.5 and the parabola below stands in for a sine with a period of
            // 4 in driveAmount * t: a product of 1 gives v = 0.25, u = 0.25 and output 1; a
            // product of 2 gives 0.
            const float u = std::floor (v) - v + 0.5f;
            return (8.0f - 16.0f * std::abs (u)) * u;
        }
        case 1:
        {
            // A triangle with the same period of 4; the 0.75 offset makes t = 0 give 0. A product
            // of 1 gives v = 1, whose fraction 0 yields the peak 1.
            const float v = driveAmount * t * 0.25f + 0.75f;
            return std::abs ((v - std::floor (v)) * -4.0f + 2.0f) - 1.0f;
        }
        case 2:
        {
            float s = driveAmount * 0.5f * std::sin (juce::MathConstants<float>::pi * t);
            // Two folds bring back any s within -5..5, which covers drives up to 10; the clamp
            // below flattens what is beyond. Drive 3 at t = 0.5 gives s = 1.5, folded to 0.5,
            // output 0.48.
            s = foldOnce (foldOnce (s));
            return 1.6f * (s < -1.0f ? -0.6f : 0.6f * std::min (s, 1.0f));
        }
        default:
            return 0.0f;
    }
}

void WaveshaperDisplay::rebuildCurve()
{
    curve.clear();
    curveOutline.clear();
    const int w = getWidth();
    const auto h = static_cast<float> (getHeight());
    if (w <= 0)
        return;
    const auto yAt = [this, w, h] (int x) {
        // Dividing by w - 1 puts t = 1 on the last pixel column; a width of 1 would divide by zero
        // and uses t = 0.
        const float t = w > 1 ? 2.0f * static_cast<float> (x) / static_cast<float> (w - 1) - 1.0f : 0.0f;
        return (1.0f - 0.9f * transfer (shapeType, drive, t)) * h / 2.0f;
    };
    const auto fw = static_cast<float> (w);
    // The path starts and ends on the middle line, so filling it covers the area between curve and
    // line. The 4 px overhang keeps the upright ends of the stroke outside the visible area.
    curve.startNewSubPath (-4.0f, h / 2.0f);
    curve.lineTo (-4.0f, yAt (0));
    for (int x = 0; x < w; ++x)
        curve.lineTo (static_cast<float> (x), yAt (x));
    curve.lineTo (fw + 4.0f, yAt (w));
    curve.lineTo (fw + 4.0f, h / 2.0f);

    curveOutline.clear();
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (curveOutline, curve);
}

void WaveshaperDisplay::resized()
{
    rebuildCurve();
}

void WaveshaperDisplay::animationUpdate (double elapsedSeconds)
{
    // An empty readValue counts as silence.
    output.updateFromLinear (readValue ? readValue() : 0.0f);
    sweep.advance (elapsedSeconds);
    repaint();
}

void WaveshaperDisplay::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float f = fadeAmount;
    const auto c = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, f);

    const auto fillArea = [&] {
        juce::ColourGradient area (c.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, 1.0f,
                                   c.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, h - 2.0f, false);
        area.addColour (0.5, c.withAlpha (0.0f));
        g.setGradientFill (area);
        g.fillPath (curve);
    };

    const float level = output.level;
    // Even a slight fade drops the moving spots and the glow.
    if (level <= 0.0f || f > 0.0f)
    {
        g.setColour (c);
        g.fillPath (curveOutline);
        fillArea();
        return;
    }

    // The spots stay half a phase apart. The gradient below is 2w long and starts at -w/2, so
    // position p lies at x = (2p - 0.5) * w: at phase 0 the spots are at 0 and w, and one leaves
    // on the right as the other enters on the left. The wrap from 1 to 0 happens out of sight.
    const float p1 = frac (0.25f + sweep.phase), p2 = frac (0.75f + sweep.phase);
    const auto bright = c.interpolatedWith (juce::Colours::white, level);
    juce::ColourGradient spots (c, -w / 2.0f, 0.0f, c, 1.5f * w, 0.0f, false);
    // Stops 0.1 to either side return to the plain colour, which limits a spot to 0.2w each way.
    for (float p : { frac (p1 - 0.1f), frac (p1 + 0.1f), frac (p2 - 0.1f), frac (p2 + 0.1f) })
        spots.addColour (p, c);
    spots.addColour (p1, bright);
    spots.addColour (p2, bright);
    g.setGradientFill (spots);
    g.fillPath (curveOutline);

    fillArea();

    // The glow: the curve's area in spots of colour, faded out towards the middle line;
    // drawn off screen at the screen's pixel size, so it lands without resampling.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const int iw = std::max (juce::roundToInt (w * scale), 1), ih = std::max (juce::roundToInt (h * scale), 1);
    // The image is kept between frames and must be wiped, or the previous spots would show
    // through.
    if (glowImage.getWidth() != iw || glowImage.getHeight() != ih)
        glowImage = juce::Image (juce::Image::ARGB, iw, ih, true);
    else
        glowImage.clear (glowImage.getBounds());
    {
        juce::ColourGradient glow (c.withAlpha (0.0f), -w / 2.0f, 0.0f, c.withAlpha (0.0f), 1.5f * w, 0.0f, false);
        for (float p : { frac (p1 - 0.1f), frac (p1 + 0.1f), frac (p2 - 0.1f), frac (p2 + 0.1f) })
            glow.addColour (p, c.withAlpha (0.0f));
        glow.addColour (p1, c);
        glow.addColour (p2, c);
        juce::Graphics ig (glowImage);
        // Scales by the rounded image size and not by scale itself, so the drawing fills the image
        // exactly.
        ig.addTransform (juce::AffineTransform::scale (static_cast<float> (iw) / std::max (w, 1.0f),
                                                       static_cast<float> (ih) / std::max (h, 1.0f)));
        ig.setGradientFill (glow);
        ig.fillPath (curve);
    }
    {
        // Premultiplied pixels: scaling all four channels by the row's mask fades them.
        juce::Image::BitmapData data (glowImage, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < ih; ++y)
        {
            const float mask = std::abs (static_cast<float> (y) / static_cast<float> (ih) - 0.5f) * 2.0f;
            // 256 and not 255, so that the shift by 8 leaves the top row unchanged. With ih = 100,
            // row 25 has m = 128 and halves each byte; row 50 has m = 0.
            const auto m = static_cast<juce::uint32> (juce::roundToInt (mask * 256.0f));
            auto* row = data.getLinePointer (y);
            for (int i = 0; i < iw * data.pixelStride; ++i)
                row[i] = static_cast<juce::uint8> ((row[i] * m) >> 8);
        }
    }
    g.setOpacity (level);
    g.drawImage (glowImage, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
}
