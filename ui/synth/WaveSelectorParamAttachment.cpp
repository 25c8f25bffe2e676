/*
 * Links a parameter and a radio row in both directions. Host changes arrive in parameterChanged,
 * which switches a button on; clicks arrive in buttonClicked, which writes the parameter. The
 * updating flag stops the first path from triggering the second.
 */
#include "WaveSelectorParamAttachment.h"

WaveSelectorParamAttachment::WaveSelectorParamAttachment (
    std::vector<std::unique_ptr<WaveSelectorOptionButton>>& buttonsToUse, juce::RangedAudioParameter& parameterToUse)
    : buttons (buttonsToUse),
      parameter (parameterToUse),
      attachment (parameterToUse, [this] (float value) { parameterChanged (value); }, nullptr)
{
    // Runs before the listeners are added, so the starting value cannot come back as a click.
    attachment.sendInitialUpdate();

    for (auto& b : buttons)
        b->addListener (this);
}

WaveSelectorParamAttachment::~WaveSelectorParamAttachment()
{
    // The buttons must still exist here; WaveSelectorButtons ensures it by declaring its
    // attachment after them.
    for (auto& b : buttons)
        b->removeListener (this);
}

int WaveSelectorParamAttachment::indexForValue (float value) const
{
    const int count = (int) buttons.size();
    if (count == 0)
        return -1;

    // With five buttons, 0.6 gives 0.6 * 4 = 2.4, so button 2.
    const int index = juce::roundToInt (parameter.convertTo0to1 (value) * (float) (count - 1));
    return juce::jlimit (0, count - 1, index);
}

void WaveSelectorParamAttachment::parameterChanged (float value)
{
    const int index = indexForValue (value);
    if (index < 0)
        return;

    // The synchronous notification calls buttonClicked before setToggleState returns, while the
    // flag is still set.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    buttons[(size_t) index]->setToggleState (true, juce::sendNotificationSync);
}

void WaveSelectorParamAttachment::buttonClicked (juce::Button*)
{
    if (updating)
        return;

    const int count = (int) buttons.size();
    for (int i = 0; i < count; ++i)
    {
        if (! buttons[(size_t) i]->getToggleState())
            continue;

        // Button 3 of 5 gives 0.75; a single button gives 0 instead of dividing by zero.
        const float proportion = count > 1 ? (float) i / (float) (count - 1) : 0.0f;
        const float value = parameter.convertFrom0to1 (proportion);

        if (juce::approximatelyEqual (parameter.getValue(), parameter.convertTo0to1 (value)))
        {
            // The attachment skips unchanged values; a click on the selected wave is
            // still one gesture for the host.
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (parameter.getValue());
            parameter.endChangeGesture();
        }
        else
        {
            attachment.setValueAsCompleteGesture (value);
        }
        return;
    }
}
