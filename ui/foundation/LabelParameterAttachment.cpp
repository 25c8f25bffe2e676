/*
 * Keeps a label's text and a parameter in step. Parameter changes are formatted into the label,
 * with the parameter's short name in front if asked for; edited text is stripped of that name,
 * parsed and written back as one complete gesture.
 */
#include "LabelParameterAttachment.h"

#include "engine/parameters/ParamTextFunctions.h"
#include "engine/parameters/RangeHelpers.h"

namespace orv
{
namespace
{
// Used both to join name and value and to split them again, so the two directions agree.
const juce::String nameSeparator { ": " };
}

LabelParameterAttachment::LabelParameterAttachment (juce::RangedAudioParameter& p, juce::Label& l, bool showName,
                                                    juce::UndoManager*)
    : label (l),
      parameter (p),
      showParameterName (showName),
      range (RangeHelpers::normRangeFromFloatToDouble (p.getNormalisableRange())),
      attachment (p, [this] (float value) { parameterChanged (value); }, nullptr)
{
    // Both converters must be set before the initial update below, which formats the first text
    // with valueToText.
    textToValue = [this] (const juce::String& text)
    { return parameter.convertFrom0to1 (parameter.getValueForText (text)); };
    valueToText = [this] (float value) { return parameter.getText (parameter.convertTo0to1 (value), 0); };

    attachment.sendInitialUpdate();
    label.addListener (this);
}

LabelParameterAttachment::~LabelParameterAttachment()
{
    label.removeListener (this);
}

juce::String LabelParameterAttachment::getTextForValue (float value) const
{
    if (! showParameterName)
        return valueToText (value);

    return ParamHelpers::getShortParamName (parameter.getName (32)) + nameSeparator + valueToText (value);
}

void LabelParameterAttachment::parameterChanged (float value)
{
    // Restoring the earlier state, not false, keeps the flag set if calls nest.
    const auto wasUpdating = updating;
    updating = true;
    label.setText (getTextForValue (value), juce::dontSendNotification);
    updating = wasUpdating;

    if (onParameterUpdate)
        onParameterUpdate();
}

void LabelParameterAttachment::labelTextChanged (juce::Label*)
{
    if (updating)
        return;

    auto text = label.getText();

    // A number typed without the name prefix is taken as it is.
    if (showParameterName && text.contains (nameSeparator))
        text = text.fromFirstOccurrenceOf (nameSeparator, false, false);

    const auto value = textToValue (text);
    // If the typed value equals the current one, no parameter callback follows, so the label is
    // put back into its usual form here: with a short name of "Cutoff", typing "440" yields
    // "Cutoff: " and the formatted value.
    label.setText (getTextForValue (value), juce::dontSendNotification);
    attachment.setValueAsCompleteGesture (value);
}
} // namespace orv
