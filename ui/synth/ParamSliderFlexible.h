#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/ParamValueLabel.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class MacroDot;
class ParamPopMenu;
class RumblixAudioProcessorEditor;

/** A horizontal slider of any width bound to one host parameter by identifier: a
    caption above a thin rounded track with a value bar in the accent colour and a
    round 34 x 34 px thumb. The editable value text shows at the top right only while
    the pointer is over the slider (or for a second after showValueLabelTemporarily).
    Carries a macro badge, takes dropped macros and opens the macro menu on a
    popup-menu click (right button or Ctrl). A press never moves the value; a drag over
    the thumb travel's width sweeps the whole range. An identifier that names no
    parameter leaves it drawable and draggable but bound to nothing.

    Pixels; message thread only (macro messages arrive posted).
*/
class ParamSliderFlexible : public juce::Slider, public orv::MessageListener, public MacroDropTarget
{
public:
    ParamSliderFlexible (RumblixAudioProcessorEditor& editor, const juce::String& parameterId, const juce::String& caption);
    ~ParamSliderFlexible() override;

    /** Colour of the value bar and of the value text's accents. */
    void setAccentColour (juce::Colour colour);
    /** Shows the value text, then hides it again after a second unless the slider is
        in use by then. Safe if the slider is deleted meanwhile. */
    void showValueLabelTemporarily();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const orv::Message& message) override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }
    ControlHandle& getThumb() noexcept { return thumb; }
    MacroDot& getBadge() noexcept { return *badge; }
    ParamPopMenu* getParamMenu() const noexcept { return menu.get(); }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    juce::Rectangle<float> getCaptionArea() const noexcept { return captionArea; }
    juce::Rectangle<float> getThumbTravel() const noexcept { return thumbTravel; }
    juce::Rectangle<float> getTrack() const noexcept { return track; }
    juce::Rectangle<float> getValueBar() const noexcept { return valueBar; }

    /** True while the pointer is over or dragging the slider or a child, or the value
        text is being edited. */
    bool isInUse();

    /** Shown in the help strip while the pointer is over the slider. */
    std::string_view helpText;

private:
    void placeThumb();
    float valueProportion();
    void refreshBadge (const juce::String& onlyLetter);

    RumblixAudioProcessorEditor& editorRef;
    ControlHandle thumb;
    ParamValueLabel valueLabel;
    std::unique_ptr<ParamPopMenu> menu;
    juce::Rectangle<float> captionArea, thumbTravel, track, valueBar;
    juce::Image trackShadow;
    juce::Colour accentColour;
    juce::String caption;
    juce::Font captionFont;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<MacroDot> badge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSliderFlexible)
};
