#pragma once

#include "engine/parameters/XMLProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** One preset: the "PRESET" tree (the parameters, the user's connections, the effect
    slots, the macros and the sampler's sample) and the ".rumx" file it belongs to.

    A preset read from a file takes its "name" from the file name (without ".rumx"),
    or keeps the one it holds when the file was named after it (PresetFileNames::
    presetName: "Bass #1" in "Bass 1.rumx"), and its "pack" from the folder that holds
    the file, whatever the file text says.
    A file that cannot be read (missing, too large, not XML, refused by
    GuardedXmlReader, root not "PRESET") leaves the tree empty apart from "name" and "pack"; isReadable tells.

    Threads: presets of the library are used on the message thread; the tree is
    replaced under the provider's lock (XMLProvider). Property reads take no lock.
*/
class Preset : public XMLProvider
{
public:
    /** Largest preset file (and host state, which holds the same tree) that is read,
        in bytes. The embedded default preset takes 24 KB; one at GuardedXmlReader's
        element limit, thousands of connections included, stays under 1 MB. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    /** What a preset read from a file keeps of it. */
    enum class Contents
    {
        wholeTree,     ///< the tree as the file holds it (a preset to apply or edit)
        rootProperties ///< only what the library lists and searches, read from the root's start
                       ///< tag by PresetRootReader: "name", "uuid", "pack", "favorited"
    };

    /** Builds the preset of a file (which need not exist); an empty file gives an
        empty preset held in memory only. The library keeps its presets with what it
        lists only, since a preset is read again from its file to be loaded: its parsed
        tree lives no longer than its read. */
    explicit Preset (const juce::File& file = {}, Contents contents = Contents::wholeTree);

    juce::String getName() const { return state["name"].toString(); }
    juce::String getUuid() const { return state["uuid"].toString(); }
    juce::String getPack() const { return state["pack"].toString(); }
    bool isFavorited() const { return (bool) state.getProperty ("favorited", false); }

    /** True when the file was read into a "PRESET" tree. */
    bool isReadable() const noexcept { return readable; }

    /** Why the file could not be read; empty when it was, or for no file. */
    const juce::String& getReadProblem() const noexcept { return readProblem; }

    /** Sets the favourite flag in memory and, when the file exists, in the file (only
        that property changes there). A file that no longer reads as a preset is not
        rewritten. False when the file could not be updated. */
    bool setFavorited (bool favorited);

    /** Renames the preset and moves its file to the new name (made safe) in the same
        folder; the moved file's own tree is written back with the new name as typed
        and the pack. Refused (false, nothing changed) for an unusable name, when
        another file of that name exists or when the move fails. False as well when
        the moved file could not be rewritten with the new name (it then still holds
        the complete old text). */
    bool rename (const juce::String& newName);

    /** Reads a file into a "PRESET" tree; an invalid tree when it cannot be read (a
        missing or special file, too large, refused by GuardedXmlReader, not XML, root
        not "PRESET"), with the reason in problem when given. */
    static juce::ValueTree readTree (const juce::File& file, juce::String* problem = nullptr);

    /** True for a tree that can be applied to the engine: a "PRESET" with "PARAMS". */
    static bool isApplicable (const juce::ValueTree& tree);

    /** Completes a "PARAMS" tree against the host parameters before it is applied: a
        missing parameter of version hint 5 or more gets its default, an older missing
        one its present value, and a value that is not a finite number the default.
        Entries naming no parameter stay and are ignored. Message thread. */
    static void completeParams (juce::ValueTree& params, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** Sets one "PARAM" value (adding it when missing) in a preset file, leaving the
        rest of the file as it was. False, with the file untouched, when it does not read
        as a preset or cannot be written. */
    static bool writeParamToFile (const juce::File& file, const juce::String& parameterId, double value);

    /** The current name of a parameter of the earlier product family's presets; a name
        not in the conversion table comes back unchanged. */
    static juce::String translateLegacyParamName (const juce::String& legacyName);

    /** The ".rumx" file the preset belongs to; empty for a preset built in memory. */
    juce::File presetFile;

private:
    bool readable = false;
    juce::String readProblem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};
