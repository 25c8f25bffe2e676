/*
 * Turns untrusted names into single path components and keeps file operations below a given
 * folder. copyRegularFiles relies on isInside for every destination before it writes there.
 */
#include "SafePaths.h"

// Can return an empty string, for instance for "..", so callers need a fallback. "Kick: 1/2. "
// becomes "Kick_ 1_2. " and then "Kick_ 1_2".
juce::String SafePaths::toPathComponent (const juce::String& name)
{
    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto c : name)
    {
        const bool refused = c < 0x20 || c == 0x7f || juce::CharPointer_ASCII ("/\\<>:\"|?*").indexOf (c) >= 0;
        result << (refused ? juce::juce_wchar ('_') : c);
    }

    const auto dropTrailing = [] (juce::String text)
    {
        text = text.trim();
        while (text.endsWithChar ('.') || text.endsWithChar (' '))
            text = text.dropLastCharacters (1);
        return text;
    };

    result = dropTrailing (result);
    // The cut can expose a new dot or space at the end, so the ending is trimmed again.
    if (result.length() > maxComponentLength)
        result = dropTrailing (result.substring (0, maxComponentLength));

    return result;
}

juce::String SafePaths::lastPathComponent (const juce::String& path)
{
    // Without a separator both searches give -1, and the whole text is returned.
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (lastSeparator + 1);
}

bool SafePaths::isInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || !file.isAChildOf (folder))
        return false;

    // Walks up from the file, so a link at any level below the folder is refused; the folder
    // itself is not tested.
    for (auto element = file; element != folder; element = element.getParentDirectory())
        if (element.isSymbolicLink())
            return false;

    return true;
}

bool SafePaths::copyRegularFiles (const juce::File& source, const juce::File& target)
{
    if (!source.isDirectory() || source.isSymbolicLink())
        return false;

    if (!target.isDirectory() && target.createDirectory().failed())
        return false;

    bool ok = true;

    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& child = entry.getFile();
        if (child.isSymbolicLink())
            continue;

        const auto destination = target.getChildFile (child.getFileName());
        if (!isInside (destination, target))
        {
            ok = false;
            continue;
        }

        // The copy stands before "&& ok" so that an earlier failure does not stop the remaining
        // entries from being copied.
        if (child.isDirectory())
            ok = copyRegularFiles (child, destination) && ok;
        else if (child.existsAsFile())
            ok = !destination.isDirectory() && child.copyFileTo (destination) && ok;
    }

    return ok;
}
