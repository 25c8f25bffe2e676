/*
 * Keeps two routes between a value and its text: the JUCE base gets the text functions as passed,
 * perhaps empty, while getText and getValueForText use the members, where an empty one has been
 * replaced. The default goes through legalDefault on its way to the base.
 */
#include "FloatParam.h"

#include "ParamTextFunctions.h"

namespace orv
{
// The base is initialised before the members, so the text functions are copied into its attributes
// and only then moved into the members. Moving them earlier would leave the null checks below
// looking at emptied functions.
FloatParam::FloatParam (const juce::String& parameterID,
                        const juce::String& name,
                        juce::NormalisableRange<float> range,
                        int versionHint,
                        float defaultValue,
                        const juce::String& label,
                        juce::AudioProcessorParameter::Category category,
                        StringFromValue stringFromValueIn,
                        ValueFromString valueFromStringIn,
                        const ModuleInfo& moduleInfoIn,
                        bool automatableIn,
                        bool modulatableIn,
                        const juce::String& modInputNameIn)
    : juce::AudioParameterFloat (juce::ParameterID (parameterID, versionHint),
                                 name,
                                 range,
                                 legalDefault (range, defaultValue),
                                 juce::AudioParameterFloatAttributes()
                                     .withLabel (label)
                                     .withCategory (category)
                                     .withStringFromValueFunction (stringFromValueIn)
                                     .withValueFromStringFunction (valueFromStringIn)),
      ParamInfoProvider (modulatableIn, modInputNameIn, automatableIn, moduleInfoIn),
      stringFromValue (stringFromValueIn != nullptr ? std::move (stringFromValueIn) : ParamHelpers::getDefaultStringFromValue()),
      valueFromString (valueFromStringIn != nullptr ? std::move (valueFromStringIn) : ParamHelpers::getDefaultValueFromString())
{
}

FloatParam::~FloatParam() = default;

// Static, because it runs while the base is still being built.
float FloatParam::legalDefault (const juce::NormalisableRange<float>& range, float defaultValue)
{
    // The parameter tree starts from convertFrom0to1 (convertTo0to1 (snap (default)));
    // iterate that mapping to its fixed point so the JUCE value agrees with it exactly.
    auto value = range.snapToLegalValue (defaultValue);
    // Eight rounds are a cap, in case rounding makes the mapping swing between neighbouring
    // floats. A default of 0.001 in a range of 0.005 to 0.5 becomes 0.005 at the first snap.
    for (int i = 0; i < 8; ++i)
    {
        const auto next = range.convertFrom0to1 (range.convertTo0to1 (range.snapToLegalValue (value)));
        if (next == value)
            break;
        value = next;
    }
    return value;
}

juce::String FloatParam::getText (float normalisedValue, int maximumLength) const
{
    // The host passes 0..1 but the text functions work in the parameter's own units, hence the
    // conversion first.
    return stringFromValue (convertFrom0to1 (normalisedValue), maximumLength);
}

float FloatParam::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (valueFromString (text));
}

bool FloatParam::isAutomatable() const
{
    return ParamInfoProvider::automatable;
}
} // namespace orv
