/*
 * Finds hidden files left behind by saves that never finished and deletes the ones old enough to
 * be abandoned. The folder scan picks candidates by the marker alone, then the name check rebuilds
 * the target's name and holds it against the caller's wildcards. File type and age come last, so
 * the system is asked only about files whose names already fit.
 */
#include "OwnTemporaryFiles.h"

#include <sys/stat.h>

namespace
{
const juce::String marker { "_temp" };
constexpr int maxHexDigits = 8; // a 32-bit random number without leading zeros
} // namespace

bool OwnTemporaryFiles::isTemporaryName (const juce::String& fileName, const juce::StringArray& targetWildcards)
{
    if (! fileName.startsWithChar ('.'))
        return false;

    // ".<stem>_temp<hex><extension>": the extension is the target's, from its last dot.
    const auto dot = fileName.lastIndexOfChar ('.');
    // A leading dot alone starts no extension: ".notes_temp1f" gives the body "notes_temp1f" and
    // an empty extension.
    const auto body = dot > 0 ? fileName.substring (1, dot) : fileName.substring (1);
    const auto extension = dot > 0 ? fileName.substring (dot) : juce::String();

    // The last marker counts, since a target's own name may contain one: "a_temp_b_temp3f" splits
    // after "a_temp_b".
    const auto at = body.lastIndexOf (marker);
    if (at <= 0)
        return false;
    const auto digits = body.substring (at + marker.length());
    if (digits.isEmpty() || digits.length() > maxHexDigits || ! digits.containsOnly ("0123456789abcdef"))
        return false;

    // For ".Deep_temp3f2a9c01.rumx" the marker is at 4 in the body, so the name tried is
    // "Deep.rumx".
    const auto target = body.substring (0, at) + extension;
    for (const auto& wildcard : targetWildcards)
        if (target.matchesWildcard (wildcard, false))
            return true;
    return false;
}

int OwnTemporaryFiles::removeLeftovers (const juce::File& folder, const juce::StringArray& targetWildcards,
                                        bool recursive)
{
    if (folder == juce::File() || ! folder.isDirectory() || folder.isSymbolicLink())
        return 0;

    const auto now = juce::Time::getCurrentTime().toMilliseconds() / 1000;
    int removed = 0;
    juce::RangedDirectoryIterator entries (folder, recursive, "*" + marker + "*", juce::File::findFiles,
                                           juce::File::FollowSymlinks::no);
    for (const auto& entry : entries)
    {
        const auto& file = entry.getFile();
        if (! isTemporaryName (file.getFileName(), targetWildcards))
            continue;

        // The entry itself, never what a link names; a file changed lately may be a
        // save still under way.
        struct stat info {};
        // A change time in the future gives a negative age, which keeps the file.
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
            || now - (juce::int64) info.st_mtime < leftoverAgeSeconds)
            continue;

        if (file.deleteFile())
            ++removed;
    }
    return removed;
}
