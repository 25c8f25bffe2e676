#pragma once

#include "ParamInfoProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orv
{
/** A continuous host parameter in its own units (seconds, decibels, hertz, 0..1)
    with its value-to-text and text-to-value pair and the engine's extra info.

    A default outside the range, or off its grid, is moved to the nearest legal
    value before the JUCE base is built, so get(), the host and the parameter tree
    all start from the same value. Empty text functions fall back to
    ParamHelpers::getDefaultStringFromValue / getDefaultValueFromString; typed
    values are snapped and limited to the parameter's own range.

    Modules read get() from the audio thread without a lock; texts are made on any
    thread. Built on the message thread while the processor is constructed.
*/
class FloatParam : public juce::AudioParameterFloat,
                   public ParamInfoProvider
{
public:
    using StringFromValue = std::function<juce::String (float, int)>;
    using ValueFromString = std::function<float (const juce::String&)>;

    FloatParam (const juce::String& parameterID,
                const juce::String& name,
                juce::NormalisableRange<float> range,
                int versionHint,
                float defaultValue,
                const juce::String& label,
                juce::AudioProcessorParameter::Category category,
                StringFromValue stringFromValue,
                ValueFromString valueFromString,
                const ModuleInfo& moduleInfo,
                bool automatable,
                bool modulatable,
                const juce::String& modInputName);

    ~FloatParam() override;

    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;

    /** The value APVTS and the host will see for this default: snapped, limited to
        the range and stable under a round trip through the normalised form. */
    static float legalDefault (const juce::NormalisableRange<float>& range, float defaultValue);

private:
    StringFromValue stringFromValue;
    ValueFromString valueFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParam)
};
} // namespace orv
