/*
 * Builds an on/off parameter on JUCE's own bool class and answers the host's automation query from
 * ParamInfoProvider's flag.
 */
#include "BoolParam.h"

namespace orv
{
BoolParam::BoolParam (const juce::String& parameterID, const juce::String& name, int versionHint, bool defaultValue)
    : juce::AudioParameterBool (juce::ParameterID (parameterID, versionHint), name, defaultValue)
{
}

BoolParam::~BoolParam() = default;

bool BoolParam::isAutomatable() const
{
    return ParamInfoProvider::automatable;
}
} // namespace orv
