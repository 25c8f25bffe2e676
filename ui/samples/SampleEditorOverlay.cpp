/*
 * Turns the sampler's marker parameters into draggable handles and shapes over a waveform, and
 * turns drags back into parameter writes. Attachments convert changed values to fractions of the
 * sample and request a repaint; paint then runs updateLayout, which derives pixel positions from
 * those fractions and the last view range received. A drag does not move a handle directly: it
 * writes the parameter, and the handle follows along that same path. mouseDown must come first,
 * because it stores the picked marker, press position and press values that mouseDrag and
 * timerCallback work from and that mouseUp needs to close the same gestures.
 */
#include "SampleEditorOverlay.h"

#include "BinaryData.h"
#include "WaveformView.h"
#include "engine/parameters/RangeHelpers.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

#include <cmath>

namespace
{
// Half of this width, 14 pixels, is also the side margin in updateLayout. In an unzoomed view a
// handle centred on fraction 0 or 1 therefore still fits inside the overlay; change both together.
constexpr int handleWidth = 28;
constexpr int handleHeight = 30;

// The first voice's sampler stands in for the sample shown. The result is null when there are no
// voices, so callers test it before taking the sample lock.
orv::Sampler* firstSampler (RumblixAudioProcessorEditor& editor)
{
    const auto& voices = editor.getProcessor().getSynthManager().getVoices();
    return voices.empty() ? nullptr : voices.front()->sampler;
}

juce::MouseCursor makeMagnifierCursor()
{
    auto image = juce::ImageCache::getFromMemory (BinaryData::magnifier_png, BinaryData::magnifier_pngSize);
    if (! image.isValid())
        return juce::MouseCursor::CrosshairCursor;
    // The 40 pixel image at scale 2 gives a cursor 20 units wide that stays sharp on high-density
    // displays.
    return juce::MouseCursor (juce::ScaledImage (image.rescaled (40, 40, juce::Graphics::highResamplingQuality), 2.0), juce::Point<int> (8, 8));
}

// Returns null when the data can't be parsed; paint tests the stored icon before drawing it.
std::unique_ptr<orv::Drawable> makeIcon (const char* data, int size)
{
    auto icon = orv::Drawable::fromData (data, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->setColour (ThemePalette::sampleLoopMarker);
    return icon;
}
} // namespace

//==============================================================================
float SampleEditorOverlay::MarkerAttachment::limit (float value) const
{
    if (lowerNeighbour != nullptr)
        value = juce::jmax (value, lowerNeighbour->getValue());
    if (upperNeighbour != nullptr)
        value = juce::jmin (value, upperNeighbour->getValue());
    return value;
}

void SampleEditorOverlay::LoopOnListener::parameterValueChanged (int, float newValue)
{
    // Host automation may change the parameter on the audio thread: the callback
    // writes parameters and must run on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (callback)
            callback (newValue != 0.0f);
        return;
    }
    // The value is stored before the update is triggered, so the message thread finds it there.
    // Several changes before the update runs collapse into one callback with the latest value.
    pendingValue.store (newValue != 0.0f);
    triggerAsyncUpdate();
}

void SampleEditorOverlay::LoopOnListener::handleAsyncUpdate()
{
    if (callback)
        callback (pendingValue.load());
}

