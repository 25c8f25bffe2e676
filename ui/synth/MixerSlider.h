#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/FadingComp.h"
#include "ui/foundation/ParamValueLabel.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/synth/AudioLevelSliderOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class MacroDot;
class ParamPopMenu;
class RumblixAudioProcessorEditor;

/** The volume slider of a mixer strip: a rounded bar with a half-transparent fill up
    to the volume, the channel's live level drawn on the same scale (decibels through
    the volume range), a round 34 x 34 px thumb and the value text above the bar while
    the pointer is over it. It dims towards grey with its strip's fade (FadingComp),
    carries a macro badge, takes dropped macros and opens the macro menu on a
    popup-menu click (right button or Ctrl). A press never moves the value; a drag
    over the thumb track's width sweeps the whole range. A volume identifier that
    names no parameter leaves the slider unbound.

    Pixels; message thread only (macro messages arrive posted).
*/
class MixerSlider : public juce::Slider, public FadingComp, public orv::MessageListener, public MacroDropTarget
{
public:
    MixerSlider (RumblixAudioProcessorEditor& editor, const juce::String& volumeId, const juce::String& levelValueId,
                 const juce::String& caption, juce::Colour colour);
    ~MixerSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override;
    void handleMessage (const orv::Message& message) override;

    /** The meter's position for a linear level: its decibels (floored at -100) clamped
        to the volume range and mapped through it, 0..1. */
    static float levelToProportion (float linearLevel, const juce::NormalisableRange<float>& volumeRange);

    juce::Rectangle<float> getLabelArea() const noexcept { return labelArea; }
    juce::Rectangle<float> getThumbTrack() const noexcept { return thumbTrack; }
    juce::Rectangle<float> getBackgroundArea() const noexcept { return backgroundArea; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    ControlHandle& getThumb() noexcept { return thumb; }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }
    AudioLevelSliderOverlay& getMeter() noexcept { return meter; }
    MacroDot& getBadge() noexcept { return *badge; }
    ParamPopMenu* getParamMenu() const noexcept { return menu.get(); }
    juce::AudioParameterFloat* getParameter() const noexcept { return parameter; }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::Colour getStripColour() const noexcept { return colour; }

    /** Shown in the help strip while the pointer is over the slider; the owner keeps
        the text alive. */
    std::string_view helpText;

private:
    float valueProportion();
    void placeThumb();
    void refreshBadge (bool onlyWhenAssigned);
    bool isHeldOrEdited();

    RumblixAudioProcessorEditor& editorRef;
    juce::Rectangle<float> labelArea, thumbTrack, backgroundArea, barArea;
    ControlHandle thumb;
    ParamValueLabel valueLabel;
    juce::String caption;
    juce::Colour colour;
    juce::AudioParameterFloat* parameter = nullptr;
    juce::NormalisableRange<float> range;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<juce::Drawable> background;
    juce::String levelValueId;
    AudioLevelSliderOverlay meter;
    std::unique_ptr<ParamPopMenu> menu;
    std::unique_ptr<MacroDot> badge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerSlider)
};
