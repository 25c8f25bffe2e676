#pragma once

#include <juce_core/juce_core.h>

/** Unpacks a zip archive into a folder, entry by entry, refusing what could reach
    outside it.

    Before anything is written every entry is checked: symbolic links and special
    files, absolute names, drive names and ".." components refuse the whole archive,
    as do more entries or more declared bytes than the limits allow. While writing,
    the bytes actually produced are counted against the same limit and must match
    each entry's declared size. Entries keep their relative folders; of two entries
    with one name the later wins. A file that is not a zip archive unpacks to nothing.

    The target must be a folder of the caller's own (see UniqueTempFolder); on failure
    it may hold part of the archive and the caller removes it. Blocking; any thread.
*/
class ArchiveExtractor
{
public:
    struct Limits
    {
        int maxEntries = 10000;
        juce::int64 maxTotalBytes = (juce::int64)4 << 30;
    };

    static juce::Result extract (const juce::File& archive, const juce::File& targetFolder);
    static juce::Result extract (const juce::File& archive, const juce::File& targetFolder, const Limits& limits);

    /** The entry name as a relative path with "/" separators, or an empty text when
        the name is empty, absolute, names a drive or holds a ".." component. */
    static juce::String checkEntryName (const juce::String& entryName);
};