//==============================================================================
SampleEditorOverlay::SampleEditorOverlay (RumblixAudioProcessorEditor& editorToUse, juce::String startId, juce::String endId,
                                          juce::String attackId, juce::String decayId, juce::String loopOnId,
                                          juce::String loopStartId, juce::String loopEndId, juce::String crossFadeId,
                                          juce::String reverseId, WaveformView* viewToUse)
    : editor (editorToUse),
      view (viewToUse),
      startHandle (editorToUse, true),
      endHandle (editorToUse, false),
      loopStartHandle (editorToUse, true),
      loopEndHandle (editorToUse, false)
{
    // The pointers for the markers, the loop switch and the cross-fade are dereferenced below
    // without a check, so their IDs must name existing parameters.
    auto& params = editor.getProcessor().getParamManager();
    startParameter = params.getParameter (startId);
    endParameter = params.getParameter (endId);
    loopStartParameter = params.getParameter (loopStartId);
    loopEndParameter = params.getParameter (loopEndId);
    attackParameter = params.getParameter (attackId);
    decayParameter = params.getParameter (decayId);
    loopOnParameter = params.getParameter (loopOnId);
    crossFadeParameter = params.getParameter (crossFadeId);
    reverseParameter = params.getParameter (reverseId);

    auto rangeOf = [] (juce::RangedAudioParameter* p) { return RangeHelpers::normRangeFromFloatToDouble (p->getNormalisableRange()); };
    // Attachments deliver values in the parameter's own units, while positions are kept as
    // fractions from 0 to 1, so each callback converts back through the marker's range.
    auto toPos = [] (const juce::NormalisableRange<double>& r, float v) { return static_cast<float> (r.convertTo0to1 (static_cast<double> (v))); };

    startAttachment = std::make_unique<MarkerAttachment> (*startParameter, [this, toPos] (float v)
    {
        const float newStart = toPos (startRange, v);
        // While looping, the start marker pushes the loop markers ahead of it instead of stopping
        // at them. With the loop at 0.3 to 0.4, moving start to 0.5 first sets loop start to 0.5,
        // then loop end to that same value. The second write reads the result of the first, so the
        // order matters.
        if (loopOnParameter->getValue() == 1.0f)
        {
            if (newStart >= loopStartParameter->getValue())
                write (loopStartParameter, newStart);
            if (newStart > loopEndParameter->getValue())
                write (loopEndParameter, loopStartParameter->getValue());
        }
        startPos = newStart;
        recomputeFades();
        repaint();
    });
    // Only the end marker stops the start marker. The loop markers are left out as neighbours
    // because the callback above moves them along.
    startAttachment->upperNeighbour = endParameter;
    startRange = rangeOf (startParameter);

    endAttachment = std::make_unique<MarkerAttachment> (*endParameter, [this, toPos] (float v)
    {
        const float newEnd = toPos (endRange, v);
        // Mirror image of the start callback: loop end is pulled down first, then loop start
        // follows it. With the loop at 0.6 to 0.8, moving end to 0.5 puts both loop markers at
        // 0.5.
        if (loopOnParameter->getValue() == 1.0f)
        {
            if (loopEndParameter->getValue() >= newEnd)
                write (loopEndParameter, newEnd);
            if (newEnd < loopStartParameter->getValue())
                write (loopStartParameter, loopEndParameter->getValue());
        }
        endPos = newEnd;
        recomputeFades();
        repaint();
    });
    endAttachment->lowerNeighbour = startParameter;
    endRange = rangeOf (endParameter);

    loopStartAttachment = std::make_unique<MarkerAttachment> (*loopStartParameter, [this, toPos] (float v)
    {
        loopStartPos = toPos (loopStartRange, v);
        recomputeCrossFade();
        repaint();
    });
    loopStartAttachment->lowerNeighbour = startParameter;
    loopStartAttachment->upperNeighbour = loopEndParameter;
    loopStartRange = rangeOf (loopStartParameter);

    loopEndAttachment = std::make_unique<MarkerAttachment> (*loopEndParameter, [this, toPos] (float v)
    {
        loopEndPos = toPos (loopEndRange, v);
        recomputeCrossFade();
        repaint();
    });
    loopEndAttachment->lowerNeighbour = loopStartParameter;
    loopEndAttachment->upperNeighbour = endParameter;
    loopEndRange = rangeOf (loopEndParameter);

    // The delivered value is ignored because recomputeFades reads both fade parameters itself.
    attackAttachment = std::make_unique<MarkerAttachment> (*attackParameter, [this] (float) { recomputeFades(); repaint(); });
    attackAttachment->upperNeighbour = decayParameter;
    attackRange = rangeOf (attackParameter);

    decayAttachment = std::make_unique<MarkerAttachment> (*decayParameter, [this] (float) { recomputeFades(); repaint(); });
    decayAttachment->lowerNeighbour = attackParameter;
    decayRange = rangeOf (decayParameter);

    // A repaint is enough to show or hide the loop handles, since paint runs updateLayout, which
    // sets their visibility from the parameter.
    loopOnAttachment = std::make_unique<juce::ParameterAttachment> (*loopOnParameter, [this] (float) { repaint(); });
    crossFadeAttachment = std::make_unique<juce::ParameterAttachment> (*crossFadeParameter, [this] (float) { recomputeCrossFade(); repaint(); });
    crossFadeRange = rangeOf (crossFadeParameter);

    // The view is optional. When present it also receives the mouse events of this overlay and its
    // children, which would otherwise not reach it, and it reports its visible range back through
    // handleMessage.
    if (view != nullptr)
    {
        addMouseListener (view, true);
        view->addListener (this, false);
    }

    // The initial updates run the callbacks above, so all attachments and ranges must exist by
    // now: the start callback may already write the loop parameters. The fade and cross-fade
    // attachments get no initial update, hence the two direct recompute calls.
    startAttachment->sendInitialUpdate();
    endAttachment->sendInitialUpdate();
    loopStartAttachment->sendInitialUpdate();
    loopEndAttachment->sendInitialUpdate();
    recomputeFades();
    recomputeCrossFade();
    updateLayout();

    zeroCrossMatchIcon = makeIcon (BinaryData::sampler_zeroCrossMatching_svg, BinaryData::sampler_zeroCrossMatching_svgSize);
    zeroCrossMismatchIcon = makeIcon (BinaryData::sampler_zeroCrossNotMatching_svg, BinaryData::sampler_zeroCrossNotMatching_svgSize);

    static constexpr const char* helpTexts[] {
        "Controls the position in the sample where playback begins",
        "Controls the position in the sample where playback ends",
        "Defines the point in time where looping should begin. For a clean loop without clicks, move the handle until the checkmark appears.",
        "Defines the point in time where a loop should repeat. For a clean loop without clicks, move the handle until the checkmark appears.",
    };
    // The order must match helpTexts, and the two loop handles must come last because the
    // visibility test below relies on the index.
    SamplerTimeHandle* handles[] { &startHandle, &endHandle, &loopStartHandle, &loopEndHandle };
    for (int i = 0; i < 4; ++i)
    {
        auto* handle = handles[i];
        handle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Handles are child components and receive their own mouse events. Listening to them
        // brings those events to this overlay's mouse callbacks, where originalComponent tells
        // which handle was hit.
        handle->addMouseListener (this, false);
        handle->helpText = helpTexts[i];
        // Loop handles keep the visibility that updateLayout has just given them; the start and
        // end handles are shown in either case.
        const bool visible = i < 2 || handle->isVisible();
        addChildComponent (*handle);
        handle->setVisible (visible);
    }

    // Fits the loop into the played region, whatever the new switch value is. A partly overlapping
    // loop is trimmed: with the region at 0.4 to 0.6, a loop at 0.3 to 0.5 becomes 0.4 to 0.5. A
    // loop wholly outside becomes the full region: 0.7 to 0.9 first gets its end set to 0.6, then
    // its start, now beyond the end, set to 0.4. The last two tests depend on the first two
    // writes.
    loopOnListener = std::make_unique<LoopOnListener> ([this] (bool)
    {
        auto v = [] (juce::RangedAudioParameter* p) { return p->getValue(); };
        if (v (startParameter) > v (loopStartParameter))
            write (loopStartParameter, v (startParameter));
        if (v (loopEndParameter) > v (endParameter))
            write (loopEndParameter, v (endParameter));
        if (v (loopStartParameter) > v (endParameter))
            write (loopStartParameter, v (startParameter));
        if (v (startParameter) > v (loopEndParameter))
            write (loopEndParameter, v (endParameter));
    });

    stereoLabel.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    stereoLabel.setJustificationType (juce::Justification::topRight);
    stereoLabel.setColour (juce::Label::textColourId, ThemePalette::samplerChannel);
    stereoLabel.setText ("Stereo", juce::dontSendNotification);
    stereoLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (stereoLabel);

    magnifierCursor = makeMagnifierCursor();
}

