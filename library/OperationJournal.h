#pragma once

#include "UniqueTempFolder.h"
#include "engine/voice/SampleDescriptor.h"
#include "shared/files/WriteRecorder.h"

/** The record of an import or an export under way, kept in the data folder so that
    what it has added can be taken back should the process be killed before it ends:
    the files and folders it made, the temporary files it was writing (wherever they
    lie: an export's are beside its target), the sample rows and the tags it added.

    The record is one line per step in the file "journal" of a working folder of its
    own below the data folder's "Temp" ("Journal-<hex>", a UniqueTempFolder, locked
    while its owner lives). Each line reaches the file before the step it names would
    leave anything not named (temporary files, rows and tags are recorded before,
    files and folders right after they are made). When the operation ends, failed or
    not, the object goes and the record with it: nothing is taken back.

    A record whose owner is gone (its folder no longer locked) is played back by the
    start-up clean-up (undo, through UniqueTempFolder::removeLeftovers): temporary
    files go, files made go (only inside the data folder), then the rows of the
    samples added (by uuid and local path), then the tags added that no row has as its
    primary tag any more, then the folders made, when they are empty. Only regular
    files are deleted, never through a symbolic link, and a temporary file only when
    it carries the hidden name the writer gives (OwnTemporaryFiles).

    Records may be made from any thread (the jobs of a folder import share one);
    undo runs on any thread.
*/
class OperationJournal : public WriteRecorder
{
public:
    /** Starts a record below the data folder's "Temp"; see isValid. */
    OperationJournal();
    /** The operation has ended: its record goes, and nothing is taken back. */
    ~OperationJournal() override;

    /** False when the record could not be made (getProblem says why). */
    bool isValid() const noexcept { return handle >= 0; }
    juce::String getProblem() const override;

    bool recordTemporaryFile (const juce::File& file) override;
    bool recordCreatedFile (const juce::File& file) override;
    bool recordCreatedFolder (const juce::File& folder) override;
    /** Before the sample's row is added. */
    bool recordSample (const orv::SampleDescriptor& sample);
    /** Before a tag is added that does not exist yet. */
    bool recordTag (const juce::String& name);

    /** The prefix of the working folders of records, for their folder names. */
    static constexpr const char* folderPrefix = "Journal";
    /** The longest line read back from a record: one holds at most a uuid and a path
        (4096 bytes on Linux), each at most three times longer escaped. A longer line
        is damage and is skipped. */
    static constexpr int maxLineBytes = 64 * 1024;

    /** What a playback took back. */
    struct Undone
    {
        int temporaryFiles = 0, files = 0, folders = 0, samples = 0, tags = 0;
        /** False when a row or tag could not be taken back (the database was not
            usable): the record is then kept for the next start. */
        bool complete = true;
    };

    /** Plays back the record in a working folder of the data folder's "Temp" whose
        owner is gone (the caller holds its lock, as removeLeftovers does); a folder
        that is not one of ours, or holds no record, is left alone. */
    static Undone undo (const juce::File& workingFolder);

private:
    bool append (const char* kind, const juce::String& value, const juce::String& second = {});

    UniqueTempFolder work;
    juce::File journalFile;
    int handle = -1;
    juce::String problem;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OperationJournal)
};
