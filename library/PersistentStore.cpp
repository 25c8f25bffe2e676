/*
 * Opens the sample database, sets up its tables and translates between table rows and sample
 * descriptors. Construction goes through a size check, the open, a lock probe, table creation and
 * the "Imported" tag, and stops early when the file is too large, cannot be opened or stays
 * locked. Afterwards each operation builds a fresh field set from the column lists below and runs
 * its statement on the shared connection. Text columns are matched by name, so the column lists
 * and the two record conversions have to agree.
 */
#include "PersistentStore.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"
#include "SqlRecordSet.h"
#include "SqlTable.h"
#include "engine/processor/FileManager.h"
#include "engine/voice/Sample.h"

#include <charconv>
#include <ctime>
#include <set>

JUCE_IMPLEMENT_SINGLETON (PersistentStore)

namespace
{
// The end marker has to stay last, since the array is handed to SqlFieldSet without a length.
// Column names must match the strings used in sampleFromRecord and sampleToRecord.
const SqlField samplesColumns[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "local_path", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "hash", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "uuid", SqlField::ordinary, SqlField::text, -1, 0 },
    { "midiNote", SqlField::ordinary, SqlField::text, -1, 0 },
    { "bpm", SqlField::ordinary, SqlField::text, -1, 0 },
    { "name", SqlField::ordinary, SqlField::text, -1, 0 },
    { "tags", SqlField::ordinary, SqlField::text, -1, 0 },
    { "type", SqlField::ordinary, SqlField::text, -1, 0 },
    { "detectedPitch", SqlField::ordinary, SqlField::real, -1, 0 },
    { "primaryTag", SqlField::ordinary, SqlField::text, -1, 0 },
    { "source", SqlField::ordinary, SqlField::text, -1, 0 },
    { "original_path", SqlField::ordinary, SqlField::text, -1, 0 },
    { "is_favorite", SqlField::ordinary, SqlField::boolean, -1, 0 },
    SqlField::endMarker(),
};

// One row per use, not per sample. lastUsed holds seconds since the epoch, written by
// addRecentSample and sorted on by getRecentSamples.
const SqlField recentSamplesColumns[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "uuid", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "name", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "primaryTag", SqlField::ordinary, SqlField::text, -1, 0 },
    { "midiNote", SqlField::ordinary, SqlField::text, -1, 0 },
    { "lastUsed", SqlField::ordinary, SqlField::time, -1, SqlField::notNull },
    SqlField::endMarker(),
};

// Nothing in this list makes name unique, so keeping a tag single is left to the insert in
// ensureTag.
const SqlField tagsColumns[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "name", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    SqlField::endMarker(),
};

// Tells two cases apart: a cell that is null reads as empty text, while a column the record does
// not have yields the fallback, which the callers set to the descriptor's own default.
juce::String textOf (const SqlRecord& record, const char* column, const juce::String& fallback)
{
    if (const auto* cell = record.getValue (column))
        return cell->isNull ? juce::String() : cell->text;

    return fallback;
}

// Writes eight decimals with a point whatever the locale, so 60.5 becomes "60.50000000". to_chars
// adds no terminating zero, which is why the length is passed on. A number too long for the 64
// characters becomes "0".
juce::String formatPitch (double value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 8);
    return result.ec == std::errc() ? juce::String (buffer, (size_t) (result.ptr - buffer)) : juce::String ("0");
}
} // namespace

// Delegates, so the default store passes the same size, lock and table checks as one on a given
// file.
PersistentStore::PersistentStore()
    : PersistentStore (FileManager::getInstance()->dataFolder.getChildFile (fileName))
{
}