SampleEditorOverlay::~SampleEditorOverlay()
{
    stopTimer();
    // Undoes both registrations made in the constructor, so that neither side keeps a pointer to
    // the other once the overlay is gone.
    if (view != nullptr)
    {
        removeMouseListener (view);
        view->removeListener (this);
    }
    if (loopOnListener != nullptr)
        loopOnParameter->removeListener (loopOnListener.get());
}

//==============================================================================
void SampleEditorOverlay::recomputeFades()
{
    const float attack = static_cast<float> (attackRange.convertTo0to1 (attackRange.convertFrom0to1 (attackParameter->getValue())));
    const float decay = static_cast<float> (decayRange.convertTo0to1 (decayRange.convertFrom0to1 (decayParameter->getValue())));
    // Ordering the two limits keeps the range passed to jlimit valid even if start lies above end.
    const float lo = juce::jmin (startPos, endPos), hi = juce::jmax (startPos, endPos);
    attackPos = juce::jlimit (lo, hi, startPos + attack * (endPos - startPos));
    decayPos = juce::jlimit (lo, hi, startPos + decay * (endPos - startPos));
}

void SampleEditorOverlay::recomputeCrossFade()
{
    const float amount = static_cast<float> (crossFadeRange.convertFrom0to1 (crossFadeParameter->getValue()));
    // The ramp is drawn before the loop start, so it can't be longer than the part of the sample
    // that precedes it. With a loop from 0.1 to 0.9 and an amount of 0.5, the product 0.4 is cut
    // to 0.1.
    crossFadeFraction = juce::jmin (loopStartPos, amount * (loopEndPos - loopStartPos));
}

