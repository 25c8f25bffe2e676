/*
 * Keeps a minimum and a maximum on one range and lets the user move either thumb, or the bar
 * between them, by drag, wheel or reset. Input handlers turn pixels into legal values with
 * xToValue and pass them to the setters, which update the cached value, then the shared Value,
 * then the thumbs. Listeners hear of changes through handleAsyncUpdate, called directly or queued.
 * A DragNotification object stands for one gesture, sending the start when created and the end
 * when destroyed. Geometry comes from sliderRect, which resized has to set before positions mean
 * anything.
 */
#include "TwoValueSlider.h"

#include "BinaryData.h"
#include "LookAndFeel.h"
#include "shared/identifiers/ThemePalette.h"
#include "ThreeSliceImage.h"

#include <cmath>

// The block of text, gaps and track is centred in the area, and the track ends 12 pixels above the
// block's bottom. With a font height of 15 the block is 50: in an area 60 high starting at 0, top
// is 5 and the track runs from 31 to 43.
juce::Rectangle<float> getTrackArea (juce::Rectangle<float> area)
{
    const float fontHeight = orv::LookAndFeel::getFont (orv::LookAndFeel::body).getHeight();
    const float blockHeight = fontHeight + 3.0f + 6.0f + 12.0f + 4.0f + 10.0f;
    const float top = area.getY() + (area.getHeight() - blockHeight) * 0.5f;
    return { area.getX(), top + blockHeight - 12.0f - 12.0f, area.getWidth(), 12.0f };
}

//==============================================================================
class TwoValueSlider::DragNotification
{
public:
    // A listener may delete the slider while being told of the start, so the checker is asked
    // before onDragStart is touched.
    explicit DragNotification (TwoValueSlider& s) : slider (s)
    {
        juce::Component::BailOutChecker checker (&slider);
        slider.listeners.callChecked (checker, [this] (Listener& l) { l.twoValueSliderDragStarted (&slider); });
        if (! checker.shouldBailOut() && slider.onDragStart)
            slider.onDragStart();
    }

    // Ending in the destructor pairs each start with one end, whichever path drops the object.
    ~DragNotification()
    {
        slider.listeners.call ([this] (Listener& l) { l.twoValueSliderDragEnded (&slider); });
        if (slider.onDragEnd)
            slider.onDragEnd();
    }

private:
    TwoValueSlider& slider;
};

//==============================================================================
TwoValueSlider::TwoValueSlider (WidgetHost& e) : editor (&e), minThumb (e), maxThumb (e)
{
    // Both thumbs share one cached image.
    const auto shadow = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    for (auto* thumb : { &minThumb, &maxThumb })
    {
        thumb->setSize (34, 34);
        thumb->drawShadow = true;
        thumb->shadowImage = shadow;
        thumb->ringColour = ThemePalette::textPrimary;
        thumb->centreColour = ThemePalette::controlBackground;
        thumb->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Presses on the thumbs come to this object in the thumb's coordinates, which is why the
        // mouse handlers convert each event first.
        thumb->addMouseListener (this, false);
        addAndMakeVisible (*thumb);
    }

    setLookAndFeel (&lookAndFeel);
    // Inside this constructor the call reaches TwoValueSlider's own setColour, so a subclass's
    // override does not see this first colour.
    setColour (juce::Slider::trackColourId, ThemePalette::accent);
    minValue.addListener (this);
    maxValue.addListener (this);
    // The inner slider is added without being shown. It holds the colours and fade amount that
    // paint reads, and gives the look and feel a slider to lay out.
    addChildComponent (innerSlider);
    innerSlider.setInterceptsMouseClicks (false, false);
}

TwoValueSlider::~TwoValueSlider()
{
    setLookAndFeel (nullptr);
    minValue.removeListener (this);
    maxValue.removeListener (this);
    // A gesture still open ends here, while the listeners and callbacks still exist.
    dragNotification.reset();
    minThumb.removeMouseListener (this);
    maxThumb.removeMouseListener (this);
    // Comes after the drag-end callbacks, which may have changed a value and queued another
    // update.
    cancelPendingUpdate();
}

//==============================================================================
double TwoValueSlider::constrain (double value) const
{
    // The range's own snapping: its snap function, else the interval, then the limits.
    return range.snapToLegalValue (value);
}

void TwoValueSlider::setMinValue (double value, juce::NotificationType notification)
{
    setThumbValue (cachedMin, minValue, value, notification);
}

void TwoValueSlider::setMaxValue (double value, juce::NotificationType notification)
{
    setThumbValue (cachedMax, maxValue, value, notification);
}

