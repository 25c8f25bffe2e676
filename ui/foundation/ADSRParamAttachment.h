#pragma once

#include "ADSRParamControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Binds an ADSRParamControl to its four host parameters (attack, decay, sustain,
    release). The control takes the parameters' ranges and current values; a drag of a
    point is one host gesture on that point's parameter; host changes move the points
    without being sent back, and nothing is written while the right mouse button is
    held.

    Values in the parameters' own units; message thread only (the framework's
    attachments deliver parameter changes there).
*/
class ADSRParamAttachment : public ADSRParamControl::Listener
{
public:
    ADSRParamAttachment (juce::RangedAudioParameter& attack, juce::RangedAudioParameter& decay,
                         juce::RangedAudioParameter& sustain, juce::RangedAudioParameter& release,
                         ADSRParamControl& control, juce::UndoManager* undoManager = nullptr);
    ~ADSRParamAttachment() override;

    void adsrValueChanged (ADSRParamControl*, int point) override;
    void adsrDragStarted (ADSRParamControl*, int point) override;
    void adsrDragEnded (ADSRParamControl*, int point) override;
    void adsrHoverStarted (ADSRParamControl*, int) override {}
    void adsrHoverEnded (ADSRParamControl*, int) override {}

private:
    void applyFromHost (int index, float value);
    juce::ParameterAttachment* attachmentFor (int point) noexcept;

    ADSRParamControl& control;
    juce::ParameterAttachment attackAttachment, decayAttachment, sustainAttachment, releaseAttachment;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRParamAttachment)
};
