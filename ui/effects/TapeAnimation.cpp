/*
 * Draws a swaying cassette deck with two turning wheels. Each timer tick reads the output level,
 * advances the spin, sway and tilt tracks and asks for a repaint; paintOverChildren() then turns
 * their phases into transforms on top of the fits computed in resized(). The random jitter that
 * scales the motion moves on with each paint, not with each tick. The fade slows the spin, shrinks
 * the motion and greys the colours, and the timer runs only while the component is in view.
 */
#include "TapeAnimation.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/InViewWatcher.h"

namespace
{
constexpr float deckWidth = 180.0f, deckHeight = 80.0f, wheelSize = 48.0f;
// Wheel centres measured from the deck's top left corner, each 50.04 px from its middle at x = 90.
constexpr float leftReelX = 39.96f, rightReelX = 140.04f, reelY = 40.0f;
// Sway in pixels and tilt in degrees at full jitter.
constexpr float wobbleExtent = 6.0f * 1.1f;

// Scales red, green and blue, dropping fractions (100 * 5/9 gives 55), and keeps alpha. The factor
// must not exceed 1, or a channel could leave the 8-bit range.
juce::Colour scaled (juce::Colour c, float factor)
{
    const auto channel = [factor] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) * factor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

juce::AffineTransform fitInto (const orv::Drawable* d, juce::Rectangle<float> area)
{
    if (d == nullptr || d->get() == nullptr)
        return {};
    // Keeps the drawing's proportions and covers the whole area, even if one side then reaches
    // past it.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    return placement.getTransformToFit (d->get()->getDrawableBounds(), area);
}
} // namespace

TapeAnimation::TapeAnimation (RumblixAudioProcessorEditor& e, juce::RangedAudioParameter* wobbleParameter)
    : random (juce::Time::currentTimeMillis()), editor (e), wobble (wobbleParameter)
{
    deck = orv::Drawable::fromData (BinaryData::fx_tape_animation_bg_svg, BinaryData::fx_tape_animation_bg_svgSize);
    leftWheel = orv::Drawable::fromData (BinaryData::fx_tape_animation_wheel_svg, BinaryData::fx_tape_animation_wheel_svgSize);
    if (leftWheel != nullptr)
    {
        rightWheel = orv::Drawable::copyOf (leftWheel->get());
        leftWheel->setColour (ThemePalette::panelBackground);
        rightWheel->setColour (ThemePalette::panelBackground);
    }

    // One phase unit is a full turn, so wrapping from 1 to 0 shows no jump.
    spin.interpolation = AnimationTrack::linear;
    spin.loopMode = AnimationTrack::wrap;
    spin.duration = 8.0f;

    // Starts and ends at 0 so that the 2 s loop closes smoothly.
    sway.keyframes["translation"] = { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } };
    sway.interpolation = AnimationTrack::linear;
    sway.loopMode = AnimationTrack::wrap;
    sway.duration = 2.0f;

    // Holds each extreme for a tenth of the loop, 0.2 s; the hold at +1 spans the wrap point.
    tilt.keyframes["rotation"] = { { 0.0f, 1.0f },   { 0.05f, 1.0f }, { 0.45f, -1.0f },
                                   { 0.55f, -1.0f }, { 0.95f, 1.0f }, { 1.0f, 1.0f } };
    tilt.interpolation = AnimationTrack::smoothed;
    tilt.loopMode = AnimationTrack::wrap;
    tilt.duration = 2.0f;

    updateColours();
    // Holds because paint() fills the entire component.
    setOpaque (true);
    inView = std::make_unique<InViewWatcher> (*this, [this] { updateRunning(); });
    updateRunning();
}

TapeAnimation::~TapeAnimation()
{
    stopTimer();
    // Drops the callback that could start the timer again through updateRunning().
    inView.reset();
}

void TapeAnimation::updateRunning()
{
    if (! InViewWatcher::isInView (*this))
        stopTimer();
    else if (! isTimerRunning())
        restartAnimation (intervalMs);
}

void TapeAnimation::animationUpdate (double elapsedSeconds)
{
    // A window closing reports no visibility change: the first tick off screen stops.
    if (! InViewWatcher::isInView (*this))
    {
        stopTimer();
        return;
    }
    // The level must be fresh before advance(), which sets the spin speed from it.
    output.update (editor.getProcessor().getSynthManager());
    advance (elapsedSeconds);
}

void TapeAnimation::advanceWithOutput (double elapsedSeconds, float outputLinear)
{
    output.updateFromLinear (outputLinear);
    advance (elapsedSeconds);
}

