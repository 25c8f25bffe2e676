#pragma once

#include "SqlDatabase.h"
#include "SqlFieldSet.h"
#include "SqlRecord.h"
#include "engine/voice/SampleDescriptor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace orv
{
class Sample;
}

/** The process-wide owner of the sample database "Rumblix.db" in the data folder,
    with its tables "samples", "recent_samples" and "tags".

    The first getInstance opens the file (creating it when missing), creates any of
    the three tables that is missing and makes sure the tag "Imported" exists. Other
    parts run their own statements on `database` through SqlTable and SqlRecordSet.
    A store whose file could not be opened (or is larger than any library) stays in
    place and every operation fails; that, and a file that is no usable database, is
    reported in one line. Cells longer than SqlDatabase::maxCellBytes are read cut.

    getInstance may be called from any thread (creation happens once, under a lock);
    it returns null only when called while the store itself is being built, so
    callers check it. The operations may run on several threads at once: each builds
    its own tables and record sets, and the connection runs one statement at a time.
*/
class PersistentStore : public juce::DeletedAtShutdown
{
public:
    /** The store on the data folder's "Rumblix.db". */
    PersistentStore();
    /** A store on any database file (the data folder's is the one getInstance uses).
        A file that another program keeps locked for longer than busyTimeoutMs is
        given up: reported in one line, and every operation fails. */
    explicit PersistentStore (const juce::File& databaseFile, int busyTimeoutMs = SqlDatabase::defaultBusyTimeoutMs);
    ~PersistentStore() override;

    static constexpr const char* fileName = "Rumblix.db";

    /** The largest database file opened, in bytes; a larger one is reported in one line
        and not opened, as a file that cannot be opened. The file holds the library's
        records only: a row is a name, a uuid, tags and two paths, under 1 KB in practice,
        so 256 MB is room for over 250 000 samples, more than any library has. */
    static constexpr juce::int64 maxFileBytes = 256 * 1024 * 1024;

    /** New field sets of the three tables, owned by the caller. */
    static std::unique_ptr<SqlFieldSet> createSamplesFieldSet();
    static std::unique_ptr<SqlFieldSet> createRecentSamplesFieldSet();
    static std::unique_ptr<SqlFieldSet> createTagsFieldSet();

    /** The descriptor of a samples row; the default descriptor for a null record. */
    static orv::SampleDescriptor sampleFromRecord (const SqlRecord* record);
    /** Fills a samples record from a descriptor ("_ID" and "bpm" stay null). */
    static void sampleToRecord (SqlRecord* record, const orv::SampleDescriptor& descriptor);

    /** Inserts a samples row for the descriptor; true when it was inserted. */
    bool addSample (const orv::SampleDescriptor& descriptor);
    /** Up to 10 recently used samples, most recent first, one per uuid (name, uuid,
        primary tag and MIDI note set); empty when the table cannot be read. */
    std::vector<orv::SampleDescriptor> getRecentSamples();
    /** Records one use of a sample now; true when the row was stored. */
    bool addRecentSample (const orv::SampleDescriptor& descriptor);
    bool addRecentSample (const orv::Sample& sample);
    /** True when a tag of exactly that (case-sensitive) name is stored. */
    bool tagExists (const juce::String& name);
    /** Inserts a tag row; true when it was inserted. */
    bool addTag (const juce::String& name);
    /** Adds the tag unless it exists, in one step: true when it was added now, false
        when it already existed or could not be stored. */
    bool ensureTag (const juce::String& name);

    /** Why setting up the tables failed after the file opened (empty when it did not). */
    juce::String getSetupError() const;

    SqlDatabase database;

    JUCE_DECLARE_SINGLETON (PersistentStore, false)

private:
    bool isOpen() const { return database.getResultCode() == SqlDatabase::resultOk; }
    void createMissingTables();

    juce::String setupError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PersistentStore)
};