double SampleEditorOverlay::sampleLengthSeconds() const
{
    auto* sampler = firstSampler (editor);
    if (sampler == nullptr)
        return 0.0;
    // The lock is held while both fields are read, so length and rate belong to the same sample.
    const juce::ScopedLock lock (sampler->getSampleLock());
    const auto& record = sampler->getSampleRecord();
    return record.sampleRate > 0.0 ? static_cast<double> (record.length) / record.sampleRate : 0.0;
}

void SampleEditorOverlay::updateLayout()
{
    const int w = getWidth();
    const int h = getHeight();
    // 15 is half the handle height, so the waveform area begins at the centre of the top handle
    // row. The limit to h keeps the area's height from going negative in a very low component.
    const int top = juce::jmin (h, 15);
    waveArea = { 14, top, juce::jmax (w - 28, 0), h - top };

    const double length = sampleLengthSeconds();
    // fullWidth is the width the whole sample would take at this zoom, where zoom is the visible
    // share. An overlay 628 pixels wide leaves 600 for the wave, and a zoom of 0.5 makes that
    // 1200.
    fullWidth = zoom > 0.0f ? static_cast<float> (juce::jmax (w - 28, 0)) / zoom : 0.0f;
    // Without a sample there is no range to scroll: the whole width shows from 0.
    const float startFraction = length > 0.0 ? static_cast<float> (visibleStart / length) : 0.0f;
    // Subtracting the 14 pixel margin makes xOf place the first visible fraction at x = 14. With
    // fullWidth 1200 and the view starting halfway through, the offset is 586, and fraction 0.5
    // lands at 600 - 586 = 14.
    scrollOffset = startFraction * fullWidth - 14.0f;

    startX = xOf (startPos);
    endX = xOf (endPos);
    attackX = xOf (attackPos);
    decayX = xOf (decayPos);
    loopStartX = xOf (loopStartPos);
    loopEndX = xOf (loopEndPos);
    loopWidth = juce::jmax (0.0f, loopEndX - loopStartX);
    crossFadeWidth = crossFadeFraction * fullWidth;

    // Centres a handle on its marker. The rows start at 0 and 23 while handles are 30 high, so
    // they overlap by 7 pixels; findMarkerAt settles who gets a press there.
    auto place = [] (juce::Component& c, float x, int y) { c.setBounds (juce::roundToInt (x) - handleWidth / 2, y, handleWidth, handleHeight); };
    place (startHandle, startX, 0);
    place (endHandle, endX, 0);
    place (loopStartHandle, loopStartX, 23);
    place (loopEndHandle, loopEndX, 23);
    const bool looping = isLoopOn();
    loopStartHandle.setVisible (looping);
    loopEndHandle.setVisible (looping);

    // Gives the gap between the facing edges of two handles. The min and max keep the rectangle
    // well formed when the handles overlap: with both centred at 100, it spans 86 to 114 instead
    // of having a negative width.
    auto spanned = [] (const juce::Component& a, const juce::Component& b)
    { return juce::Rectangle<int>::leftTopRightBottom (juce::jmin (a.getRight(), b.getX()), juce::jmin (a.getY(), b.getBottom()),
                                                       juce::jmax (a.getRight(), b.getX()), juce::jmax (a.getY(), b.getBottom())); };
    startEndBarArea = spanned (startHandle, endHandle);
    loopBarArea = spanned (loopStartHandle, loopEndHandle);
}

