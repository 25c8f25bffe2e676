#pragma once

#include <juce_core/juce_core.h>

/** The rule for preset and pack names typed by the user: refused when empty or when
    holding any of the twelve characters * . " / \ [ ] : ; | = ,
    What passes still becomes a file or folder name only through PresetFileNames.

    Pure functions; any thread.
*/
struct PresetNameRule
{
    /** The twelve characters a typed name may not hold. */
    static const juce::String forbiddenCharacters;

    static bool hasForbiddenCharacter (const juce::String& name);
    /** Not empty and free of the forbidden characters. */
    static bool isAcceptable (const juce::String& name);
};