// Limits the value to the range but does not compare it with the other thumb; dragging and the
// wheel apply the minimum distance before they call the setters.
void TwoValueSlider::setThumbValue (double& cached, juce::Value& shared, double value,
                                    juce::NotificationType notification)
{
    value = constrain (value);
    if (value == cached)
        return;
    // The cache is written before the shared Value, so the valueChanged that this assignment
    // causes finds an equal value and stops at the test above.
    cached = value;
    shared = value;
    placeThumbs();
    repaint();

    // A synchronous request runs the update now, any other sending type queues it, and
    // dontSendNotification leaves an update that is already queued in place.
    if (notification == juce::sendNotificationSync)
        handleAsyncUpdate();
    else if (notification != juce::dontSendNotification)
        triggerAsyncUpdate();
}

void TwoValueSlider::setDoubleClickReturnValues (double minimumDefault, double maximumDefault, int modifiers)
{
    hasResetValues = true;
    minDefault = minimumDefault;
    maxDefault = maximumDefault;
    resetModifiers = modifiers;
}

void TwoValueSlider::setColour (int colourId, juce::Colour colour)
{
    innerSlider.setColour (colourId, colour);
    repaint();
}

// Changes made through the shared Values move the thumbs without notifying the slider's listeners.
void TwoValueSlider::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (minValue))
        setMinValue ((double) minValue.getValue(), juce::dontSendNotification);
    else if (value.refersToSameSourceAs (maxValue))
        setMaxValue ((double) maxValue.getValue(), juce::dontSendNotification);
}

void TwoValueSlider::handleAsyncUpdate()
{
    // A direct call also absorbs a queued update, so the same change is not reported twice.
    cancelPendingUpdate();
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.twoValueSliderValueChanged (this); });
    // A listener may have deleted the slider; no member may be touched after that.
    if (checker.shouldBailOut())
        return;
    placeThumbs();
    if (onValueChange)
        onValueChange();
}

//==============================================================================
float TwoValueSlider::valueToX (double value) const
{
    // An unusable range puts the thumb in the middle. Otherwise, with a rectangle starting at 10
    // and 200 wide, a value of 25 in a linear range of 0 to 100 lands at 60.
    double proportion = 0.5;
    if (rangeIsUsable())
    {
        if (value < range.start)
            proportion = 0.0;
        else if (value > range.end)
            proportion = 1.0;
        else
            proportion = juce::jlimit (0.0, 1.0, range.convertTo0to1 (value));
    }
    return (float) sliderRect.getX() + (float) sliderRect.getWidth() * (float) proportion;
}

double TwoValueSlider::xToValue (float x) const
{
    const double width = (double) sliderRect.getWidth();
    // Positions outside the rectangle clamp to its ends, and a rectangle without width gives the
    // start of the range instead of a division by zero.
    const double proportion = width > 0.0 ? juce::jlimit (0.0, 1.0, ((double) x - sliderRect.getX()) / width) : 0.0;
    return range.snapToLegalValue (range.convertFrom0to1 (proportion));
}

// The minimum distance is in pixels, so it is applied on the x axis and turned back into a value.
// On 200 pixels for a linear 0 to 100, a distance of 20 gives a highest minimum of 90 and, in
// lowestMaximum, 10.
double TwoValueSlider::highestMinimum() const
{
    return xToValue (valueToX (range.end) - minThumbDistance);
}

double TwoValueSlider::lowestMaximum() const
{
    return xToValue (valueToX (range.start) + minThumbDistance);
}

int TwoValueSlider::hitTestPart (juce::Point<float> p) const
{
    // The minimum thumb is tested first and wins where the two overlap. The bar is just the gap
    // between the thumbs' bounds, so it cannot be hit once they touch.
    if (minThumb.getBounds().toFloat().contains (p))
        return minimumThumb;
    if (maxThumb.getBounds().toFloat().contains (p))
        return maximumThumb;
    const auto band = getTrackBand();
    if (p.x >= (float) minThumb.getRight() && p.x < (float) maxThumb.getX() && p.y >= band.getY() && p.y < band.getBottom())
        return bar;
    return none;
}

// Positions come from the cached values, so this has to follow a change of either value or of
// sliderRect.
void TwoValueSlider::placeThumbs()
{
    const float centreY = getTrackBand().getCentreY();
    const auto colour = ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, fadeAmount);
    minThumb.setCentrePosition (juce::roundToInt (valueToX (cachedMin)), juce::roundToInt (centreY));
    maxThumb.setCentrePosition (juce::roundToInt (valueToX (cachedMax)), juce::roundToInt (centreY));
    for (auto* thumb : { &minThumb, &maxThumb })
    {
        thumb->ringColour = colour;
        thumb->repaint();
    }
}

