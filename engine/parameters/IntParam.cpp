/*
 * Builds a whole-number parameter on JUCE's int class and keeps the engine's extra info beside it
 * in ParamInfoProvider, whose flag then answers the host's automation query.
 */
#include "IntParam.h"

namespace orv
{
// JUCE asserts that minValue lies below maxValue. A default outside them is limited: 15 in a range
// of 0 to 12 starts at 12. The text functions are moved because no second copy is kept here,
// unlike in FloatParam.
IntParam::IntParam (const juce::String& parameterID,
                    const juce::String& name,
                    int minValue,
                    int maxValue,
                    int defaultValue,
                    const juce::String& label,
                    IntToText intToText,
                    TextToInt textToInt,
                    const ModuleInfo& moduleInfoIn,
                    bool automatableIn,
                    bool modulatableIn,
                    const juce::String& modInputNameIn)
    : juce::AudioParameterInt (juce::ParameterID (parameterID, 1),
                               name,
                               minValue,
                               maxValue,
                               juce::jlimit (minValue, maxValue, defaultValue),
                               juce::AudioParameterIntAttributes()
                                   .withLabel (label)
                                   .withStringFromValueFunction (std::move (intToText))
                                   .withValueFromStringFunction (std::move (textToInt))),
      ParamInfoProvider (modulatableIn, modInputNameIn, automatableIn, moduleInfoIn)
{
}

IntParam::~IntParam() = default;

bool IntParam::isAutomatable() const
{
    return ParamInfoProvider::automatable;
}
} // namespace orv
