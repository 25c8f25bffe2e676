/*
 * Carries values both ways between the envelope control, which works in 0..1, and four parameters
 * in their own units. Host changes enter through applyFromHost, which stores the normalised value
 * and lays the control out again. Drags enter through the listener calls, which must come as
 * start, changes, end so that the writes fall inside a gesture. Points are numbered from 1 in
 * listener calls, while the control's arrays count from 0.
 */
#include "ADSRParamAttachment.h"

#include "engine/parameters/RangeHelpers.h"

ADSRParamAttachment::ADSRParamAttachment (juce::RangedAudioParameter& attack, juce::RangedAudioParameter& decay,
                                          juce::RangedAudioParameter& sustain, juce::RangedAudioParameter& release,
                                          ADSRParamControl& c, juce::UndoManager*)
    : control (c),
      attackAttachment (attack, [this] (float v) { applyFromHost (0, v); }, nullptr),
      decayAttachment (decay, [this] (float v) { applyFromHost (1, v); }, nullptr),
      sustainAttachment (sustain, [this] (float v) { applyFromHost (2, v); }, nullptr),
      releaseAttachment (release, [this] (float v) { applyFromHost (3, v); }, nullptr)
{
    // The ranges must be in place before the initial updates, because applyFromHost converts with
    // them.
    juce::RangedAudioParameter* parameters[] = { &attack, &decay, &sustain, &release };
    for (int i = 0; i < 4; ++i)
        control.ranges[(size_t) i] = RangeHelpers::normRangeFromFloatToDouble (parameters[i]->getNormalisableRange());

    attackAttachment.sendInitialUpdate();
    decayAttachment.sendInitialUpdate();
    sustainAttachment.sendInitialUpdate();
    releaseAttachment.sendInitialUpdate();
    control.addListener (this);
}

ADSRParamAttachment::~ADSRParamAttachment()
{
    control.removeListener (this);
}

juce::ParameterAttachment* ADSRParamAttachment::attachmentFor (int point) noexcept
{
    switch (point)
    {
        case 1: return &attackAttachment;
        case 2: return &decayAttachment;
        case 3: return &sustainAttachment;
        case 4: return &releaseAttachment;
        default: return nullptr;
    }
}

void ADSRParamAttachment::applyFromHost (int index, float value)
{
    // While this is set adsrValueChanged returns at once, so a host value cannot be sent back as
    // an edit.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    const auto& range = control.ranges[(size_t) index];
    // On an unskewed 0..10 range a host value of 2.5 is stored as 0.25.
    control.values[(size_t) index] = (float) juce::jlimit (0.0, 1.0, range.convertTo0to1 ((double) value));
    control.updateLayout();
}

void ADSRParamAttachment::adsrValueChanged (ADSRParamControl*, int point)
{
    if (updating || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    if (auto* attachment = attachmentFor (point))
    {
        const auto& range = control.ranges[(size_t) (point - 1)];
        // The limit keeps rounding in the conversion from leaving the parameter's range.
        const double value = juce::jlimit (range.start, range.end, range.convertFrom0to1 ((double) control.values[(size_t) (point - 1)]));
        // The parameter change comes back through the attachment's callback to applyFromHost, and
        // that is what moves the handle during a drag.
        attachment->setValueAsPartOfGesture ((float) value);
    }
}

void ADSRParamAttachment::adsrDragStarted (ADSRParamControl*, int point)
{
    if (auto* attachment = attachmentFor (point))
        attachment->beginGesture();
}

void ADSRParamAttachment::adsrDragEnded (ADSRParamControl*, int point)
{
    if (auto* attachment = attachmentFor (point))
        attachment->endGesture();
}
