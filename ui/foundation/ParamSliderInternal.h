#pragma once

#include "FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MacroBadge;
class ParamPopMenu;
class WidgetHost;

/** The 104 x 16 track of a ParamSlider: a framework slider bound to the parameter
    (linear drag over 88 pixels, double-click or Alt-press returns to the default)
    that paints the track picture and the value fill. A popup-menu press shows the
    parameter's menu. Without its parameter it stays unbound and disabled.

    Pixels; message thread only.
*/
class ParamSliderInternal : public juce::Slider, public FadingComp
{
public:
    ParamSliderInternal (WidgetHost& editor, const juce::String& parameterID, MacroBadge* badge);
    ~ParamSliderInternal() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void fadeChanged() override { repaint(); }

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    ParamPopMenu* getParamMenu() const noexcept { return menu.get(); }

    /** x of the right end of the value fill for a proportion 0..1. */
    float fillEnd (double proportion) const noexcept { return 7.0f + (float) proportion * ((float) getWidth() - 14.0f); }

private:
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String parameterID;
    std::unique_ptr<ParamPopMenu> menu;
    std::unique_ptr<juce::Drawable> background;
    WidgetHost* editor;
    MacroBadge* badge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSliderInternal)
};
