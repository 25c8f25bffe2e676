/*
 * Animates an icon and two halos from one live level. The timer callback reads the level, scales
 * it down by the fade and, if it moved far enough, runs layoutDrawings, which places the drawings
 * and then recolours them. The drawings are child components that paint themselves, so paint only
 * fills the background. Each of them may be missing if its data did not load, hence the null
 * checks throughout.
 */
#include "DistortionAnimation.h"

#include "BinaryData.h"
#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace
{
void place (orv::Drawable* d, juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    if (d == nullptr || d->get() == nullptr)
        return;
    // No transform can fit a drawing into an empty area, so it gets empty bounds and the identity
    // transform, which leaves nothing to see.
    if (area.isEmpty())
    {
        d->get()->setTransform ({});
        d->get()->setBounds ({});
        return;
    }
    d->get()->setTransformToFit (area, placement);
}
} // namespace

DistortionAnimation::DistortionAnimation (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* crunch,
                                          juce::String id)
    : valueId (std::move (id)), crunchParam (crunch)
{
    readValue = [&editor, path = valueId] { return EffectPanelLayout::readLiveValue (editor, path); };

    icon = orv::Drawable::fromData (BinaryData::effect_distortion_icon_filled_svg,
                                    BinaryData::effect_distortion_icon_filled_svgSize);
    halo = orv::Drawable::fromData (BinaryData::effect_distortion_icon_filled_stretched_svg,
                                    BinaryData::effect_distortion_icon_filled_stretched_svgSize);
    // A component has one parent and one transform, so the second halo needs its own copy.
    outerHalo = halo != nullptr ? orv::Drawable::copyOf (halo->get()) : nullptr;

    for (auto* d : { icon.get(), halo.get(), outerHalo.get() })
        if (d != nullptr)
            d->setColour (ThemePalette::accent);
    // Later children are drawn on top, so this order puts the icon in front of both halos. All are
    // added hidden; the icon is shown below, and the halos wait for layoutDrawings to find a level
    // above 0.
    for (auto* d : { outerHalo.get(), halo.get(), icon.get() })
        if (d != nullptr && d->get() != nullptr)
        {
            d->get()->setInterceptsMouseClicks (false, false);
            addChildComponent (d->get());
        }
    for (auto* d : { halo.get(), outerHalo.get() })
        if (d != nullptr && d->get() != nullptr)
            d->get()->setAlpha (0.2f);
    if (icon != nullptr && icon->get() != nullptr)
        icon->get()->setVisible (true);

    setInterceptsMouseClicks (false, false);
    updateColours();
}

DistortionAnimation::~DistortionAnimation()
{
    stopTimer();
}

void DistortionAnimation::updateTimer()
{
    if (InViewWatcher::isInView (*this))
    {
        if (! isTimerRunning())
            startTimer (intervalMs);
    }
    else
        stopTimer();
}

void DistortionAnimation::timerCallback()
{
    const float v = readValue ? readValue() : 0.0f;
    // NaN would slip through the limits because its comparisons are false, so readings that are
    // not finite become 0 first. A reading of 0.8 at a fade of 0.5 gives 0.4.
    float x = (1.0f - fadeAmount) * juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.0f);
    if (x <= 0.0001f)
        x = 0.0f;
    // The comparison is with the level last laid out, not the last one read, so a slow drift adds
    // up until it passes the step and is shown.
    if (std::abs (x - level) > 0.001f)
    {
        level = x;
        layoutDrawings();
        repaint();
    }
}

void DistortionAnimation::paint (juce::Graphics& g)
{
    // The drawings are children, placed when the level or the size changes.
    g.fillAll (ThemePalette::panelBackground);
}

void DistortionAnimation::resized()
{
    layoutDrawings();
}

void DistortionAnimation::layoutDrawings()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Level 0.6 gives an inset of 10 px, so the icon's area in a component 120 px high is 100 px
    // high.
    const float a = (1.0f - level) * maxInset;
    iconArea = { 0.0f, a, std::max (w, 0.0f), std::max (h - 2.0f * a, 0.0f) };
    place (icon.get(), iconArea, juce::RectanglePlacement::centred);

    const bool halos = level > 0.0f;
    const auto centre = getLocalBounds().toFloat().getCentre();
    // At level 0.5 in a 200 x 100 component the inner halo is 50 x 40 and the outer one 70 x 45,
    // both about the centre. They are stretched to these sizes, while the icon keeps its
    // proportions.
    haloArea = halos ? juce::Rectangle<float> (w * 0.5f * level, h * 0.8f * level).withCentre (centre)
                     : juce::Rectangle<float>();
    outerHaloArea = halos ? juce::Rectangle<float> (w * 0.7f * level, h * 0.9f * level).withCentre (centre)
                          : juce::Rectangle<float>();
    for (auto* d : { halo.get(), outerHalo.get() })
        if (d != nullptr && d->get() != nullptr)
            d->get()->setVisible (halos);
    if (halos)
    {
        place (halo.get(), haloArea, juce::RectanglePlacement::stretchToFit);
        place (outerHalo.get(), outerHaloArea, juce::RectanglePlacement::stretchToFit);
    }
    updateColours();
}

bool DistortionAnimation::areHalosVisible() const
{
    // Tests the drawings' own visible flags, so it can be true while the component itself is off
    // screen.
    return halo != nullptr && halo->get() != nullptr && halo->get()->isVisible() && outerHalo != nullptr
           && outerHalo->get() != nullptr && outerHalo->get()->isVisible();
}

void DistortionAnimation::fadeChanged()
{
    updateColours();
    repaint();
}

void DistortionAnimation::updateColours()
{
    const float crunch = crunchParam != nullptr ? crunchParam->getValue() : 0.0f;
    const float t = crunch * level;
    // Crunch 0.5 at level 0.6 moves the colour 0.3 of the way to hotColour. The grey is mixed in
    // last, so a full fade gives mutedB whatever the level.
    currentColour = ThemePalette::accent.interpolatedWith (hotColour, t).interpolatedWith (ThemePalette::mutedB, fadeAmount);
    for (auto* d : { icon.get(), halo.get(), outerHalo.get() })
        if (d != nullptr)
            d->setColour (currentColour);
}
