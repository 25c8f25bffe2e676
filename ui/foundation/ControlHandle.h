#pragma once

#include "AnimationRamp.h"
#include "AnimationTimer.h"
#include "FadingComp.h"
#include "PathShadowCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

class WidgetHost;

/** The editor's round draggable point (filter display, envelope points, slider
    thumbs): a 16-pixel disc with a centre dot, a halo that grows on hover and a dot
    that shrinks away on press, both animated over 0.16 s. It drags nothing itself: its
    owner listens to its mouse events. It dims with its panel and shows its help text
    in the help strip while the pointer is over it.

    Pixels; message thread only.
*/
class ControlHandle : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    explicit ControlHandle (WidgetHost& editor);
    ~ControlHandle() override;

    void fadeChanged() override;
    void animationUpdate (double elapsedSeconds) override;
    /** The shape of the handle: one ellipse over circle. */
    virtual juce::Path getHandlePath() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Starts the hover or press animation as the handle's own pointer handlers do, for
        owners that forward a gesture from elsewhere. */
    void startHover (bool hovered);
    void startPress (bool pressed);

    juce::Rectangle<float> getArea() const noexcept { return area; }
    juce::Rectangle<float> getCircle() const noexcept { return circle; }
    const AnimationRamp& getHoverRamp() const noexcept { return hoverRamp; }
    const AnimationRamp& getPressRamp() const noexcept { return pressRamp; }
    WidgetHost& getEditor() const noexcept { return editor; }

    static constexpr int bodySize = 16;

    std::string_view helpText;
    juce::Colour centreColour;
    juce::Colour ringColour;
    bool drawShadow = false;
    juce::Image shadowImage;
    PathShadowCache shadowCache;
    juce::Point<int> shadowSize { 24, 24 };
    /** The owner's number for this handle; the handle does not read it. */
    int handleIndex = -1;

protected:
    WidgetHost& editor;
    juce::Rectangle<float> area;
    juce::Rectangle<float> circle;
    AnimationRamp hoverRamp;
    AnimationRamp pressRamp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlHandle)
};
