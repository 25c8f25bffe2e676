#pragma once

#include "ControlHandle.h"
#include "FadingComp.h"
#include "ORVSlider.h"
#include "ORVSliderLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>

class WidgetHost;

/** The 12-pixel strip of a two-value slider's area that holds its track: a block of
    the body font's height + 35 is centred vertically, and the strip sits 12 pixels
    above the block's bottom. The horizontal extent is the area's. Pixels. */
juce::Rectangle<float> getTrackArea (juce::Rectangle<float> area);

/** A horizontal range control: one track, a minimum and a maximum thumb kept at least
    20 pixels apart, and the bar between them, which drags both. Values live in the
    public `range` and are read through getMinValueObject / getMaxValueObject.

    Listeners hear value changes asynchronously while dragging and synchronously for
    resets and wheel steps; every user change is bracketed by drag-start and drag-end
    notifications so an attachment can make a host gesture of it. Alt-style single
    click reset and double-click reset go back to stored defaults.

    Pixels and the range's units; message thread only.
*/
class TwoValueSlider : public juce::Component,
                       public juce::AsyncUpdater,
                       public juce::Value::Listener,
                       public FadingComp
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void twoValueSliderValueChanged (TwoValueSlider*) = 0;
        virtual void twoValueSliderDragStarted (TwoValueSlider*) = 0;
        virtual void twoValueSliderDragEnded (TwoValueSlider*) = 0;
    };

    enum Part
    {
        none = 0,
        minimumThumb = 1,
        maximumThumb = 2,
        bar = 3
    };

    explicit TwoValueSlider (WidgetHost& editor);
    ~TwoValueSlider() override;

    void setMinValue (double value, juce::NotificationType notification);
    void setMaxValue (double value, juce::NotificationType notification);
    double getMinValue() const noexcept { return cachedMin; }
    double getMaxValue() const noexcept { return cachedMax; }
    juce::Value& getMinValueObject() noexcept { return minValue; }
    juce::Value& getMaxValueObject() noexcept { return maxValue; }

    /** Defaults of the double-click reset, and the modifier keys (without mouse
        buttons) of the single-click reset; 0 turns the single-click reset off. */
    void setDoubleClickReturnValues (double minimumDefault, double maximumDefault, int resetModifiers);

    /** Colours are kept on the inner slider (Slider::trackColourId, backgroundColourId). */
    virtual void setColour (int colourId, juce::Colour colour);
    juce::Colour findSliderColour (int colourId) const { return innerSlider.findColour (colourId); }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Geometry, in the slider's coordinates
    /** x of a value (see the class comment for the empty-range case). */
    float valueToX (double value) const;
    double xToValue (float x) const;
    juce::Rectangle<int> getSliderRect() const noexcept { return sliderRect; }
    juce::Rectangle<float> getTrackBand() const { return getTrackArea (sliderRect.toFloat()); }
    int hitTestPart (juce::Point<float> position) const;
    int getPartUnderPointer() const noexcept { return partUnderPointer; }
    int getPartBeingDragged() const noexcept { return partBeingDragged; }
    bool isDraggingNow() const noexcept { return dragNotification != nullptr; }
    ControlHandle& getMinThumb() noexcept { return minThumb; }
    ControlHandle& getMaxThumb() noexcept { return maxThumb; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void handleAsyncUpdate() override;
    void valueChanged (juce::Value&) override;
    void fadeChanged() override;

    std::function<void()> onValueChange, onDragStart, onDragEnd;
    std::string_view helpText;
    juce::NormalisableRange<double> range { 0.0, 10.0, 0.0, 1.0 };
    bool wheelEnabled = true;
    static constexpr float minThumbDistance = 20.0f;

protected:
    /** Puts both thumbs on their values and recolours them from the fade amount. */
    void placeThumbs();
    /** Ends a running drag (drag-end notifications); nothing when none runs. */
    void endDrag();

    WidgetHost* editor;
    ORVSlider innerSlider;

private:
    // A running user change: made at the start (drag-start notifications), its
    // destruction sends the drag-end notifications.
    class DragNotification;

    double constrain (double value) const;
    bool rangeIsUsable() const noexcept { return range.start < range.end; }
    double highestMinimum() const;
    double lowestMaximum() const;
    void startDrag();
    void resetPart (int part);
    bool defaultsAreUsable() const;
    void handleDrag (juce::Point<float> position);

    ControlHandle minThumb, maxThumb;
    ORVSliderLookAndFeel lookAndFeel;
    juce::ListenerList<Listener> listeners;
    juce::Value minValue, maxValue;
    double cachedMin = 0.0, cachedMax = 0.0;

    /** Sets one thumb's value (constrained) and tells the listeners as asked. */
    void setThumbValue (double& cached, juce::Value& shared, double value, juce::NotificationType notification);

    double valueUnderPointer = 0.0;
    float minThumbXAtPress = 0.0f, maxThumbXAtPress = 0.0f;
    juce::Point<float> pressPosition, lastDragPosition;
    bool snapToPointer = false;
    std::unique_ptr<DragNotification> dragNotification;
    bool dragging = false;

    juce::Time lastWheelTime;

    bool hasResetValues = false;
    double minDefault = 0.0, maxDefault = 0.0;
    int resetModifiers = 0;

    int partBeingDragged = none, partUnderPointer = none;
    juce::Rectangle<int> sliderRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoValueSlider)
};