// The order of steps matters: the size is tested before anything is opened, the lock is probed
// before tables are created, and the tag comes last because it needs the tags table. A missing
// file has size 0 and so passes the first test. An early return still leaves a constructed object
// whose operations fail.
PersistentStore::PersistentStore (const juce::File& databaseFile, int busyTimeoutMs)
{
    // Not opened at all: even a valid file this large would take its size in memory and
    // seconds at every start. It is left exactly as it is.
    if (const auto size = databaseFile.getSize(); size > maxFileBytes)
    {
        GuardedXmlReader::report ("cannot open the sample database " + databaseFile.getFullPathName(),
                                  juce::String (size / (1024 * 1024)) +
                                      " MB is more than any sample library holds (at most " +
                                      juce::String (maxFileBytes / (1024 * 1024)) +
                                      " MB); the file is left as it is and the sample library is empty");
        return;
    }

    if (database.open (databaseFile.getFullPathName(), busyTimeoutMs) != SqlDatabase::resultOk)
    {
        // When the data folder itself is missing, the failed open is passed over silently here;
        // the store is given up either way.
        if (!FileManager::isBelowMissingDataFolder (databaseFile))
            GuardedXmlReader::report ("cannot open the sample database " + databaseFile.getFullPathName(),
                                      database.getLastError() + "; the sample library is empty");
        return;
    }

    // The first read waits out a lock another program holds for a moment. One held
    // longer is given up on here, rather than every later statement waiting for it.
    if (database.run ("SELECT count(*) FROM sqlite_master", {}, nullptr).resultCode == SqlDatabase::resultBusy)
    {
        // Only a busy result ends the setup here. Any other error from the probe goes on to the
        // table setup, which records its own failure in setupError.
        database.close();
        GuardedXmlReader::report ("cannot open the sample database " + databaseFile.getFullPathName(),
                                  "another program keeps it locked (waited " + juce::String (busyTimeoutMs) +
                                      " ms); the sample library is empty until the next start");
        return;
    }

    createMissingTables();

    // ensureTag returns false both for a tag that is already there and for a failed insert, so
    // tagExists decides between them. On a new file the insert succeeds and the second call is
    // skipped; on a later start the insert adds nothing and tagExists answers true, so no error is
    // set.
    if (setupError.isEmpty() && !ensureTag ("Imported") && !tagExists ("Imported"))
        setupError = "cannot store the tag \"Imported\"";

    // Unlike the failures above, this one does not close the database; getSetupError keeps the
    // reason available.
    if (setupError.isNotEmpty())
        GuardedXmlReader::report ("cannot use the sample database " + databaseFile.getFullPathName(),
                                  setupError + "; the file is left as it is");
}

// clearSingletonInstance resets the singleton pointer only if it points at this object, so
// destroying a store made for another file leaves the process-wide one in place.
PersistentStore::~PersistentStore()
{
    database.close();
    clearSingletonInstance();
}

// Stops at the first table that cannot be created: if "recent_samples" fails, "tags" is not tried,
// and setupError names "recent_samples". Tables made before that stay, and one that already exists
// is not altered.
void PersistentStore::createMissingTables()
{
    struct TableDefinition
    {
        const char* name;
        std::unique_ptr<SqlFieldSet> fields;
    };

    TableDefinition tables[] = {
        { "samples", createSamplesFieldSet() },
        { "recent_samples", createRecentSamplesFieldSet() },
        { "tags", createTagsFieldSet() },
    };

    for (auto& definition : tables)
    {
        SqlTable table (database, definition.name, *definition.fields);
        if (!table.exists() && !table.create())
        {
            setupError = "cannot create the table " + juce::String (definition.name) + ": " + table.lastError;
            return;
        }
    }
}

juce::String PersistentStore::getSetupError() const
{
    return setupError;
}

std::unique_ptr<SqlFieldSet> PersistentStore::createSamplesFieldSet()
{
    return std::make_unique<SqlFieldSet> (samplesColumns);
}

std::unique_ptr<SqlFieldSet> PersistentStore::createRecentSamplesFieldSet()
{
    return std::make_unique<SqlFieldSet> (recentSamplesColumns);
}

