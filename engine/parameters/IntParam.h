#pragma once

#include "ParamInfoProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orv
{
/** A whole-number host parameter (semitones, octaves, hertz, counts) with its
    int text pair and the engine's extra info. Always version hint 1.

    Modules read get() from the audio thread without a lock; built on the message
    thread while the processor is constructed.
*/
class IntParam : public juce::AudioParameterInt,
                 public ParamInfoProvider
{
public:
    using IntToText = std::function<juce::String (int, int)>;
    using TextToInt = std::function<int (const juce::String&)>;

    IntParam (const juce::String& parameterID,
              const juce::String& name,
              int minValue,
              int maxValue,
              int defaultValue,
              const juce::String& label,
              IntToText intToText,
              TextToInt textToInt,
              const ModuleInfo& moduleInfo,
              bool automatable,
              bool modulatable,
              const juce::String& modInputName);

    ~IntParam() override;

    bool isAutomatable() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntParam)
};
} // namespace orv
