/*
 * Builds a list parameter on JUCE's choice class, hands the text functions on to it, and answers
 * the host's automation query from ParamInfoProvider's flag.
 */
#include "ChoiceParam.h"

namespace orv
{
// The default index is limited to the list: with 3 choices, a default of 5 becomes 2. For an empty
// list the inner jmax turns -1 into 0, so the limits stay in order.
ChoiceParam::ChoiceParam (const juce::String& parameterID,
                          const juce::String& name,
                          const juce::StringArray& choices,
                          int versionHint,
                          int defaultIndex,
                          const juce::String& label,
                          IndexToText indexToText,
                          TextToIndex textToIndex)
    : juce::AudioParameterChoice (juce::ParameterID (parameterID, versionHint),
                                  name,
                                  choices,
                                  juce::jlimit (0, juce::jmax (0, choices.size() - 1), defaultIndex),
                                  juce::AudioParameterChoiceAttributes()
                                      .withLabel (label)
                                      .withStringFromValueFunction (std::move (indexToText))
                                      .withValueFromStringFunction (std::move (textToIndex)))
{
}

ChoiceParam::~ChoiceParam() = default;

bool ChoiceParam::isAutomatable() const
{
    return ParamInfoProvider::automatable;
}
} // namespace orv
