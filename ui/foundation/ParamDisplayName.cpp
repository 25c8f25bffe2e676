/*
 * Splits the name at each "|" and picks by count: "Osc | Level" gives "Level".
 */
#include "ParamDisplayName.h"

namespace guihelpers
{
juce::String getParamDisplayName (const juce::String& parameterName)
{
    juce::StringArray parts;
    parts.addTokens (parameterName, "|", "");

    if (parts.isEmpty())
        return "N/A";
    if (parts.size() == 1)
        return {};
    return parts[1].trim();
}
} // namespace guihelpers
