#pragma once

#include <juce_core/juce_core.h>

/** Unpacks a zip archive into a folder, entry by entry, refusing what could reach
    outside it or fill the disk.

    Before anything is written every entry is checked: symbolic links and special
    files, absolute names, drive names and components of dots only ("..", "...")
    refuse the whole archive, as do more entries or more declared bytes than the
    limits allow. The sizes are
    those of the central directory, which holds them also for entries written with a
    data descriptor; zip64 archives are not read (their entries declare 4 GB and are
    refused by the cap). While writing, an entry stops at its declared size: one that
    unpacks to more is refused before the excess reaches the disk, one that unpacks to
    less is damaged. Each entry is written whole or not at all (CompleteFileWriter): one
    the disk takes only part of fails the archive. Entries keep their relative folders;
    of two entries with one name the later wins. A file that is not a zip archive
    unpacks to nothing.

    The cap on the unpacked total is min (maxTotalBytes, max (floorBytes, maxExpansion
    x the archive's size)). Deflate shrinks WAV samples 1 to 3 times and preset XML
    10 to 20 times, so a real pack stays far below 100 times its archive, while a
    bomb of repeated bytes reaches about 1000 times. The floor of 64 MB (thousands of
    presets) keeps small packs of well-compressing text out of reach of the ratio; 1 GB
    holds about an hour of 24-bit stereo samples at 48 kHz, and an archive of several
    packs (bundleLimits) may hold 4 GB; a caller that imports them bounds the packs
    together (declaredBytes).

    The target must be a folder of the caller's own (see UniqueTempFolder); on failure
    it may hold part of the archive and the caller removes it. Blocking; any thread.
*/
class ArchiveExtractor
{
public:
    struct Limits
    {
        int maxEntries = 10000;
        /** The most an archive may unpack to, whatever its size. */
        juce::int64 maxTotalBytes = (juce::int64)1 << 30;
        /** Unpacked bytes allowed per byte of the archive, above the floor. */
        juce::int64 maxExpansion = 100;
        juce::int64 floorBytes = (juce::int64)64 << 20;
    };

    /** What to say of an archive that unpacked to nothing: JUCE reads a file that is
        not a zip archive, or one cut short before its directory, as one without entries. */
    static constexpr const char* noEntriesProblem =
        "the archive holds no entries (empty, truncated or not a zip archive)";

    /** The limits of an archive that holds pack archives rather than a pack. */
    static Limits bundleLimits();

    /** The most an archive of that size may unpack to under the limits. */
    static juce::int64 capFor (juce::int64 archiveBytes, const Limits& limits);

    /** The bytes the entries of an archive declare, read from its central directory
        without unpacking anything; 0 for a file that is not a zip archive. */
    static juce::int64 declaredBytes (const juce::File& archive);

    static juce::Result extract (const juce::File& archive, const juce::File& targetFolder);
    static juce::Result extract (const juce::File& archive, const juce::File& targetFolder, const Limits& limits);

    /** A name from an archive as problems quote it: one line of at most 120
        characters, control characters and direction marks shown as "?". */
    static juce::String quoteName (const juce::String& name);

    /** The entry name as a relative path with "/" separators, or an empty text when
        the name is empty, absolute, names a drive or holds a component made only of
        dots other than "." (such as ".." or "..."). */
    static juce::String checkEntryName (const juce::String& entryName);
};
