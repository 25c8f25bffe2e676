#pragma once

#include <juce_core/juce_core.h>

namespace guihelpers
{
/** The name a control shows for a parameter named "Group | Short": the trimmed part
    after the first "|" (further parts dropped); empty when the name has no "|";
    "N/A" for an empty name. Any thread. */
juce::String getParamDisplayName (const juce::String& parameterName);
} // namespace guihelpers
