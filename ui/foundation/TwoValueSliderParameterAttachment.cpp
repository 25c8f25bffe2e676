/*
 * Keeps the two thumbs of a slider and two host parameters in step, with a guard flag that breaks
 * the loop between them. A host change goes through a ParameterAttachment callback into
 * applyFromHost, which moves one thumb; a user change arrives as a listener call and is written to
 * both parameters between the begin and end of a gesture.
 */
#include "TwoValueSliderParameterAttachment.h"

#include "engine/parameters/RangeHelpers.h"

TwoValueSliderParameterAttachment::TwoValueSliderParameterAttachment (juce::RangedAudioParameter& low,
                                                                      juce::RangedAudioParameter& high,
                                                                      TwoValueSlider& s, juce::UndoManager* undoManager)
    : slider (&s),
      lowAttachment (low, [this] (float v) { applyFromHost (true, v); }, undoManager),
      highAttachment (high, [this] (float v) { applyFromHost (false, v); }, undoManager)
{
    slider->setDoubleClickReturnValues (low.convertFrom0to1 (low.getDefaultValue()),
                                        high.convertFrom0to1 (high.getDefaultValue()), juce::ModifierKeys::altModifier);
    // The range has to be in place before the initial updates, because the slider constrains the
    // values it is given.
    slider->range = RangeHelpers::normRangeFromFloatToDouble (low.getNormalisableRange());
    lowAttachment.sendInitialUpdate();
    highAttachment.sendInitialUpdate();
    slider->addListener (this);
}

TwoValueSliderParameterAttachment::~TwoValueSliderParameterAttachment()
{
    slider->removeListener (this);
}

void TwoValueSliderParameterAttachment::applyFromHost (bool isLow, float value)
{
    // The synchronous notification calls twoValueSliderValueChanged before this scope ends, so the
    // flag is still set and nothing is echoed. An asynchronous one would arrive after the flag was
    // restored.
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    if (isLow)
        slider->setMinValue ((double) value, juce::sendNotificationSync);
    else
        slider->setMaxValue ((double) value, juce::sendNotificationSync);
}

void TwoValueSliderParameterAttachment::twoValueSliderValueChanged (TwoValueSlider*)
{
    if (ignoreCallbacks || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    lowAttachment.setValueAsPartOfGesture ((float) slider->getMinValue());
    highAttachment.setValueAsPartOfGesture ((float) slider->getMaxValue());
}

void TwoValueSliderParameterAttachment::twoValueSliderDragStarted (TwoValueSlider*)
{
    lowAttachment.beginGesture();
    highAttachment.beginGesture();
}

void TwoValueSliderParameterAttachment::twoValueSliderDragEnded (TwoValueSlider*)
{
    lowAttachment.endGesture();
    highAttachment.endGesture();
}