std::unique_ptr<SqlFieldSet> PersistentStore::createTagsFieldSet()
{
    return std::make_unique<SqlFieldSet> (tagsColumns);
}

// Starts from a default descriptor and overwrites what the record has, so a record from a narrower
// query still gives a usable result. The bpm column is not carried over.
orv::SampleDescriptor PersistentStore::sampleFromRecord (const SqlRecord* record)
{
    orv::SampleDescriptor descriptor;
    if (record == nullptr)
        return descriptor;

    // The row id of the first key column, kept whole (64-bit).
    if (record->fieldSet != nullptr)
        if (const auto* keyField = record->fieldSet->getKeyField())
            if (const auto* key = record->getValue (keyField->name))
                if (!key->parseInt64 (descriptor.id))
                    descriptor.id = 0;

    // The name and primary tag go through limitName on reading, as they do when a manifest is
    // read, while sampleToRecord writes them as they are.
    descriptor.name = SafePaths::limitName (textOf (*record, "name", descriptor.name));
    descriptor.local_path = textOf (*record, "local_path", descriptor.local_path);
    descriptor.original_path = textOf (*record, "original_path", descriptor.original_path);
    descriptor.hash = textOf (*record, "hash", descriptor.hash);
    descriptor.uuid = textOf (*record, "uuid", descriptor.uuid);
    descriptor.midiNote = textOf (*record, "midiNote", descriptor.midiNote);
    descriptor.tags = textOf (*record, "tags", descriptor.tags);
    descriptor.type = textOf (*record, "type", descriptor.type);
    descriptor.primaryTag = SafePaths::limitName (textOf (*record, "primaryTag", descriptor.primaryTag));
    descriptor.source = textOf (*record, "source", descriptor.source);

    // A pitch cell that does not parse gives 0; a record without the column keeps the default.
    if (const auto* pitch = record->getValue ("detectedPitch"))
        if (!pitch->parseDouble (descriptor.detectedPitch))
            descriptor.detectedPitch = 0.0;

    // Only the text "1" counts as set, matching what sampleToRecord writes; null or other text
    // reads as not a favourite.
    if (const auto* favourite = record->getValue ("is_favorite"))
        descriptor.is_favorite = !favourite->isNull && favourite->text == "1";

    return descriptor;
}

// Counterpart of sampleFromRecord. A descriptor field added to only one of the two is lost between
// storing and loading. The row id is left out, so a stored descriptor's id has no influence on the
// new row.
void PersistentStore::sampleToRecord (SqlRecord* record, const orv::SampleDescriptor& descriptor)
{
    if (record == nullptr)
        return;

    record->setString ("name", descriptor.name);
    record->setString ("local_path", descriptor.local_path);
    record->setString ("original_path", descriptor.original_path);
    record->setString ("hash", descriptor.hash);
    record->setString ("uuid", descriptor.uuid);
    record->setString ("midiNote", descriptor.midiNote);
    record->setString ("tags", descriptor.tags);
    record->setString ("type", descriptor.type);
    record->setString ("detectedPitch", formatPitch (descriptor.detectedPitch));
    record->setString ("primaryTag", descriptor.primaryTag);
    record->setString ("source", descriptor.source);
    record->setString ("is_favorite", descriptor.is_favorite ? "1" : "0");
}

// Does no lookup by uuid first, so a caller that wants one row per sample has to check beforehand.
bool PersistentStore::addSample (const orv::SampleDescriptor& descriptor)
{
    const auto fields = createSamplesFieldSet();
    SqlTable table (database, "samples", *fields);

    SqlRecord record (table.recordSet.fields);
    sampleToRecord (&record, descriptor);
    return table.addRecord (&record);
}

