/*
 * Shows the sample's waveform and lets the user zoom and scroll it. Drags and wheel moves change
 * visibleStart and visibleEnd, then call sendViewRange, which tells the listeners and saves the
 * range; setSampleAudio takes a saved range back before it refills the thumbnail. paint reads the
 * marker parameters afresh, runs the play-position timer only while there are channels, and passes
 * the channels to drawRegions.
 */
#include "WaveformView.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

namespace
{
float clampTime (float t, float total) noexcept
{
    return t > total ? total : (t < 0.0f ? 0.0f : t);
}
} // namespace

// The thumbnail is built from formatManager and thumbnailCache, so both must stay declared before
// it in the class.
WaveformView::WaveformView (RumblixAudioProcessorEditor& editorToUse)
    : editor (editorToUse),
      thumbnail (1, formatManager, thumbnailCache),
      playPositionOverlay (editorToUse, *this),
      regionColour (ThemePalette::sampleStartMarker)
{
    formatManager.registerBasicFormats();
    addChildComponent (playPositionOverlay);
    playPositionOverlay.setVisible (true);
    // The overlay covers the whole view and would otherwise take the mouse events meant for it.
    playPositionOverlay.setInterceptsMouseClicks (false, false);

    auto& params = editor.getProcessor().getParamManager();
    // paint uses both pointers without a null test, so these ids must exist in the parameter
    // manager.
    startParameter = params.getParameter ("synth0-voice0-Sampler1-start");
    endParameter = params.getParameter ("synth0-voice0-Sampler1-end");
}

WaveformView::~WaveformView()
{
    playPositionOverlay.stopTimer();
}

void WaveformView::mouseMove (const juce::MouseEvent& e)
{
    // JUCE sends mouseMove only while no button is held, so during a drag pointerX stays at the
    // press position and serves as the zoom anchor.
    pointerX = e.getEventRelativeTo (this).getPosition().x;
}

void WaveformView::mouseDown (const juce::MouseEvent&)
{
    if (interactionBlocked)
        return;
    pressed = true;
    repaint();
}

void WaveformView::mouseUp (const juce::MouseEvent&)
{
    if (interactionBlocked)
        return;
    pressed = false;
    // Drag offsets count from the press, so the next drag must start again from zero.
    lastDragOffset = {};
    repaint();
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    if (interactionBlocked)
        return;

    if (! e.mouseWasDraggedSinceMouseDown())
    {
        repaint();
        return;
    }

    const auto offset = e.getOffsetFromDragStart().toFloat();
    const auto delta = offset - lastDragOffset;
    // The square root slows dragging as the view narrows: at zoom 0.25 a pixel has half the effect
    // it has at zoom 1.
    const float s = std::sqrt (zoom);

    // Zoom around the press position: down zooms in, up zooms out.
    const float zd = delta.y * 0.005f * s * totalLength;
    // With 10 s fully visible, 20 px down makes zd 1 s. Pressed at a quarter of the width, the
    // range becomes 0.25 to 9.25 s, and 2.5 s stays under the pointer.
    const float f = getWidth() > 0 ? static_cast<float> (pointerX) / static_cast<float> (getWidth()) : 0.0f;
    float newStart = clampTime (visibleStart + f * zd, totalLength);
    float newEnd = clampTime (visibleEnd - (1.0f - f) * zd, totalLength);

    // Scrolling needs a mainly horizontal move and both ends off the limits; an end already at a
    // limit would be held there while the other moved, changing the span.
    if (newStart > 0.0f && newEnd < totalLength && std::abs (delta.x) > std::abs (delta.y))
    {
        const float sc = delta.x * 0.001f * s * totalLength;
        newStart = clampTime (newStart + sc, totalLength);
        newEnd = clampTime (newEnd + sc, totalLength);
    }

    // The span never falls to 1 % of the sample or below through dragging.
    if (totalLength > 0.0f && (newEnd - newStart) / totalLength > 0.01f)
    {
        visibleLength = newEnd - newStart;
        visibleStart = newStart;
        visibleEnd = newEnd;
        zoom = visibleLength / totalLength;
    }

    // Kept up to date even when the new range was refused, so refused movement does not pile up in
    // the next delta.
    lastDragOffset = offset;
    sendViewRange();
    repaint();
}

void WaveformView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaX != 0.0f)
    {
        const float b = wheel.isInertial ? wheelInertia : 1.0f;
        const float shift = totalLength * std::sqrt (zoom) * (-0.5f * wheel.deltaX) * b;
        const float newStart = visibleStart + shift;
        const float newEnd = visibleEnd + shift;
        // The length is kept at the edges: with 10 s in total, 7 to 9.5 s shifted by 1 s becomes
        // 7.5 to 10 s.
        const float len = visibleEnd - visibleStart;

        if (newStart >= 0.0f && newEnd <= totalLength)
        {
            visibleStart = newStart;
            visibleEnd = newEnd;
        }
        else if (newStart < 0.0f && visibleStart > 0.0f)
        {
            visibleStart = 0.0f;
            visibleEnd = len;
        }
        else if (newEnd > totalLength && visibleEnd < totalLength)
        {
            visibleStart = totalLength - len;
            visibleEnd = totalLength;
        }

        // An ordinary event uses factor 1 and leaves 0.98; the momentum events after it use 0.98,
        // then 0.9604, and so on.
        wheelInertia = b * 0.98f;
        sendViewRange();
    }
    else if (wheel.deltaY != 0.0f)
    {
        sendViewRange();
    }

    repaint();
}