void TwoValueSlider::resized()
{
    innerSlider.setBounds (getLocalBounds());
    // The layout is asked for the inner slider, so that slider takes the new bounds first.
    sliderRect = lookAndFeel.getSliderLayout (innerSlider).sliderBounds;
    placeThumbs();
}

//==============================================================================
void TwoValueSlider::startDrag()
{
    // The old gesture is dropped first. Assigning alone would create the new one before destroying
    // the old, and its start would arrive ahead of the previous end.
    dragNotification.reset();
    dragNotification = std::make_unique<DragNotification> (*this);
}

void TwoValueSlider::endDrag()
{
    dragNotification.reset();
}

void TwoValueSlider::mouseMove (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    partUnderPointer = hitTestPart (e.position);
    setMouseCursor (partUnderPointer == bar ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::ParentCursor);
    placeThumbs();
    repaint();
}

bool TwoValueSlider::defaultsAreUsable() const
{
    // Minimum at or above the start, maximum at or below the end and the two in order together
    // place both defaults inside the range.
    return hasResetValues && minDefault >= range.start && maxDefault <= range.end && minDefault <= maxDefault;
}

void TwoValueSlider::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    // Cleared before anything else, so after a reset click or a press on a disabled control
    // handleDrag ignores the movement that follows.
    dragging = false;
    pressPosition = lastDragPosition = e.position;
    endDrag();
    partUnderPointer = hitTestPart (e.position);

    if (isEnabled())
    {
        // The held modifiers have to match exactly, mouse buttons aside; a setting of 0 turns the
        // click reset off.
        if (defaultsAreUsable() && resetModifiers != 0
            && resetModifiers == e.mods.withoutMouseButtons().getRawFlags())
        {
            resetPart (partUnderPointer);
            placeThumbs();
            repaint();
            return;
        }

        if (rangeIsUsable())
        {
            dragging = true;
            partBeingDragged = partUnderPointer;
            if (partBeingDragged == minimumThumb || partBeingDragged == bar)
                minThumbXAtPress = valueToX (cachedMin);
            if (partBeingDragged == maximumThumb || partBeingDragged == bar)
                maxThumbXAtPress = valueToX (cachedMax);
            // The gesture opens before the first value is set. Handling the press at once makes a
            // thumb jump to the pointer when snapToPointer is on.
            startDrag();
            handleDrag (e.position);
        }
    }
    placeThumbs();
    repaint();
}

void TwoValueSlider::mouseDrag (const juce::MouseEvent& event)
{
    handleDrag (event.getEventRelativeTo (this).position);
}

void TwoValueSlider::handleDrag (juce::Point<float> position)
{
    if (! dragging || ! rangeIsUsable() || partBeingDragged == none)
        return;

    // Movement is measured from the press, not from the last event, so snapping errors do not add
    // up and a thumb pushed past an end lines up with the pointer again on the way back.
    const float dx = position.x - pressPosition.x;
    valueUnderPointer = xToValue (position.x);
    double newMin = cachedMin, newMax = cachedMax;

    if (partBeingDragged == bar)
    {
        // Each end of the bar is limited separately. With 40 and 80 on a linear 0 to 100 over 200
        // pixels, dragging 80 to the right gives 80 and 100: the bar shortens at the end and
        // regains its length when dragged back.
        newMin = juce::jmin (xToValue (minThumbXAtPress + dx), highestMinimum());
        newMax = juce::jmax (xToValue (maxThumbXAtPress + dx), lowestMaximum());
    }
    else if (partBeingDragged == maximumThumb)
    {
        newMax = juce::jmax (snapToPointer ? valueUnderPointer : xToValue (maxThumbXAtPress + dx), lowestMaximum());
        // The dragged thumb pushes the other one ahead of it. With a distance worth 10, pulling
        // the maximum down to 45 takes a minimum of 40 to 35. The minimum's branch mirrors this.
        newMin = juce::jmin (cachedMin, xToValue (valueToX (newMax) - minThumbDistance));
    }
    else
    {
        newMin = juce::jmin (snapToPointer ? valueUnderPointer : xToValue (minThumbXAtPress + dx), highestMinimum());
        newMax = juce::jmax (cachedMax, xToValue (valueToX (newMin) + minThumbDistance));
    }

    // Both values are set before the queued update runs, so listeners get one callback with the
    // pair complete.
    setMinValue (newMin, juce::sendNotificationAsync);
    setMaxValue (newMax, juce::sendNotificationAsync);
    lastDragPosition = position;
    placeThumbs();
    repaint();
}

void TwoValueSlider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    partBeingDragged = none;
    endDrag();
    placeThumbs();
    repaint();
}

void TwoValueSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! isEnabled() || ! defaultsAreUsable())
        return;
    partUnderPointer = hitTestPart (event.getEventRelativeTo (this).position);
    resetPart (partUnderPointer);
}

void TwoValueSlider::resetPart (int part)
{
    if (part == none)
        return;

    // The gesture lasts until the function returns, and the synchronous notifications below are
    // sent inside it.
    DragNotification gesture (*this);
    if (part == minimumThumb)
    {
        setMinValue (minDefault, juce::sendNotificationSync);
    }
    else if (part == maximumThumb)
    {
        setMaxValue (maxDefault, juce::sendNotificationSync);
    }
    else
    {
        const double low = constrain (juce::jmin (minDefault, maxDefault));
        const double high = constrain (juce::jmax (minDefault, maxDefault));
        // Both caches change before the single notification, so no listener sees one new value
        // beside one old one. If neither differs, nothing is sent.
        if (low != cachedMin || high != cachedMax)
        {
            cachedMin = low;
            cachedMax = high;
            minValue = low;
            maxValue = high;
            repaint();
            handleAsyncUpdate();
        }
    }
}

void TwoValueSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! wheelEnabled || ! isEnabled() || ! rangeIsUsable() || event.mods.isAnyMouseButtonDown())
        return;
    // A wheel move over a thumb can arrive both through the mouse listener and as an event passed
    // up to the parent; the equal time stamp drops the second.
    if (event.eventTime == lastWheelTime)
        return;
    lastWheelTime = event.eventTime;

    // The axis with the larger movement counts, with the horizontal one's sign turned.
    const float amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                         * (wheel.isReversed ? -1.0f : 1.0f);
    // Steps are taken in proportion space, so a skewed range moves evenly on screen. At 40 in a
    // linear 0 to 100, an amount of 0.2 adds 0.03 and gives a step of 3. Smaller steps are raised
    // to the interval, except a step of 0 at an end of the range.
    const auto stepFor = [this, amount] (double value) {
        const double position = juce::jlimit (0.0, 1.0, range.convertTo0to1 (juce::jlimit (range.start, range.end, value)) + 0.15 * amount);
        const double step = range.convertFrom0to1 (position) - value;
        if (step == 0.0)
            return 0.0;
        return juce::jmax (range.interval, std::abs (step)) * (step < 0.0 ? -1.0 : 1.0);
    };

    const double newMin = juce::jmin (cachedMin + stepFor (cachedMin), highestMinimum());
    const double newMax = juce::jmax (cachedMax + stepFor (cachedMax), lowestMaximum());
    {
        // The inner scope closes the gesture right after the two synchronous notifications.
        DragNotification gesture (*this);
        setMinValue (newMin, juce::sendNotificationSync);
        setMaxValue (newMax, juce::sendNotificationSync);
    }
    placeThumbs();
    repaint();
}

//==============================================================================
void TwoValueSlider::paint (juce::Graphics& g)
{
    g.fillAll (innerSlider.findColour (juce::Slider::backgroundColourId));

    const auto band = getTrackBand();
    const float x = (float) sliderRect.getX(), w = (float) sliderRect.getWidth();
    // The track reaches 8 pixels past each end of the slider rectangle, so the ends of the value
    // range lie inside it.
    const auto track = juce::Rectangle<float> (x - 8.0f, band.getY(), juce::jmax (0.0f, w + 16.0f), band.getHeight());
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (track, 6.0f);
    if (lookAndFeel.getTrackShadow().isValid())
        guihelpers::drawThreeSliceImage (g, track.getSmallestIntegerContainer(), lookAndFeel.getTrackShadow());

    const float x1 = valueToX (cachedMin), x2 = valueToX (cachedMax);
    const float barHeight = juce::jmax (0.0f, band.getHeight() - 8.0f);
    // The bar is inset 4 pixels above and below, so a band 12 high holds a bar 4 high. Taking the
    // smaller x and the absolute width keeps the rectangle valid if the values are in reverse
    // order.
    const auto barArea = juce::Rectangle<float> (juce::jmin (x1, x2), band.getY() + 4.0f, std::abs (x2 - x1), barHeight);
    g.setColour (innerSlider.findColour (juce::Slider::trackColourId)
                     .interpolatedWith (ThemePalette::mutedB, innerSlider.getFadeAmount()));
    g.fillRoundedRectangle (barArea, barHeight * 0.5f);
}

void TwoValueSlider::fadeChanged()
{
    // paint takes the bar's fade from the inner slider, so the amount has to be passed there as
    // well as to the thumbs.
    innerSlider.setFadeAmount (fadeAmount);
    minThumb.setFadeAmount (fadeAmount);
    maxThumb.setFadeAmount (fadeAmount);
    repaint();
}
