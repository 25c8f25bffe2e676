#include "SafePaths.h"

#include <sys/stat.h>

juce::String SafePaths::toPathComponent (const juce::String& name)
{
    // Cut first, then clean: past the leading blanks only maxComponentLength characters
    // are looked at, so a name of any length costs the same.
    const auto cleaned = [] (juce::juce_wchar c)
    {
        const bool refused = c < 0x20 || c == 0x7f || juce::CharPointer_ASCII ("/\\<>:\"|?*").indexOf (c) >= 0;
        return refused ? juce::juce_wchar ('_') : c;
    };

    auto text = name.getCharPointer();
    while (! text.isEmpty() && juce::CharacterFunctions::isWhitespace (cleaned (*text)))
        ++text;

    juce::juce_wchar kept[maxComponentLength + 1] = {};
    int length = 0;
    for (; length < maxComponentLength && ! text.isEmpty(); ++length)
        kept[length] = cleaned (text.getAndAdvance());

    auto result = juce::String (juce::CharPointer_UTF32 (kept), (size_t) length).trim();
    while (result.endsWithChar ('.') || result.endsWithChar (' '))
        result = result.dropLastCharacters (1);

    return result;
}

juce::String SafePaths::lastPathComponent (const juce::String& path)
{
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (lastSeparator + 1);
}

bool SafePaths::isInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || !file.isAChildOf (folder))
        return false;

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

        if (child.isDirectory())
            ok = copyRegularFiles (child, destination) && ok;
        else if (juce::String problem; isRegularFile (child))
            ok = copyRegularFile (child, destination, maxCopyBytes, problem) && ok;
    }

    return ok;
}

bool SafePaths::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool SafePaths::copyRegularFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes,
                                 juce::String& problem)
{
    problem.clear();
    if (! source.exists())
        problem = "missing";
    else if (! isRegularFile (source))
        problem = "not a regular file";
    else if (source.getSize() > maxBytes)
        problem = "larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";
    else if (target.isDirectory())
        problem = "a folder is in the way";
    else if (!target.deleteFile()) // a link in the target's place goes, not what it names
        problem = "the file in the way cannot be replaced";
    if (problem.isNotEmpty())
        return false;

    // The limit holds while copying too: a file that grows meanwhile is not followed.
    juce::FileInputStream in (source);
    bool copied = false;
    {
        juce::FileOutputStream out (target);
        if (in.openedOk() && out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            const auto written = out.writeFromInputStream (in, maxBytes + 1);
            out.flush();
            copied = written <= maxBytes && in.isExhausted() && out.getStatus().wasOk();
        }
    }

    if (! copied)
    {
        target.deleteFile();
        problem = "the copy failed";
    }
    return copied;
}