SampleEditorOverlay::MarkerHit SampleEditorOverlay::findMarkerAt (const juce::MouseEvent& e) const
{
    const auto* source = e.originalComponent;
    // The event may come from a handle, with coordinates relative to it, while the bar areas are
    // in this component's coordinates.
    const auto pos = e.getEventRelativeTo (const_cast<SampleEditorOverlay*> (this)).getPosition();
    auto inside = [pos] (juce::Rectangle<int> r) { return pos.x >= r.getX() && pos.y >= r.getY() && pos.x < r.getRight() && pos.y < r.getBottom(); };

    // The loop row is tested before the top row, so where the rows overlap the loop bar wins, even
    // over an event that came from a start or end handle. Bar areas date from the last
    // updateLayout call.
    if (isLoopOn())
    {
        if (source == &loopStartHandle)
            return loopStart;
        if (source == &loopEndHandle)
            return loopEnd;
        if (inside (loopBarArea))
            return loopBar;
    }
    if (source == &startHandle)
        return start;
    if (source == &endHandle)
        return end;
    if (inside (startEndBarArea))
        return startEndBar;
    return none;
}

float SampleEditorOverlay::snapToZeroCrossing (float d, int& direction) const
{
    direction = 0;
    auto* sampler = firstSampler (editor);
    if (sampler == nullptr)
        return d < 0.5f ? 0.0f : 1.0f;

    const juce::ScopedLock lock (sampler->getSampleLock());
    const auto& markers = sampler->getSampleRecord().markers;
    // Without crossings the nearer end of the sample is used, and direction stays 0. The same ends
    // serve for positions outside the first and last crossing.
    if (markers.isEmpty())
        return d < 0.5f ? 0.0f : 1.0f;
    if (d > markers.getLast()->position)
        return 1.0f;
    if (d < markers.getFirst()->position)
        return 0.0f;

    // The first crossing at or above d, and the one before it; a tie goes to the lower.
    auto* first = markers.begin();
    // The binary search needs the markers sorted by position. It can't return the end of the list,
    // because positions above the last marker have already returned, so dereferencing the result
    // is valid.
    auto* found = std::lower_bound (first, markers.end(), d, [] (const orv::Marker* m, float value) { return m->position < value; });
    const orv::Marker* chosen = *found;
    if (found != first)
    {
        const orv::Marker* below = *(found - 1);
        // With crossings at 0.2 and 0.3, d = 0.24 is 0.04 from the lower and 0.06 from the upper
        // one, so 0.2 is chosen.
        if (d - below->position <= chosen->position - d)
            chosen = below;
    }
    direction = chosen->direction;
    return juce::jlimit (0.0f, 1.0f, chosen->position);
}

//==============================================================================
void SampleEditorOverlay::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = findMarkerAt (e);
    if (view != nullptr)
        view->interactionBlocked = hoveredMarker != none;

    // Hits on a handle match neither branch, since handles carry their own pointing-hand cursor.
    if (hit == startEndBar || hit == loopBar)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (hit == none)
        setMouseCursor (magnifierCursor);
    hoveredMarker = hit;
}

void SampleEditorOverlay::mouseEnter (const juce::MouseEvent&) {}

void SampleEditorOverlay::mouseExit (const juce::MouseEvent&)
{
    hoveredMarker = none;
    repaint();
}

void SampleEditorOverlay::mouseDoubleClick (const juce::MouseEvent&) {}

// Hosts group parameter changes between the begin and end calls into one edit, so the two must
// pair up. Both calls choose the parameters from pickedMarker, which therefore must not change in
// between.
void SampleEditorOverlay::beginGestures (bool begin)
{
    auto gesture = [begin] (juce::RangedAudioParameter* p) { begin ? p->beginChangeGesture() : p->endChangeGesture(); };
    switch (pickedMarker)
    {
        case start: gesture (startParameter); break;
        case end: gesture (endParameter); break;
        case startEndBar: gesture (startParameter); gesture (endParameter); break;
        case loopStart: gesture (loopStartParameter); break;
        case loopEnd: gesture (loopEndParameter); break;
        case loopBar: gesture (loopStartParameter); gesture (loopEndParameter); break;
        case none: break;
    }
}

