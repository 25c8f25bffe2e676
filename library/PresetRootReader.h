#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads what the library lists of a preset file, "name", "uuid", "pack" and
    "favorited", from the start tag of its root element, without the parser.

    A scan lists hundreds of presets of up to a megabyte each. The file is read once
    into memory and checked by GuardedXmlReader as a load checks it (so a damaged or
    hostile preset is reported when it is listed), then only the root's start tag is
    walked: attribute values are skipped byte by byte and only the listed ones are
    decoded, each cut to SafePaths::maxNameLength characters. No string or tree is made
    of the rest. Text before the root may be white space, an XML declaration,
    processing instructions and comments, as in a saved preset.

    Stateless; any thread.
*/
class PresetRootReader
{
public:
    /** A "PRESET" tree holding the listed properties the file's root has ("favorited"
        as a boolean); an invalid tree, with the reason in problem, when the file is
        missing, special, larger than maxFileBytes or does not open with a "PRESET"
        start tag. */
    static juce::ValueTree read (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem);

    /** The listed properties of a root start tag at the start of the text (after what
        may precede it); the text after the start tag is not looked at. */
    static juce::ValueTree readText (const char* text, size_t numBytes, juce::String& problem);
};
