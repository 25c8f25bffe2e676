#pragma once

#include <juce_core/juce_core.h>

/** Turns names typed by the user (presets and packs) into file and folder names that
    stay inside the "Presets" folder.

    A safe name has no path separators or other characters that are illegal in file
    names, no control characters, no leading dots and no trailing dots or blanks, and
    fits a file-system name with room for ".rumx". An empty result means the name is
    unusable ("", ".", "..", or nothing but illegal characters) and must be refused.
    A dot inside a name is kept: "Mid.Bass" is the file "Mid.Bass.rumx".

    Pure functions; callable from any thread.
*/
struct PresetFileNames
{
    /** The preset file extension, with its dot. */
    static const juce::String extension;

    /** The longest safe name in UTF-8 bytes (file-system names allow 255). */
    static constexpr int maxNameBytes = 200;

    /** The typed name as a safe file or folder name; empty when unusable. */
    static juce::String toSafeName (const juce::String& typedName);

    /** The ".rumx" file name of a typed preset name: its safe form, with ".rumx" added
        unless it already ends with it (in any case); empty when unusable. */
    static juce::String toPresetFileName (const juce::String& typedName);

    /** The name a preset file is shown under: the given name (the one the file holds,
        or the one typed when it was saved) when the file was named after it, that is
        when its safe form is the file's name without ".rumx" and it fits on one line
        within SafePaths::maxNameLength characters; otherwise the file's name without
        its extension. A name so keeps the characters only a file name cannot hold
        ("Bass #1" in "Bass 1.rumx"), and a file renamed on disk renames its preset. */
    static juce::String presetName (const juce::String& givenName, const juce::File& file);

    /** The name with each accented Latin letter of U+00C0 to U+017F written as its
        base letter and combining mark: two names that differ only in how their accents
        are encoded (composed "\u00e9" or decomposed "e\u0301") give the same text. For
        comparing names; what is shown or written keeps its own form. */
    static juce::String decomposed (const juce::String& name);

    /** True when the file lies below the folder (the folder itself excluded). */
    static bool isInside (const juce::File& file, const juce::File& folder);
};
