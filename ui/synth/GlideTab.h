#pragma once

#include "ui/browser/ToggleButtonSwitch.h"
#include "ui/synth/GlideKeyboard.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class NumberParamSlider;
class ParamSliderFlexible;
class RumblixAudioProcessorEditor;

/** The Glide tab of the Mod panel: the glide keyboard in the top card, then the glide
    time (seconds, or a bar division while "BPM" is on: one of two sliders in the same
    place), the "BPM" and "Retrig" switches and the pitch-bend range in semitones.

    Pixels. The sync parameter's listener call may come from any thread: it stores the
    state atomically and moves the slider swap to the message thread; everything else
    runs on the message thread.
*/
class GlideTab : public juce::Component, public juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    GlideTab (RumblixAudioProcessorEditor& editor, juce::Colour colour);
    ~GlideTab() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void paint (juce::Graphics& g) override;
    void resized() override;

    GlideKeyboard& getKeyboard() noexcept { return keyboard; }
    ParamSliderFlexible& getGlideTimeSlider() noexcept { return *glideTimeSlider; }
    ParamSliderFlexible& getGlideDivisionSlider() noexcept { return *glideDivisionSlider; }
    ToggleButtonSwitch& getBpmSwitch() noexcept { return bpmSwitch; }
    ToggleButtonSwitch& getRetrigSwitch() noexcept { return retrigSwitch; }
    NumberParamSlider& getBendSlider() noexcept { return *bendSlider; }

    /** The slider swap, as the message thread runs it. */
    void handleAsyncUpdate() override;

private:
    RumblixAudioProcessorEditor& editor;
    GlideKeyboard keyboard;
    std::unique_ptr<ParamSliderFlexible> glideTimeSlider;
    std::unique_ptr<ParamSliderFlexible> glideDivisionSlider;
    std::atomic<bool> syncOn { true };
    juce::RangedAudioParameter* syncParameter = nullptr;
    ToggleButtonSwitch bpmSwitch;
    std::unique_ptr<juce::ButtonParameterAttachment> bpmAttachment;
    std::unique_ptr<NumberParamSlider> bendSlider;
    ToggleButtonSwitch retrigSwitch;
    std::unique_ptr<juce::ButtonParameterAttachment> retrigAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideTab)
};
