/*
 * Scales a drawing with the output level. A tick or updateWithOutput refreshes output, and
 * placeIcon turns its level into a rectangle and reports whether that moved, which decides if a
 * repaint is needed. The drawing is a child component, so paint only fills the background behind
 * it. If it fails to load, getIcon returns null and the plain background remains.
 */
#include "PedalsAnimation.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/InViewWatcher.h"

#include <algorithm>

PedalsAnimation::PedalsAnimation (RumblixAudioProcessorEditor& e) : editor (e)
{
    icon = orv::Drawable::fromData (BinaryData::effect_vintage_anim_svg, BinaryData::effect_vintage_anim_svgSize);
    if (auto* d = getIcon())
    {
        icon->setColour (ThemePalette::accent);
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
        d->setAlpha (1.0f - fadeAmount);
    }
    // An opaque component promises to cover its whole area, which paint does with fillAll.
    setOpaque (true);
    inView = std::make_unique<InViewWatcher> (*this, [this] { updateRunning(); });
    updateRunning();
}

PedalsAnimation::~PedalsAnimation()
{
    stopTimer();
    // The watcher's callback captures this and can restart the timer, so it goes before the other
    // members.
    inView.reset();
}

void PedalsAnimation::updateRunning()
{
    if (! InViewWatcher::isInView (*this))
        stopTimer();
    else if (! isTimerRunning())
        restartAnimation (intervalMs);
}

void PedalsAnimation::animationUpdate (double)
{
    // A window closing reports no visibility change: the first tick off screen stops.
    if (! InViewWatcher::isInView (*this))
    {
        stopTimer();
        return;
    }
    output.update (editor.getProcessor().getSynthManager());
    // A steady level (silence, above all) leaves the drawing where it is: nothing to draw.
    if (placeIcon())
        repaint();
}

void PedalsAnimation::updateWithOutput (float outputLinear)
{
    output.updateFromLinear (outputLinear);
    if (placeIcon())
        repaint();
}

void PedalsAnimation::resized()
{
    placeIcon();
}

bool PedalsAnimation::placeIcon()
{
    // At level 0.5 the inset i is 3, so a 200 x 100 component gives an area at (11, 11) of 178 x
    // 78. The clamps keep tiny sizes from going negative.
    const float i = (1.0f - output.level) * 6.0f;
    const float w = static_cast<float> (std::max (getWidth() - 16, 0));
    const float h = static_cast<float> (std::max (getHeight() - 16, 0));
    const juce::Rectangle<float> area (i + 8.0f, i + 8.0f, std::max (w - 2.0f * i, 0.0f), std::max (h - 2.0f * i, 0.0f));
    if (area == iconArea)
        return false;
    iconArea = area;
    // An empty area is remembered but not applied, as no scale would fit the drawing into it.
    if (auto* d = getIcon(); d != nullptr && ! area.isEmpty())
        d->setTransformToFit (area, juce::RectanglePlacement::centred);
    return true;
}

void PedalsAnimation::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}

void PedalsAnimation::fadeChanged()
{
    // Rounds the alpha to a step of 1/255: a fade of 0.25 gives 191/255.
    if (auto* d = getIcon())
        d->setAlpha (static_cast<float> (juce::roundToInt ((1.0f - fadeAmount) * 255.0f)) / 255.0f);
    repaint();
}
