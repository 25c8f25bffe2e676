#pragma once

#include <juce_core/juce_core.h>

/** Free functions on identifiers of modules, ports and parameters
    ("synth0-voice0-ADSR1-attack": level, group, module, name).

    Stateless; any thread may call them.
*/
namespace ParamHelpers
{
/** Rewrites the segments named in parts ("level", "group", "module") into their
    wildcard form: trailing digits and "*" dropped, one "*" appended. */
juce::String makeWildcardID (const juce::String& identifier, const juce::StringArray& parts);

/** Identifier of a parameter's modulation input: "*" in the group segment replaced by
    voiceCharacter, "ModIn" appended to the name segment. */
juce::String getModInputID (const juce::String& parameterId, const juce::String& voiceCharacter);

/** The first three segments, always joined with two separators. */
juce::String getModuleID (const juce::String& identifier);

/** The fourth segment, or empty text when there is none. */
juce::String getShortParamID (const juce::String& identifier);

/** Short name of a modulation destination; unknown names pass through unchanged. */
juce::String getShortDisplayName (const juce::String& shortParamId);
} // namespace ParamHelpers
