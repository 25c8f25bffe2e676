/*
 * Turns names from outside into single path components or one-line labels, and copies folder trees
 * without following the links inside them. Both name functions limit the length first and sort
 * characters through classify, but replace control characters differently. A tree copy calls
 * itself for sub-folders, checks destinations with isInside and hands regular files to
 * copyRegularFile, which tests the source before opening it and writes through WriteRecorder. The
 * recorder is passed down unchanged and may be null.
 */
#include "SafePaths.h"

#include <sys/stat.h>

namespace
{
enum class NameCharacter
{
    plain,
    control,      // breaks the line where it is drawn
    directionMark // invisible, but reorders the text around it
};

// A space is plain but a tab is a control, so toPathComponent makes a tab "_" while limitName
// treats it as a blank.
NameCharacter classify (juce::juce_wchar c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
        return NameCharacter::control;

    if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c)
        return NameCharacter::directionMark;

    return NameCharacter::plain;
}
} // namespace

juce::String SafePaths::toPathComponent (const juce::String& name)
{
    // Cut first, then clean: past the leading blanks only maxComponentLength characters
    // are looked at, so a name of any length costs the same.
    const auto cleaned = [] (juce::juce_wchar c)
    {
        const bool refused =
            classify (c) == NameCharacter::control || juce::CharPointer_ASCII ("/\\<>:\"|?*").indexOf (c) >= 0;
        return refused ? juce::juce_wchar ('_') : c;
    };

    auto text = name.getCharPointer();
    // The test sees the cleaned character: a leading tab is already "_" here, so it ends the
    // skipping and stays in the result.
    while (! text.isEmpty() && juce::CharacterFunctions::isWhitespace (cleaned (*text)))
        ++text;

    // The loop counts characters read, not kept, so dropped marks use up the allowance too. The
    // spare element keeps the array zero-terminated even when all the others are filled.
    juce::juce_wchar kept[maxComponentLength + 1] = {};
    int length = 0;
    for (int looked = 0; looked < maxComponentLength && ! text.isEmpty(); ++looked)
        if (const auto c = text.getAndAdvance(); classify (c) != NameCharacter::directionMark)
            kept[length++] = cleaned (c);

    auto result = juce::String (juce::CharPointer_UTF32 (kept), (size_t) length).trim();
    // Dots and blanks can alternate at the end, so one loop removes both: "a. ." becomes "a" and
    // ".." becomes empty.
    while (result.endsWithChar ('.') || result.endsWithChar (' '))
        result = result.dropLastCharacters (1);

    return result;
}

bool SafePaths::isUnfitForName (juce::juce_wchar c)
{
    return classify (c) != NameCharacter::plain;
}

juce::String SafePaths::limitName (const juce::String& name)
{
    const auto cut = name.substring (0, maxNameLength);
    auto text = cut.getCharPointer();
    // Stops at the first unfit character. Reaching the end means there is none, and then even
    // doubled or outer blanks are kept.
    while (! text.isEmpty() && classify (*text) == NameCharacter::plain)
        ++text;
    if (text.isEmpty())
        return cut; // names already clean stay exactly as they are

    juce::String result;
    bool blank = false;
    for (text = cut.getCharPointer(); ! text.isEmpty();)
    {
        const auto c = text.getAndAdvance();
        const auto kind = classify (c);
        if (kind == NameCharacter::directionMark)
            continue;

        if (kind == NameCharacter::control || juce::CharacterFunctions::isWhitespace (c))
        {
            // A blank is only remembered here and written before the next visible character, so
            // "A", tab, space, "B", space becomes "A B" with nothing left at the end.
            blank = true;
            continue;
        }

        if (blank && result.isNotEmpty())
            result << ' ';
        blank = false;
        result += c;
    }

    return result;
}

juce::String SafePaths::lastPathComponent (const juce::String& path)
{
    // A missing separator gives -1, so with neither present the text is taken from index 0; a path
    // ending in a separator gives an empty name.
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (lastSeparator + 1);
}

bool SafePaths::isInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || !file.isAChildOf (folder))
        return false;

    // The isAChildOf test above guarantees that climbing reaches folder. Without it the loop might
    // never end, because the root is its own parent.
    for (auto element = file; element != folder; element = element.getParentDirectory())
        if (element.isSymbolicLink())
            return false;

    return true;
}

bool SafePaths::copyRegularFiles (const juce::File& source, const juce::File& target, WriteRecorder* recorder)
{
    if (!source.isDirectory() || source.isSymbolicLink())
        return false;

    if (!WriteRecorder::createFolder (recorder, target))
        return false;

    bool ok = true;

    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& child = entry.getFile();
        // Must come before isDirectory, which follows links: a linked folder would otherwise be
        // copied from outside source.
        if (child.isSymbolicLink())
            continue;

        const auto destination = target.getChildFile (child.getFileName());
        // Also catches a link that target already holds under this name. The entry is left out and
        // the result becomes false, but the remaining entries are still copied.
        if (!isInside (destination, target))
        {
            ok = false;
            continue;
        }

        // The copy stands left of "&& ok" so that it still runs after an earlier failure; the
        // other way round, one failure would skip all later copies.
        if (child.isDirectory())
            ok = copyRegularFiles (child, destination, recorder) && ok;
        else if (juce::String problem; isRegularFile (child))
            ok = copyRegularFile (child, destination, maxCopyBytes, problem, CompleteFileWriter::Mode::replace,
                                  recorder)
                 && ok;
    }

    return ok;
}

bool SafePaths::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool SafePaths::copyRegularFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes,
                                 juce::String& problem, CompleteFileWriter::Mode mode, WriteRecorder* recorder)
{
    // An empty problem is what lets the copy go ahead, so text left by the caller has to go first.
    problem.clear();
    if (! source.exists())
        problem = "missing";
    else if (! isRegularFile (source))
        problem = "not a regular file";
    else if (source.getSize() > maxBytes)
        problem = "larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";
    else if (target.isDirectory())
        problem = "a folder is in the way";
    if (problem.isNotEmpty())
        return false;

    // Opened only after the regular-file test, since opening a pipe could block. The copy below
    // asks for one byte above the limit to notice growth: with a limit of 10, a source now holding
    // 11 bytes yields 11 and fails.
    juce::FileInputStream in (source);
    if (! in.openedOk())
    {
        problem = "cannot be read (" + in.getStatus().getErrorMessage() + ")";
        return false;
    }

    // The limit holds while copying too: a file that grows meanwhile is not followed.
    // The target takes the copy's place only when all of it reached the disk; a link
    // in the target's place is replaced, never written through.
    const auto outcome = WriteRecorder::write (
        recorder, target,
        [&in, maxBytes] (juce::OutputStream& out)
        { return out.writeFromInputStream (in, maxBytes + 1) <= maxBytes && in.isExhausted(); },
        mode);

    if (! outcome.ok())
        problem = "the copy failed: " + outcome.problem;
    return outcome.ok();
}
