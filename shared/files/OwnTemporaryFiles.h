#pragma once

#include <juce_core/juce_core.h>

/** The hidden files our saves write before they replace their target, as
    juce::TemporaryFile (target, useHiddenFile) names them beside it:
    ".<target name without extension>_temp<1 to 8 lower-case hexadecimal digits>
    <target extension>", e.g. ".Deep_temp3f2a9c01.rumx" for "Deep.rumx". Such a file
    outlives its save only when the process was killed part-way: listings skip it and
    the start removes it. No other name is ever taken for one.

    Stateless; any thread.
*/
class OwnTemporaryFiles
{
public:
    /** Seconds since its last change after which a temporary file counts as left over:
        a younger one may belong to a save that another instance is making right now. */
    static constexpr int leftoverAgeSeconds = 60;

    /** True for the name of a temporary file made for a target whose file name matches
        one of the wildcards ("*.rumx", "settings.xml"; case-sensitive). */
    static bool isTemporaryName (const juce::String& fileName, const juce::StringArray& targetWildcards);

    /** Deletes the regular files directly in folder (at any depth when recursive) that
        carry a temporary name for one of the wildcards and were last changed at least
        leftoverAgeSeconds ago. Symbolic links are neither followed nor deleted, and
        nothing happens when folder is one. Returns the number of files deleted. */
    static int removeLeftovers (const juce::File& folder, const juce::StringArray& targetWildcards, bool recursive);
};