void TapeAnimation::advance (double elapsedSeconds)
{
    sway.advance (elapsedSeconds);
    tilt.advance (elapsedSeconds);
    // Silence gives factor 1 and 8 s per turn, level 1 gives factor 3 and about 2.7 s, and a full
    // fade gives 0. Sway and tilt keep running when faded; paintOverChildren() scales them to
    // nothing instead.
    spin.advance ((1.0 - fadeAmount) * elapsedSeconds * (2.0 * output.level + 1.0));
    repaint();
}

// In a 220 x 100 component the deck starts at (20, 10) and the left wheel centres on (59.96, 50).
void TapeAnimation::resized()
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    deckArea = { (w - deckWidth) / 2.0f, (h - deckHeight) / 2.0f, deckWidth, deckHeight };
    const auto origin = deckArea.getPosition();
    leftWheelArea = juce::Rectangle<float> (wheelSize, wheelSize).withCentre (origin + juce::Point<float> (leftReelX, reelY));
    rightWheelArea = juce::Rectangle<float> (wheelSize, wheelSize).withCentre (origin + juce::Point<float> (rightReelX, reelY));

    deckFit = fitInto (deck.get(), deckArea);
    leftFit = fitInto (leftWheel.get(), leftWheelArea);
    rightFit = fitInto (rightWheel.get(), rightWheelArea);
}

void TapeAnimation::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}

void TapeAnimation::paintOverChildren (juce::Graphics& g)
{
    const float w = wobble != nullptr ? wobble->getValue() : 0.0f;
    const float r = random.nextFloat();
    // Halves the old value and adds at most a quarter, so jitter stays below 0.5 and the motion
    // below 3.3 px and 3.3 degrees. At full wobble, two draws of 0.8 give 0.2, then 0.3.
    jitter = 0.5f * jitter + 0.25f * w * r;

    const float on = 1.0f - fadeAmount;
    const float swayPixels = on * sway.getValue ("translation") * wobbleExtent * jitter;
    const float tiltDegrees = tilt.getValue ("rotation") * on * wobbleExtent * jitter;

    const auto centre = deckArea.getCentre();
    // Tilts about the deck's centre first and shifts afterwards, so the sway stays vertical.
    const auto deckMotion = juce::AffineTransform::rotation (juce::degreesToRadians (tiltDegrees), centre.x, centre.y)
                                .translated (0.0f, swayPixels);

    if (deck != nullptr && deck->get() != nullptr)
        deck->get()->draw (g, 1.0f, deckFit.followedBy (deckMotion));

    const float spinRadians = spin.phase * juce::MathConstants<float>::twoPi;
    const auto drawWheel = [&] (const orv::Drawable* wheel, const juce::AffineTransform& fit, juce::Rectangle<float> area) {
        if (wheel == nullptr || wheel->get() == nullptr)
            return;
        const auto c = area.getCentre();
        // The wheel spins about its own centre before the deck's motion is applied; the other
        // order would pull it off its reel.
        wheel->get()->draw (g, 1.0f, fit.rotated (spinRadians, c.x, c.y).followedBy (deckMotion));
    };
    drawWheel (leftWheel.get(), leftFit, leftWheelArea);
    drawWheel (rightWheel.get(), rightFit, rightWheelArea);
}

void TapeAnimation::fadeChanged()
{
    updateColours();
    repaint();
}

void TapeAnimation::updateColours()
{
    const auto f = fadeAmount;
    if (deck != nullptr)
    {
        // The colour to replace remains the drawing's source colour at every fade step; only the
        // replacement moves towards grey.
        deck->setColour (ThemePalette::accent, ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, f));
        deck->setColour (juce::Colour (deckBodyArgb), deckBodyColour.interpolatedWith (scaled (ThemePalette::mutedB, 5.0f / 7.0f), f));
    }
    const auto wheel = ThemePalette::panelBackground.interpolatedWith (scaled (ThemePalette::mutedB, 5.0f / 9.0f), f);
    for (auto* d : { leftWheel.get(), rightWheel.get() })
        if (d != nullptr)
            d->setColour (wheel);
}

juce::Colour TapeAnimation::getDeckAccentColour() const
{
    return deck != nullptr ? deck->getColourFor (ThemePalette::accent) : juce::Colour();
}

juce::Colour TapeAnimation::getDeckBodyColour() const
{
    return deck != nullptr ? deck->getColourFor (juce::Colour (deckBodyArgb)) : juce::Colour();
}

juce::Colour TapeAnimation::getWheelColour() const
{
    return leftWheel != nullptr ? leftWheel->getColour() : juce::Colour();
}