std::vector<orv::SampleDescriptor> PersistentStore::getRecentSamples()
{
    std::vector<orv::SampleDescriptor> recent;
    if (!isOpen())
        return recent;

    const auto fields = createRecentSamplesFieldSet();
    // The inner query picks the ten ids and the outer one sorts again, because IN passes on no
    // order.
    SqlRecordSet rows (database, *fields);
    // Uses within the same second keep their order through the row id. The table keeps
    // every use: the newest ten are found by their time alone, and only their cells read.
    if (!rows.query ("SELECT " + rows.selectList()
                     + " FROM recent_samples WHERE _ID IN (SELECT _ID FROM recent_samples ORDER BY lastUsed DESC, _ID DESC "
                       "LIMIT 10) ORDER BY lastUsed DESC, _ID DESC LIMIT 10"))
        return recent;

    // Duplicates are dropped after the limit of ten rows. If the newest ten are six uses of one
    // sample and four of another, the result has two entries.
    std::set<juce::String> seen;
    for (auto& row : rows.records)
    {
        orv::SampleDescriptor descriptor;
        descriptor.name = SafePaths::limitName (textOf (row, "name", descriptor.name));
        descriptor.uuid = textOf (row, "uuid", descriptor.uuid);
        descriptor.primaryTag = SafePaths::limitName (textOf (row, "primaryTag", descriptor.primaryTag));
        descriptor.midiNote = textOf (row, "midiNote", descriptor.midiNote);

        // insert reports true only for a uuid not met before. As rows come newest first, the entry
        // kept carries the name and tag of the latest use.
        if (seen.insert (descriptor.uuid).second)
            recent.push_back (descriptor);
    }

    return recent;
}

// Adds a row on each call, also for a sample used before; getRecentSamples does the merging.
bool PersistentStore::addRecentSample (const orv::SampleDescriptor& descriptor)
{
    const auto fields = createRecentSamplesFieldSet();
    SqlTable table (database, "recent_samples", *fields);

    SqlRecord record (table.recordSet.fields);
    record.setString ("uuid", descriptor.uuid);
    record.setString ("name", descriptor.name);
    record.setString ("primaryTag", descriptor.primaryTag);
    record.setString ("midiNote", descriptor.midiNote);
    record.setString ("lastUsed", juce::String ((juce::int64) std::time (nullptr)));
    return table.addRecord (&record);
}

bool PersistentStore::addRecentSample (const orv::Sample& sample)
{
    return addRecentSample (sample.descriptor);
}

// False can also mean that the store is not open or the query failed, so it does not prove that
// the tag is absent.
bool PersistentStore::tagExists (const juce::String& name)
{
    if (!isOpen())
        return false;

    const auto fields = createTagsFieldSet();
    SqlRecordSet rows (database, *fields);
    // The name is bound as a parameter, so quotes in it need no escaping. A count gives one row
    // with one cell, which is read by position because it is no column of the table.
    if (!rows.query ("SELECT count(*) FROM tags WHERE name = ?", { SqlValue::of (name, SqlField::text) })
        || rows.records.empty() || rows.records.front().values.empty())
        return false;

    juce::int64 count = 0;
    return rows.records.front().values.front().parseInt64 (count) && count > 0;
}

// Inserts without looking for an existing tag of that name; ensureTag is the call that avoids a
// second row.
bool PersistentStore::addTag (const juce::String& name)
{
    const auto fields = createTagsFieldSet();
    SqlTable table (database, "tags", *fields);

    SqlRecord record (table.recordSet.fields);
    record.setString ("name", name);
    return table.addRecord (&record);
}

bool PersistentStore::ensureTag (const juce::String& name)
{
    // The check and the insert are one statement, so two threads cannot both add it.
    const auto fields = createTagsFieldSet();
    SqlRecordSet rows (database, *fields);
    // The name is bound twice, once as the value to insert and once for the check. When the tag
    // exists, the SELECT yields no row and the statement succeeds with 0 changes, so the count of
    // changes is what tells an insert from a tag already there.
    return rows.query ("INSERT INTO tags (name) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM tags WHERE name = ?)",
                       { SqlValue::of (name, SqlField::text), SqlValue::of (name, SqlField::text) })
        && rows.changes == 1;
}
