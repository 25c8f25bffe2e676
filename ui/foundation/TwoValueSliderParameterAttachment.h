#pragma once

#include "TwoValueSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Binds a TwoValueSlider to two host parameters: "low" drives the minimum and "high"
    the maximum. The slider takes the low parameter's range and both defaults (Alt
    alone is the single-click reset); each user change of the slider is one host
    gesture on both parameters; host changes move the thumbs without being sent back,
    and nothing is written while the right mouse button is held.

    Values in the parameters' own units; message thread only (the framework's
    attachments deliver parameter changes there).
*/
class TwoValueSliderParameterAttachment : private TwoValueSlider::Listener
{
public:
    TwoValueSliderParameterAttachment (juce::RangedAudioParameter& low, juce::RangedAudioParameter& high,
                                       TwoValueSlider& slider, juce::UndoManager* undoManager = nullptr);
    ~TwoValueSliderParameterAttachment() override;

private:
    void twoValueSliderValueChanged (TwoValueSlider*) override;
    void twoValueSliderDragStarted (TwoValueSlider*) override;
    void twoValueSliderDragEnded (TwoValueSlider*) override;
    void applyFromHost (bool isLow, float value);

    TwoValueSlider* slider;
    juce::ParameterAttachment lowAttachment, highAttachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoValueSliderParameterAttachment)
};
