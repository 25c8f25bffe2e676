#pragma once

#include "RootNoteButton.h"
#include "SampleComboBox.h"
#include "SampleEditPopMenu.h"
#include "SampleEditorOverlay.h"
#include "WaveformView.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/NumberParamSlider.h"
#include "engine/parameters/ParamListener.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/foundation/TwoParamSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

namespace orv
{
class Sampler;
}

/** The sample tab's editor strip for the sample on the first voice's sampler
    (nominally 480 x 280 px): the waveform with its markers on top, a row with the
    sample chooser, the loop and key-follow toggles and the attack, decay and
    cross-fade sliders, and a row with the root note, fine pitch, low/high cut,
    "Impact" (the sampler limiter's threshold shown reversed, in percent) and
    trigger delay. Every control is bound to a host parameter of the sampler path.

    It keeps the waveform, the chooser text and the root note in step with the
    sampler (messages 1, 4, 8, 9 and 17), and when a choice in its chooser puts a
    different sample on the sampler it returns the sample-dependent parameters to
    their starting values.

    Message thread: messages delivered directly on another thread are handed over to
    the message thread.
*/
class SampleEditor : public juce::Component, public orv::MessageListener, public orv::ParamListener
{
public:
    SampleEditor (RumblixAudioProcessorEditor&);
    ~SampleEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void handleMessage (const orv::Message& message) override;
    void paramValueChanged (juce::RangedAudioParameter* parameter, float newValue) override;
    /** Runs once the chooser has acted on a choice (its onChoiceHandled; JUCE calls
        combo-box listeners last-added first, so a listener would run too early). */
    void comboBoxChanged (juce::ComboBox* box);

    /** Brings the chooser, waveform, overlay and root note in step with the sampler. */
    void refreshFromSampler();

    /** The Impact texts: the whole percent of (1 - threshold's normalised value),
        and the threshold value (real units) for a typed percent 0..100. */
    juce::String impactText() const;
    float impactValueForText (const juce::String& text) const;

    RumblixAudioProcessorEditor& editor;

    const juce::String startId { "synth0-voice0-Sampler1-start" };
    const juce::String endId { "synth0-voice0-Sampler1-end" };
    const juce::String attackId { "synth0-voice0-Sampler1-attack" };
    const juce::String decayId { "synth0-voice0-Sampler1-decay" };
    const juce::String loopOnId { "synth0-voice0-Sampler1-loop_on" };
    const juce::String loopStartId { "synth0-voice0-Sampler1-loop_start" };
    const juce::String loopEndId { "synth0-voice0-Sampler1-loop_end" };
    const juce::String crossFadeId { "synth0-voice0-Sampler1-cross_fade_amt" };
    const juce::String reverseId { "synth0-voice0-Sampler1-reverse" };
    const juce::String pitchId { "synth0-voice0-Sampler1-pitch" };
    const juce::String lowCutId { "synth0-voice0-Eq1-low_cut" };
    const juce::String highCutId { "synth0-voice0-Eq1-high_cut" };
    const juce::String thresholdId { "synth0-voice0-Limiter2-threshold" };
    const juce::String triggerDelayId { "synth0-voice0-KeyFollow1-trigger_delay_time" };

    juce::RangedAudioParameter* pitchParam = nullptr;
    juce::RangedAudioParameter* lowCutParam = nullptr;
    juce::RangedAudioParameter* highCutParam = nullptr;
    juce::RangedAudioParameter* thresholdParam = nullptr;
    juce::RangedAudioParameter* triggerDelayParam = nullptr;

    std::unique_ptr<WaveformView> waveformView;
    std::unique_ptr<SampleEditorOverlay> overlay;
    /** Made at the first popup click on the overlay. */
    std::unique_ptr<SampleEditPopMenu> editMenu;
    std::unique_ptr<SampleComboBox> sampleSelector;
    orv::RoundedButton loopButton;
    std::unique_ptr<juce::ButtonParameterAttachment> loopAttachment;
    orv::RoundedButton keyFollowButton;
    std::unique_ptr<juce::ButtonParameterAttachment> keyFollowAttachment;
    std::unique_ptr<NumberParamSlider> attackSlider, decaySlider, crossFadeSlider;
    std::unique_ptr<RootNoteButton> rootNoteButton;
    std::unique_ptr<NumberParamSlider> pitchSlider;
    std::unique_ptr<TwoParamSlider> cutSlider;
    std::unique_ptr<NumberParamSlider> impactSlider, triggerDelaySlider;

    juce::RangedAudioParameter* loopOnParam = nullptr;
    juce::CriticalSection refreshLock;

private:
    /** Start, end, fades, loop, cross-fade, pitch, Impact, delay and cuts back to
        their starting values; the overlay's view range to the whole sample. */
    void resetSampleParameters();
    void setupToggle (orv::RoundedButton& button, const char* iconData, int iconSize);
    void setupImpact();
    void showEditMenu (const juce::MouseEvent& e);
    void handleOnMessageThread (int messageId);
    orv::Sampler* firstSampler() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};
