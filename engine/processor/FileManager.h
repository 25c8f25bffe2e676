#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** The process-wide owner of the data folder, below which the program keeps its
    presets, samples, sample database, settings, recordings, blobs, temporary files
    and circuit-model tables.

    The data folder is $RUMBLIX_DATA_DIR when that variable is set, otherwise
    $XDG_DATA_HOME/ORV/Rumblix (by default ~/.local/share/ORV/Rumblix). Created on
    the first getInstance, which makes sure the data folder, "Presets" and "Samples"
    exist ("Samples/Imported" too when "Samples" was missing); the other folders are
    made by their users. A folder that cannot be created is reported with one line
    on standard error, once however often it is asked for; the locations are handed
    out all the same. A data folder that cannot be created is that one line: what
    fails below it later is not reported.

    getInstance may be called from any thread; the three locations never change
    after construction and are read without a lock. Deleted at shutdown.
*/
class FileManager : public juce::DeletedAtShutdown
{
public:
    ~FileManager() override;

    /** Makes the folder (with its missing parents) unless it exists; on failure writes
        "Rumblix: cannot create folder <path> (<reason>)" to standard error, once per
        folder in a process, and returns false. For every user that creates a folder
        below the data folder. */
    static bool createFolder (const juce::File& folder);

    /** True when the file lies below a data folder that could not be created at start
        (and still is missing): its failures were reported with that one line. */
    static bool isBelowMissingDataFolder (const juce::File& file);

    /** Where the data folder is, from the environment; nothing is created. */
    static juce::File findDataFolder();

    /** The user impulse-response folder ("Impulses" under the data folder), created
        when missing. */
    static juce::File getImpulsesFolder();

    const juce::File dataFolder;
    const juce::File presetsFolder;
    const juce::File samplesFolder;

    JUCE_DECLARE_SINGLETON (FileManager, false)

private:
    FileManager();

    std::atomic<bool> dataFolderFailed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileManager)
};
