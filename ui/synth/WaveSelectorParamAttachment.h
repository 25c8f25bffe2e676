#pragma once

#include "WaveSelectorOptionButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** Keeps a row of radio buttons and a choice parameter in step: button i of n stands
    for the normalised value i / (n - 1). A parameter value switches on the button of
    the nearest position (without writing back); a click writes the position of the
    button that is on as one complete gesture, even when the value does not change.

    Message thread only (juce::ParameterAttachment delivers host changes there).
*/
class WaveSelectorParamAttachment : private juce::Button::Listener
{
public:
    WaveSelectorParamAttachment (std::vector<std::unique_ptr<WaveSelectorOptionButton>>& buttons,
                                 juce::RangedAudioParameter& parameter);
    ~WaveSelectorParamAttachment() override;

    /** The button a parameter value (in the parameter's range) selects; -1 without buttons. */
    int indexForValue (float value) const;

private:
    void parameterChanged (float value);
    void buttonClicked (juce::Button* button) override;

    std::vector<std::unique_ptr<WaveSelectorOptionButton>>& buttons;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSelectorParamAttachment)
};
