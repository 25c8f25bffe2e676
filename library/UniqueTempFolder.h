#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** A working folder of one operation: a new folder below a parent (made when
    missing), named from a prefix and a random suffix so that no two operations share
    it, and deleted with its content, and nothing else, when the object goes.

    While the object lives it holds an exclusive lock on the folder, so that
    removeLeftovers (in this process or another) leaves it alone; a process that dies
    releases its locks, and its folders become leftovers.

    The folder is only deleted when this object created it. Used on one thread;
    removeLeftovers on any thread.
*/
class UniqueTempFolder
{
public:
    /** Makes parent/<prefix>-<random>; the prefix passes through
        SafePaths::toPathComponent ("work" when nothing of it is usable). */
    UniqueTempFolder (const juce::File& parent, const juce::String& prefix);
    ~UniqueTempFolder();

    /** False when the folder could not be made. */
    bool isValid() const noexcept { return created; }
    const juce::File& getFolder() const noexcept { return folder; }
    /** Why the folder could not be made ("cannot create <path>: <reason>"), else empty. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** Deletes the folders directly below parent that are named as this class names
        them and that no living object holds: what a killed or crashed operation left.
        A symbolic link is never followed nor removed; nothing happens when parent is a
        link. Each is first handed to beforeRemoving, when given, while it is held, so
        that nothing else takes it meanwhile; false from it keeps the folder. Returns
        the number of folders removed. */
    static int removeLeftovers (const juce::File& parent,
                                const std::function<bool (const juce::File&)>& beforeRemoving = {});

    /** Deletes folder when it is a folder (not a link) that holds nothing; what
        appears in it meanwhile keeps it. True when it was removed. */
    static bool removeIfEmpty (const juce::File& folder);

    /** True for a name of the form <stem>-<12 hexadecimal digits>. */
    static bool isWorkingFolderName (const juce::String& name);

private:
    juce::File folder;
    juce::String problem;
    bool created = false;
    int lockHandle = -1;

    JUCE_DECLARE_NON_COPYABLE (UniqueTempFolder)
};
