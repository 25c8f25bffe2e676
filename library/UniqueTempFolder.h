#pragma once

#include <juce_core/juce_core.h>

/** A working folder of one operation: a new folder below a parent (made when
    missing), named from a prefix and a random suffix so that no two operations share
    it, and deleted with its content, and nothing else, when the object goes.

    The folder is only deleted when this object created it. Used on one thread.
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

private:
    juce::File folder;
    bool created = false;

    JUCE_DECLARE_NON_COPYABLE (UniqueTempFolder)
};