void SampleEditorOverlay::mouseDown (const juce::MouseEvent& e)
{
    if ((e.mods.isPopupMenu() || e.mods.isCtrlDown()) && onEditMenu)
        onEditMenu (e);

    // Drags are measured from these values, not from the current ones. All four are stored because
    // a bar drag needs two of them.
    valuesAtPress[0] = startParameter->getValue();
    valuesAtPress[1] = endParameter->getValue();
    valuesAtPress[2] = loopStartParameter->getValue();
    valuesAtPress[3] = loopEndParameter->getValue();
    pickedMarker = findMarkerAt (e);
    pressX = e.getEventRelativeTo (this).position.x;
    // Must follow the assignment of pickedMarker, which decides whose gestures open.
    beginGestures (true);

    // Raises the picked handle above any handle it overlaps, so the next press at that spot
    // reaches it again. The false argument leaves keyboard focus alone.
    switch (pickedMarker)
    {
        case start: startHandle.toFront (false); break;
        case end: endHandle.toFront (false); break;
        case loopStart: loopStartHandle.toFront (false); break;
        case loopEnd: loopEndHandle.toFront (false); break;
        default: break;
    }
}

void SampleEditorOverlay::mouseDrag (const juce::MouseEvent& e)
{
    const float x = e.getEventRelativeTo (this).position.x;
    const float w = static_cast<float> (getWidth());
    snapEnabled = ! e.mods.isShiftDown();

    // Outside the overlay the marker isn't moved here; the timer takes over, using lastDragX to
    // set its speed. At zoom 1 the whole sample is visible and there is nothing to scroll to.
    if (x < 0.0f || x > w)
    {
        lastDragX = x;
        if (! isTimerRunning() && zoom != 1.0f)
            startTimer (50);
        return;
    }

    stopTimer();
    // Pixel distance since the press as a fraction of the whole sample: 60 pixels at a fullWidth
    // of 1200 give 0.05. A width of 0 gives no movement instead of a division by zero.
    const float delta = fullWidth > 0.0f ? (x - pressX) / fullWidth : 0.0f;
    snappedValue = 0.0f;
    int direction = 0;

    auto single = [&] (int index)
    {
        // Snapping starts from the press value plus the full distance. Starting from the already
        // snapped value would let small movements fall back to the same crossing again and again.
        snappedValue = snapToZeroCrossing (juce::jlimit (0.0f, 1.0f, valuesAtPress[index] + delta), direction);
    };
    auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
    const float q = unit (valuesAtPress[0] + delta);
    const float r = unit (valuesAtPress[1] + delta);
    const float o = unit (juce::jmax (startParameter->getValue(), valuesAtPress[2] + delta));
    const float p = unit (juce::jmin (endParameter->getValue(), valuesAtPress[3] + delta));

    switch (pickedMarker)
    {
        case start:
            single (0);
            // The neighbour limit is applied after snapping, so a marker pressed against its
            // neighbour takes that neighbour's value even if no crossing lies there.
            writeLimited (*startAttachment, snapEnabled ? snappedValue : q);
            break;
        case end:
            single (1);
            writeLimited (*endAttachment, snapEnabled ? snappedValue : r);
            break;
        case startEndBar:
            // Bars move without snapping, and each edge is clamped to the sample separately, so
            // the region shortens at the sample's ends: 0.1 and 0.5 moved by -0.2 become 0.0 and
            // 0.3.
            write (startParameter, juce::jmin (q, endParameter->getValue()));
            write (endParameter, juce::jmax (r, startParameter->getValue()));
            break;
        case loopStart:
            single (2);
            // Remembered for paint, which compares the crossing directions of the two loop markers
            // to choose the icon.
            loopStartDirection = direction;
            writeLimited (*loopStartAttachment, snapEnabled ? snappedValue : o);
            break;
        case loopEnd:
            single (3);
            loopEndDirection = direction;
            writeLimited (*loopEndAttachment, snapEnabled ? snappedValue : p);
            break;
        case loopBar:
            writeLimited (*loopStartAttachment, o);
            writeLimited (*loopEndAttachment, p);
            break;
        case none:
            break;
    }

    lastDragX = x;
    repaint();
}

void SampleEditorOverlay::mouseUp (const juce::MouseEvent&)
{
    // The gestures must end before pickedMarker is cleared; otherwise no parameter would be
    // selected and the host would see them left open.
    beginGestures (false);
    pickedMarker = none;
    stopTimer();
    repaint();
    snapEnabled = true;
}

