/*
 * Refuses typed names by content alone: "Bass 1" passes, while "Bass.1" fails on its dot.
 */
#include "PresetNameRule.h"

const juce::String PresetNameRule::forbiddenCharacters { "*.\"/\\[]:;|=," };

bool PresetNameRule::hasForbiddenCharacter (const juce::String& name)
{
    return name.containsAnyOf (forbiddenCharacters);
}

bool PresetNameRule::isAcceptable (const juce::String& name)
{
    return name.isNotEmpty() && ! hasForbiddenCharacter (name);
}
