#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** A slider that knows the host parameter it is attached to, so that its owner can
    send it back to that parameter's default. Used unseen by the master EQ display to
    read and write band values through the usual attachment.

    Message thread only.
*/
class ReverseSlider : public juce::Slider
{
public:
    ReverseSlider() = default;
    ~ReverseSlider() override;

    /** An attachment on the value tree state that also tells the slider its parameter. */
    class SliderAttachment : public juce::AudioProcessorValueTreeState::SliderAttachment
    {
    public:
        SliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, ReverseSlider& slider);
        ~SliderAttachment();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachment)
    };

    /** Sets the slider (and through its attachment the parameter) to the parameter's
        default value, with asynchronous notification; nothing when unattached. */
    void resetToDefault();

    /** Null until attached, and when the identifier named no parameter. */
    juce::RangedAudioParameter* parameter = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseSlider)
};
