#pragma once

#include "Drawable.h"
#include "PopupParamList.h"
#include "PopupValueLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class WidgetHost;

/** A pad on which a pill-shaped thumb carrying a name is dragged: its height sets one
    parameter (top = maximum) and, in the two-axis form, its horizontal place a second
    one. A 1-px line runs through the thumb across the pad, with an optional gradient
    below it. While the pointer is over the pad a popup shows the value: a
    PopupValueLabel or (the default) a PopupParamList with one row per axis, in the
    main window. Thumb: ceil(name width) + 26 px wide (+ 42 instead with arrow icons),
    21 px high, its centre kept 2 px plus half its size inside the pad.

    A press in the thumb drags it (one begin/end pair per parameter for the whole
    drag); a wheel step or a reset (double-click, Alt-press) is one complete gesture per
    parameter; a right-button press does nothing. A parameter identifier that names
    nothing leaves the pad disabled, unbound, its thumb named "N/A" and its popups
    empty.

    Message thread only; host changes arrive through the slider attachments.
*/
class XYParamControl : public juce::Component, private juce::Slider::Listener
{
public:
    /** The one-axis form: the thumb moves vertically only. */
    XYParamControl (WidgetHost& editor, const juce::String& parameterID, const juce::String& name);
    /** The two-axis form. */
    XYParamControl (WidgetHost& editor, const juce::String& xParameterID,
                    const juce::String& yParameterID, const juce::String& name);
    ~XYParamControl() override;

    void setThemeColours (juce::Colour themeColour, juce::Colour thumbFillColour, juce::Colour thumbTextColour,
                          juce::Colour arrowColour);
    /** Draws arrows in the thumb while the pad is active; call before sizing the pad. */
    void enableArrowIcons();
    /** Fills the pad below the thumb line from the top colour (at the line) to the
        bottom colour. */
    void setGradient (juce::Colour top, juce::Colour bottom);
    /** Chooses the single value popup (true) or the parameter list (false). */
    void setShowValueLabel (bool useValueLabel) noexcept { showValueLabel = useValueLabel; }

    /** Moves the thumb centre (pad coordinates, clamped to its range) and the
        parameters with it. */
    void setThumbCentre (float x, float y);

    juce::Rectangle<float> getThumbBounds() const noexcept { return thumbBounds; }
    juce::Range<float> getCentreRangeX() const noexcept { return { minCentreX, maxCentreX }; }
    juce::Range<float> getCentreRangeY() const noexcept { return { minCentreY, maxCentreY }; }
    bool isVerticalOnly() const noexcept { return verticalOnly; }
    bool isDragging() const noexcept { return dragging; }
    /** True while the arrows show: pointer over or dragging on the pad or a popup, or a
        value typed in a popup. */
    bool isActive() const;
    juce::RangedAudioParameter* getXParameter() const noexcept { return xParameter; }
    juce::RangedAudioParameter* getYParameter() const noexcept { return yParameter; }
    PopupValueLabel& getValuePopup() noexcept { return valuePopup; }
    PopupParamList& getParamList() noexcept { return *paramList; }
    /** The popup in use. */
    PopupComponent& getActivePopup() noexcept;
    const orv::Drawable* getUpDownArrow() const noexcept { return upDownArrow.get(); }
    const orv::Drawable* getLeftRightArrow() const noexcept { return leftRightArrow.get(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void enablementChanged() override { repaint(); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    std::string_view helpText;

private:
    XYParamControl (WidgetHost& editor, const juce::String* xParameterID,
                    const juce::String& yParameterID, const juce::String& name);

    void sliderValueChanged (juce::Slider* slider) override;
    bool isBound() const noexcept;
    void resetToDefaults();
    void beginGestures();
    void endGestures();
    void placePopup();

    WidgetHost& editor;
    juce::Slider xSlider;
    juce::RangedAudioParameter* xParameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> xAttachment;
    juce::Slider ySlider;
    juce::RangedAudioParameter* yParameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> yAttachment;
    bool verticalOnly = true;
    bool gradientEnabled = false;
    juce::Colour gradientTopColour, gradientBottomColour;
    bool themeColoursSet = false;
    juce::Colour themeColour, thumbFillColour, thumbTextColour, arrowColour;
    bool arrowsEnabled = false;
    std::unique_ptr<orv::Drawable> leftRightArrow, upDownArrow;
    juce::Rectangle<float> thumbBounds;
    juce::Rectangle<float> placedThumb { -1.0f, -1.0f, 0.0f, 0.0f };
    float minCentreX = 0.0f, maxCentreX = 0.0f, minCentreY = 0.0f, maxCentreY = 0.0f;
    juce::String name;
    bool altClicked = false;
    bool dragging = false;
    bool inGesture = false;
    juce::Time lastWheelTime;
    bool showValueLabel = false;
    PopupValueLabel valuePopup;
    std::unique_ptr<PopupParamList> paramList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYParamControl)
};