void SampleEditorOverlay::timerCallback()
{
    const float w = static_cast<float> (getWidth());
    // The length is 0 until the first range message arrives, and it is a divisor below. The
    // negated comparison also rejects NaN.
    if (w <= 0.0f || ! (totalLength > 0.0f))
        return;

    // The largest move per tick is 0.2 * zoom seconds, expressed here as a fraction of the sample,
    // so a closer zoom scrolls more slowly.
    const float step = zoom * 0.2f / totalLength;
    float d = 0.0f;

    if (lastDragX > w)
    {
        // Speed grows with the distance past the edge and peaks one overlay width away. With w =
        // 600 and the pointer at 750, e is 0.25. At zoom 0.5 and a length of 2 seconds, the view
        // shifts by 0.025 seconds and the marker by 0.0125, the same distance, so the marker keeps
        // its place on screen.
        const float e = juce::jlimit (0.0f, 1.0f, (lastDragX - w) / w);
        d = step * e;
        // The press point moves to the edge to match the press values updated below, so a drag
        // that comes back inside continues from the scrolled position without a jump.
        pressX = w;
        if (view != nullptr && view->totalLength > view->visibleEnd)
        {
            // Never past the sample's end.
            const float shift = juce::jmin (0.2f * e * view->zoom, view->totalLength - view->visibleEnd);
            view->visibleStart += shift;
            view->visibleEnd += shift;
            view->sendViewRange();
            view->repaint();
        }
    }
    else if (lastDragX < 0.0f)
    {
        const float e = juce::jlimit (0.0f, 1.0f, std::abs (lastDragX) / w);
        d = -step * e;
        pressX = 0.0f;
        if (view != nullptr && view->visibleStart > 0.0f)
        {
            // Limited to what is left before the sample's start, so visibleStart can't fall below
            // 0.
            const float shift = juce::jmin (0.2f * e * view->zoom, view->visibleStart);
            view->visibleStart -= shift;
            view->visibleEnd -= shift;
            view->sendViewRange();
            view->repaint();
        }
    }
    else
    {
        return;
    }

    auto move = [&] (MarkerAttachment& a, int index)
    {
        const float value = a.limit (a.parameter->getValue() + d);
        write (a.parameter, value);
        // Stores the limited value as the new press value, so the next tick or drag builds on what
        // was really written.
        valuesAtPress[index] = value;
    };
    switch (pickedMarker)
    {
        case start: move (*startAttachment, 0); break;
        case end: move (*endAttachment, 1); break;
        case startEndBar: move (*startAttachment, 0); move (*endAttachment, 1); break;
        case loopStart: move (*loopStartAttachment, 2); break;
        case loopEnd: move (*loopEndAttachment, 3); break;
        case loopBar: move (*loopStartAttachment, 2); move (*loopEndAttachment, 3); break;
        case none: break;
    }
}

//==============================================================================
void SampleEditorOverlay::handleMessage (const orv::Message& message)
{
    if (message.id != MessageId::waveformRangeChanged)
        return;
    // The message carries start, end, zoom and total length in this order, and paint turns them
    // into a new layout.
    visibleStart = static_cast<float> (static_cast<double> (message.values[0]));
    visibleEnd = static_cast<float> (static_cast<double> (message.values[1]));
    zoom = static_cast<float> (static_cast<double> (message.values[2]));
    totalLength = static_cast<float> (static_cast<double> (message.values[3]));
    repaint();
}

void SampleEditorOverlay::resized()
{
    updateLayout();
    if (isStereo)
        stereoLabel.setBounds (getX(), getY(), getWidth() - 20, getHeight() + 24);
    stereoLabel.setVisible (isStereo);
}