void WaveformView::paint (juce::Graphics& g)
{
    const int n = thumbnail.getNumChannels(); // read under the thumbnail's own lock

    // The timer is started only when it is not running, since a start at every paint would reset
    // its 12 ms countdown.
    playPositionOverlay.setVisible (n > 0);
    if (n < 1)
        playPositionOverlay.stopTimer();
    else if (! playPositionOverlay.isTimerRunning())
        playPositionOverlay.startTimer (12);

    // Parameter values run from 0 to 1, so 0.25 of an 8 s sample is 2 s.
    startMarkerTime = clampTime (startParameter->getValue() * totalLength, totalLength);
    endMarkerTime = clampTime (endParameter->getValue() * totalLength, totalLength);

    const int w = getWidth();
    const int h = getHeight();
    g.setColour (ThemePalette::outline);

    if (n == 2)
    {
        // With a height of 100, channel 1 takes the top 25 px at half strength, channel 0 the
        // lower 75 px, and the line lies at y 65.
        g.fillRect (0, static_cast<int> (0.65f * static_cast<float> (h)), w, 1);
        const int o = juce::jmin (h, static_cast<int> (0.25f * static_cast<float> (h)));
        drawRegions (g, 1, { 0, 0, w, o }, 0.5f);
        const int t = juce::jmin (h - o, static_cast<int> (0.75f * static_cast<float> (h)));
        drawRegions (g, 0, { 0, o, w, t }, 1.0f);
    }
    else if (n == 1)
    {
        g.fillRect (0, h / 2, w, 1);
        drawRegions (g, 0, { 0, 0, w, h }, 1.0f);
    }

    if (pressed)
    {
        g.setColour (juce::Colour (0xffffffff));
        for (int y = 0; y < h; y += 4)
            g.fillRect (pointerX, y, 1, juce::jmin (2, h - y));
    }
}

void WaveformView::drawRegions (juce::Graphics& g, int channel, juce::Rectangle<int> area, float alpha)
{
    // Guards the division by visibleLength in the strips below.
    if (visibleLength <= 0.0f)
        return;

    const auto alphaByte = static_cast<juce::uint8> (alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : juce::roundToInt (255.0f * alpha)));
    const float areaWidth = static_cast<float> (area.getWidth());

    // Each strip is cut from the left of what is left of the area; the last takes all of it.
    auto strip = [&] (float from, float to, juce::Colour colour, bool wholeRest)
    {
        // With 0 to 10 s across 200 px and markers at 2 and 8 s, the strips are 40, 120 and 40 px
        // wide.
        const int width = wholeRest ? area.getWidth()
                                    : juce::jmin (area.getWidth(), juce::roundToInt (areaWidth * (to - from) / visibleLength));
        const auto box = area.removeFromLeft (width);
        if (box.isEmpty() || to <= from)
            return;
        g.setColour (colour.withAlpha (alphaByte));
        thumbnail.drawChannel (g, box, static_cast<double> (from), static_cast<double> (to), channel, 1.0f);
    };

    if (startMarkerTime > visibleStart)
        strip (visibleStart, juce::jmin (visibleEnd, startMarkerTime), ThemePalette::outline, false);
    if (visibleEnd > startMarkerTime)
        strip (juce::jmax (visibleStart, startMarkerTime), juce::jmin (visibleEnd, endMarkerTime), regionColour, false);
    // Taking the whole rest absorbs the rounding of the earlier widths, so no gap is left at the
    // right edge.
    if (visibleEnd > endMarkerTime)
        strip (endMarkerTime, visibleEnd, ThemePalette::outline, true);
}

void WaveformView::sendViewRange()
{
    auto* message = new orv::Message (MessageId::waveformRangeChanged);
    message->values[0] = static_cast<double> (visibleStart);
    message->values[1] = static_cast<double> (visibleEnd);
    message->values[2] = static_cast<double> (zoom);
    message->values[3] = static_cast<double> (totalLength);
    sendMessage (message, orv::MessageBroadcaster::direct);

    auto& range = editor.getProcessor().getSampleManager().waveformRange;
    range.zoom = zoom;
    range.start = visibleStart;
    range.end = visibleEnd;
    // From now on setSampleAudio takes this range instead of showing the whole sample, for as long
    // as the flag stays set.
    range.set = true;
}

void WaveformView::setSampleAudio (const juce::AudioBuffer<float>& audio, int numFrames, double sampleRate)
{
    // Keeps the count within the buffer, since addBlock below reads that many frames.
    numFrames = juce::jlimit (0, audio.getNumSamples(), numFrames);
    totalLength = sampleRate > 0.0 ? static_cast<float> (numFrames / sampleRate) : 0.0f;

    const auto& saved = editor.getProcessor().getSampleManager().waveformRange;
    if (saved.set)
    {
        zoom = saved.zoom;
        visibleStart = saved.start;
        visibleEnd = saved.end;
        visibleLength = visibleEnd - visibleStart;
    }
    else
    {
        zoom = 1.0f;
        visibleStart = 0.0f;
        visibleEnd = visibleLength = totalLength;
    }
    sendViewRange();

    // The reset must come before addBlock, as it clears the old data. The 44100 stands in for a
    // missing rate so that the thumbnail does not get zero.
    thumbnail.reset (audio.getNumChannels(), sampleRate > 0.0 ? sampleRate : 44100.0, numFrames);
    if (numFrames > 0)
        thumbnail.addBlock (0, audio, 0, numFrames);
    repaint();
}

void WaveformView::resized()
{
    playPositionOverlay.setBounds (getLocalBounds());
}

void WaveformView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}
