#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orv
{
/** Binds a juce::Label to a host parameter both ways: the label shows the parameter's
    value text (optionally "Name: value"), and text typed into an editable label is
    parsed into the parameter as one complete gesture, after which the label is
    rewritten in the canonical form. Values in the conversion functions are real
    (denormalised) parameter values. No undo manager: typed edits are never recorded.

    Message thread only; parameter changes from other threads arrive through the
    inner juce::ParameterAttachment's asynchronous update. The label must outlive the
    attachment.
*/
class LabelParameterAttachment : private juce::Label::Listener
{
public:
    LabelParameterAttachment (juce::RangedAudioParameter& parameter, juce::Label& label, bool showParameterName,
                              juce::UndoManager* undoManager);
    ~LabelParameterAttachment() override;

    /** The display text for a real parameter value. */
    juce::String getTextForValue (float value) const;

    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (float)> valueToText;
    /** Called after every parameter-driven refresh of the label. */
    std::function<void()> onParameterUpdate;

private:
    void labelTextChanged (juce::Label*) override;
    void parameterChanged (float value);

    juce::Label& label;
    juce::RangedAudioParameter& parameter;
    bool showParameterName;
    juce::NormalisableRange<double> range;
    juce::ParameterAttachment attachment;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelParameterAttachment)
};
} // namespace orv