void SampleEditorOverlay::paint (juce::Graphics& g)
{
    // Attachments and range messages only request a repaint, so positions and handle bounds are
    // brought up to date here before anything is drawn.
    updateLayout();
    const juce::Colour c = ThemePalette::sampleLoopMarker;
    const float top = static_cast<float> (waveArea.getY());
    const float bottom = static_cast<float> (waveArea.getBottom());
    const bool looping = isLoopOn();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (waveArea);

        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0x4c), 0.0f, top, c.withAlpha ((juce::uint8) 0), 0.0f, bottom, false));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (startX, endX), top, juce::jmax (startX, endX), bottom));

        // Keeps the plateau from running backwards when decay lies before attack; its width is
        // then zero.
        const float decayEdge = juce::jmax (decayX, attackX);
        juce::Path fade;
        fade.startNewSubPath (startX, bottom);
        fade.lineTo (attackX, top + 2.0f);
        fade.lineTo (decayEdge, top + 2.0f);
        fade.lineTo (endX, bottom);
        fade.closeSubPath();
        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0x1a), 0.0f, top + 2.0f, c.withAlpha ((juce::uint8) 0), 0.0f, bottom, false));
        g.fillPath (fade);

        g.setColour (c);
        if (attackHovered)
            g.drawLine (startX, bottom, attackX, top + 2.0f, 1.0f);
        if (decayHovered)
        {
            juce::Path line;
            line.startNewSubPath (attackX, top + 2.0f);
            line.lineTo (decayEdge, top + 2.0f);
            line.lineTo (endX, bottom);
            g.strokePath (line, juce::PathStrokeType (1.0f));
        }

        if (looping)
        {
            const float hc = static_cast<float> (loopStartHandle.getBounds().getCentreY());
            const float lt = juce::jmin (bottom, hc) + 2.0f;
            // Measuring the height down from lt keeps the shape upright even if the component is
            // too low to reach the loop row. With a bottom of 200 and a handle centre of 38, lt is
            // 40 and lb is 202; the clip region cuts off the excess.
            const float lb = lt + std::abs (hc - bottom);
            const float xf = juce::jmax (0.0f, crossFadeWidth);
            juce::Path loop;
            // Both ramps have the cross-fade's width and finish at their loop marker. With loop
            // markers at 200 and 500 and a width of 50, the rise covers 150 to 200 and the fall
            // 450 to 500.
            loop.startNewSubPath (loopStartX - xf, lb);
            loop.lineTo (loopStartX, lt);
            loop.lineTo (loopEndX - xf, lt);
            loop.lineTo (loopEndX, lb);
            loop.closeSubPath();
            g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0x66), 0.0f, lt, c.withAlpha ((juce::uint8) 0), 0.0f, lb, false));
            g.fillPath (loop);
            if (crossFadeHovered)
            {
                g.setColour (c);
                g.drawLine (loopStartX - xf, lb, loopStartX, lt, 1.0f);
                g.drawLine (loopEndX - xf, lt, loopEndX, lb, 1.0f);
            }
        }
    }

    // The bars are drawn after the clip is restored: the top one is centred on the upper edge of
    // the waveform area and would otherwise lose half its thickness.
    g.setColour (c);
    auto centre = [] (const juce::Component& h) { return h.getBounds().toFloat().getCentre(); };
    g.drawLine ({ centre (startHandle), centre (endHandle) }, 4.0f);
    if (looping)
        g.drawLine ({ centre (loopStartHandle), centre (loopEndHandle) }, 4.0f);

    auto guide = [&] (const juce::Component& h) { const auto p = centre (h); g.drawLine (p.x, p.y, p.x, bottom, 1.0f); };
    switch (pickedMarker)
    {
        case start: guide (startHandle); break;
        case end: guide (endHandle); break;
        case startEndBar: guide (startHandle); guide (endHandle); break;
        case loopStart: guide (loopStartHandle); break;
        case loopEnd: guide (loopEndHandle); break;
        case loopBar: guide (loopStartHandle); guide (loopEndHandle); break;
        case none: break;
    }

    if (looping && (loopStartHandle.isMouseButtonDown() || loopEndHandle.isMouseButtonDown()))
    {
        const bool match = loopStartDirection == loopEndDirection;
        const auto* icon = match ? zeroCrossMatchIcon.get() : zeroCrossMismatchIcon.get();
        const float iconWidth = match ? 7.5f : 6.0f;
        const auto& held = loopStartHandle.isMouseButtonDown() ? loopStartHandle : loopEndHandle;
        // The icon sits on the outer side of the held handle, left of loop start or right of loop
        // end, which leaves the bar between them uncovered.
        const float x = &held == &loopStartHandle ? static_cast<float> (held.getX()) - 3.0f - iconWidth
                                                  : static_cast<float> (held.getRight()) + 3.0f;
        if (icon != nullptr)
            icon->drawWithin (g, { x, static_cast<float> (held.getY()), iconWidth, static_cast<float> (held.getHeight()) },
                              juce::RectanglePlacement::centred, 1.0f);
    }
}
