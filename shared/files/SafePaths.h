#pragma once

#include "WriteRecorder.h"

#include <juce_core/juce_core.h>

/** File-name safety for everything the pack archives bring in: names taken from a
    manifest or an archive entry become at most one legal path component, and every
    write destination is checked to lie inside the folder it belongs to, with no
    symbolic link on the way.

    Stateless; any thread.
*/
class SafePaths
{
public:
    /** The longest component made, in characters. */
    static constexpr int maxComponentLength = 128;

    /** The longest name kept from a manifest, a preset or a database row, in
        characters: each such name ends up as at most one path component. */
    static constexpr int maxNameLength = maxComponentLength;

    /** The largest file copied into the library, in bytes. */
    static constexpr juce::int64 maxCopyBytes = 1024 * 1024 * 1024;

    /** The name as one legal path component: path separators, control characters (C0,
        DEL, C1, line and paragraph separators) and the characters other systems refuse
        (<>:"|?*) become "_", bidirectional formatting marks are dropped, surrounding
        blanks and trailing dots are dropped, and the result is cut to maxComponentLength.
        Only the first characters are looked at, so a name of any length is handled at
        once. Empty when nothing usable is left (an empty name, ".", "..", "..." or blanks). */
    static juce::String toPathComponent (const juce::String& name);

    /** A name read from a manifest, a preset or a database row, fit to be shown on one
        line: cut to maxNameLength characters, then, when it holds control characters or
        bidirectional formatting marks (which would break the line or show the text
        reversed), the marks are dropped, the controls become spaces, every run of
        blanks becomes one space and the ends are trimmed. A name without them is
        returned as it is. The cost does not grow with the name's length. */
    static juce::String limitName (const juce::String& name);

    /** True for a character that has no place in a name shown on one line: a control
        character (C0, DEL, C1, line and paragraph separators) or a bidirectional
        formatting mark. */
    static bool isUnfitForName (juce::juce_wchar c);

    /** The text after the last "/" or "\\" (the whole text when there is none). */
    static juce::String lastPathComponent (const juce::String& path);

    /** True when file lies strictly below folder and no existing element between them
        (file itself included, folder excluded) is a symbolic link. */
    static bool isInside (const juce::File& file, const juce::File& folder);

    /** True for an existing regular file: not a folder, device, pipe or socket. A
        symbolic link counts as what it names. */
    static bool isRegularFile (const juce::File& file);

    /** Copies a regular file of at most maxBytes to target, whole or not at all
        (CompleteFileWriter): target (replaced when it is a file, with createNew never)
        holds the whole copy, or what it held before when the copy fails, also when the
        disk took only part of it. Anything else is refused, with the reason in problem.
        What the copy makes is told to the recorder when one is given. */
    static bool copyRegularFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes,
                                 juce::String& problem,
                                 CompleteFileWriter::Mode mode = CompleteFileWriter::Mode::replace,
                                 WriteRecorder* recorder = nullptr);

    /** Copies the regular files below source into target, recreating sub-folders and
        merging with what target holds (files of the same relative name are replaced).
        Symbolic links and special files are skipped, never followed; nothing is written
        outside target. The files and folders made are told to the recorder when one is
        given. False when target cannot be made or a copy fails. */
    static bool copyRegularFiles (const juce::File& source, const juce::File& target,
                                  WriteRecorder* recorder = nullptr);
};
