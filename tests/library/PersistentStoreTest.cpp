/*
 * Runs the sample store against real SQLite files in temporary folders and checks what lands in
 * its tables. Most tests share a fixture that opens a fresh store for each of them, while the
 * first goes through the singleton and the application's data folder. The helpers read the tables
 * with their own queries, so what the store wrote is not judged by the store's own query methods
 * alone. Tests that reopen, resize or lock the file first reset the store, because its connection
 * must be gone before the file is handled from outside.
 */
#include "library/PersistentStore.h"
#include "shared/files/SafePaths.h"
#include "library/SqlRecordSet.h"
#include "library/SqlTable.h"

#include "engine/processor/FileManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace
{
// The name also goes into local_path, so an awkward name tests two columns at once. Tags, type and
// source are not set and keep the descriptor's own defaults.
orv::SampleDescriptor makeSample (const juce::String& uuid, const juce::String& name)
{
    orv::SampleDescriptor descriptor;
    descriptor.uuid = uuid;
    descriptor.name = name;
    descriptor.local_path = "Imported/" + name + ".wav";
    descriptor.hash = "hash-" + uuid;
    descriptor.midiNote = "45";
    descriptor.primaryTag = "Bass";
    return descriptor;
}

// The tags field set merely gives the rows a shape. The table name is taken from the first cell by
// position, and the sorting makes the joined list comparable with a fixed string.
juce::StringArray tableNames (SqlDatabase& database)
{
    const auto fields = PersistentStore::createTagsFieldSet();
    SqlRecordSet rows (database, *fields);
    rows.query ("select name from sqlite_master where type = 'table' order by name");
    juce::StringArray names;
    for (auto& row : rows.records)
        names.add (row.values[0].text);
    return names;
}

// Returns the first cell of the first row as a number, or -1 if the query fails or yields no row,
// so that a failure cannot pass for a count of 0. One value is bound, so the SQL needs one
// placeholder, even when a caller wants to count all rows.
int countRows (SqlDatabase& database, const juce::String& sql, const juce::String& parameter)
{
    const auto fields = PersistentStore::createTagsFieldSet();
    SqlRecordSet rows (database, *fields);
    if (!rows.query (sql, { SqlValue::of (parameter, SqlField::text) }) || rows.records.empty())
        return -1;
    return rows.records[0].values[0].text.getIntValue();
}

// A failed query is reported but does not stop the caller, which is why callers check the number
// of rows before they index into the result.
std::vector<orv::SampleDescriptor> readSamples (SqlDatabase& database)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlRecordSet rows (database, *fields);
    EXPECT_TRUE (rows.query ("SELECT * FROM samples ORDER BY primaryTag, name")) << rows.lastError;
    std::vector<orv::SampleDescriptor> samples;
    for (auto& row : rows.records)
        samples.push_back (PersistentStore::sampleFromRecord (&row));
    return samples;
}

// The order of the members matters, as they are initialised in the order of declaration: the path
// is chosen, then the folder is made, then the store opens its file inside it.
class PersistentStoreTest : public ::testing::Test
{
protected:
    // The store has to go first so that its file is closed before the folder is deleted. Left to
    // the automatic destruction of members, it would close only after this body had run.
    ~PersistentStoreTest() override
    {
        store.reset();
        folder.deleteRecursively();
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("rumblix-store-test", {}, false);
    // Kept as a member so that the folder is created between the two others. A store whose parent
    // folder is missing cannot open its file, as a later test shows.
    const bool folderMade = folder.createDirectory().wasOk();
    std::unique_ptr<PersistentStore> store = std::make_unique<PersistentStore> (folder.getChildFile (PersistentStore::fileName));
};
} // namespace

TEST (PersistentStore, FirstUseCreatesTheDatabaseInTheDataFolderWithAllTables)
{
    auto* store = PersistentStore::getInstance();
    ASSERT_NE (store, nullptr);
    // A second call must hand out the same store and not open the file again.
    EXPECT_EQ (PersistentStore::getInstance(), store);

    EXPECT_TRUE (FileManager::getInstance()->dataFolder.getChildFile ("Rumblix.db").existsAsFile());
    EXPECT_EQ (store->database.getResultCode(), SqlDatabase::resultOk);
    EXPECT_TRUE (store->getSetupError().isEmpty());
    EXPECT_EQ (tableNames (store->database).joinIntoString (","), "recent_samples,samples,tags");
    EXPECT_EQ (countRows (store->database, "select count(*) from tags where name = ?", "Imported"), 1);

    // This expectation, like the exact table list above, depends on a data folder that holds no
    // earlier data.
    EXPECT_TRUE (store->getRecentSamples().empty());
    EXPECT_TRUE (store->addSample (makeSample ("u1", "first")));

    PersistentStore::deleteInstance();
    // Asks without creating, because getInstance would build a new store and hide whether the old
    // one was dropped.
    EXPECT_EQ (PersistentStore::getInstanceWithoutCreating(), nullptr);
}

TEST_F (PersistentStoreTest, SampleRowsRoundTripEveryFieldVerbatim)
{
    // The texts hold a quote followed by SQL, the LIKE wildcards, a lone apostrophe and non-ASCII
    // letters. Each would come back changed, or break the statement, if values were pasted into
    // the SQL. The last literal is split because the "e" would otherwise be read as part of the
    // hex escape before it.
    const char* const hostile[] = { "a'); DROP TABLE samples;--", "100%_", "it's", "Gr\xc3\xbc\xc3\x9f" "e" };

    std::vector<orv::SampleDescriptor> written;
    for (auto* text : hostile)
    {
        auto descriptor = makeSample (juce::String::fromUTF8 (text) + "-uuid", juce::String::fromUTF8 (text));
        descriptor.tags = juce::String::fromUTF8 (text) + ",Bass";
        descriptor.type = "one-shot";
        descriptor.source = juce::String::fromUTF8 (text);
        descriptor.original_path = "/home/user/" + juce::String::fromUTF8 (text) + ".wav";
        descriptor.detectedPitch = 110.12345678;
        // The size is read before the row is appended, so rows 0 and 2 are favourites and rows 1
        // and 3 are not. That is where the count of 2 at the end comes from.
        descriptor.is_favorite = written.size() % 2 == 0;
        ASSERT_TRUE (store->addSample (descriptor)) << text;
        written.push_back (descriptor);
    }

    auto read = readSamples (store->database);
    ASSERT_EQ (read.size(), written.size());
    // Both lists are sorted with the same comparison, so the test does not depend on how SQLite
    // orders non-ASCII text.
    std::sort (written.begin(), written.end(), [] (auto& a, auto& b) { return a.name.compare (b.name) < 0; });
    std::sort (read.begin(), read.end(), [] (auto& a, auto& b) { return a.name.compare (b.name) < 0; });

    for (size_t i = 0; i < read.size(); ++i)
    {
        // The id is given by the database, so there is no written value to compare it with.
        EXPECT_GT (read[i].id, 0);
        EXPECT_EQ (read[i].name, written[i].name);
        EXPECT_EQ (read[i].uuid, written[i].uuid);
        EXPECT_EQ (read[i].local_path, written[i].local_path);
        EXPECT_EQ (read[i].original_path, written[i].original_path);
        EXPECT_EQ (read[i].hash, written[i].hash);
        EXPECT_EQ (read[i].midiNote, written[i].midiNote);
        EXPECT_EQ (read[i].tags, written[i].tags);
        EXPECT_EQ (read[i].type, written[i].type);
        EXPECT_EQ (read[i].primaryTag, written[i].primaryTag);
        EXPECT_EQ (read[i].source, written[i].source);
        EXPECT_DOUBLE_EQ (read[i].detectedPitch, written[i].detectedPitch);
        EXPECT_EQ (read[i].is_favorite, written[i].is_favorite);
    }

    EXPECT_EQ (countRows (store->database, "select count(*) from samples where bpm is null and hash <> ?", ""), 4)
        << "bpm is never written";
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlRecordSet favourites (store->database, *fields);
    ASSERT_TRUE (favourites.query ("SELECT * FROM samples WHERE is_favorite = 1"));
    EXPECT_EQ (favourites.records.size(), 2u);
}

TEST_F (PersistentStoreTest, ReadsNullsAndOddCellsAsTheDefaultsSay)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlRecordSet rows (store->database, *fields);
    // Selecting literals puts cells in the rows that addSample would not write, without touching a
    // table. The values are matched to fields by position, so each select must list as many values
    // as the field set has columns.
    ASSERT_TRUE (rows.query ("select 4294967301, 'p', 'h', 'u', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
                             "union all select 2, 'p', 'h', 'u', NULL, NULL, 'n', NULL, NULL, 'abc', NULL, NULL, NULL, 'true' "
                             "union all select 3, 'p', 'h', 'u', NULL, NULL, 'n', NULL, NULL, NULL, NULL, NULL, NULL, '1'"));
    ASSERT_EQ (rows.records.size(), 3u);

    const auto nulls = PersistentStore::sampleFromRecord (&rows.records[0]);
    EXPECT_EQ (nulls.id, 4294967301LL) << "row ids are kept whole, never cut to 32 bits";
    // A NULL cell reads as empty text, 0.0 or false. That differs from a record that is absent or
    // lacks the column, where the defaults checked further down apply.
    EXPECT_EQ (nulls.name, "");
    EXPECT_EQ (nulls.primaryTag, "");
    EXPECT_EQ (nulls.detectedPitch, 0.0);
    EXPECT_FALSE (nulls.is_favorite);

    const auto odd = PersistentStore::sampleFromRecord (&rows.records[1]);
    EXPECT_EQ (odd.detectedPitch, 0.0);
    // Of the two texts tried in the last column, 'true' does not make a favourite and '1' does.
    EXPECT_FALSE (odd.is_favorite);
    EXPECT_TRUE (PersistentStore::sampleFromRecord (&rows.records[2]).is_favorite);

    // A null record, and a record without most columns, keep the defaults.
    const auto none = PersistentStore::sampleFromRecord (nullptr);
    EXPECT_EQ (none.name, "not-set");
    EXPECT_EQ (none.primaryTag, "Imported");
    EXPECT_EQ (none.source, "user");
    const auto tagFields = PersistentStore::createTagsFieldSet();
    // This record has the columns of the tags table, so the name can be set while source has no
    // column at all and keeps its default.
    SqlRecord narrow (*tagFields);
    narrow.setString ("name", "only a name");
    const auto partial = PersistentStore::sampleFromRecord (&narrow);
    EXPECT_EQ (partial.name, "only a name");
    EXPECT_EQ (partial.source, "user");
    // There is no result to check: the call has to accept a null record and return.
    PersistentStore::sampleToRecord (nullptr, partial);
}

TEST_F (PersistentStoreTest, LargeRowIdsAreFoundAndUpdatedExactly)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlTable table (store->database, "samples", *fields);
    // The two ids are alike in their lower 32 bits, as 4294967301 - 4294967296 = 5. If an id were
    // cut to 32 bits anywhere on the way, the update below would reach row 5.
    for (auto id : { "5", "4294967301" })
    {
        SqlRecord record (table.recordSet.fields);
        PersistentStore::sampleToRecord (&record, makeSample (juce::String ("u") + id, "s"));
        record.setString ("_ID", id);
        ASSERT_TRUE (table.addRecord (&record)) << table.lastError;
    }

    auto* found = table.findFirst ("uuid", "u4294967301");
    ASSERT_NE (found, nullptr);
    auto descriptor = PersistentStore::sampleFromRecord (found);
    ASSERT_EQ (descriptor.id, 4294967301LL);

    descriptor.name = "renamed";
    SqlRecord update (table.recordSet.fields);
    PersistentStore::sampleToRecord (&update, descriptor);
    // The id is passed as text made from the full 64-bit value, and it is what tells updateRecord
    // which row to change.
    update.setString ("_ID", juce::String (descriptor.id));
    ASSERT_TRUE (table.updateRecord (update)) << table.lastError;

    // The row with id 5 must keep its name, which shows that the update did not go astray.
    EXPECT_EQ (PersistentStore::sampleFromRecord (table.findFirst ("uuid", "u5")).name, "s");
    EXPECT_EQ (PersistentStore::sampleFromRecord (table.findFirst ("uuid", "u4294967301")).name, "renamed");
}

TEST_F (PersistentStoreTest, RecentSamplesAreNewestFirstOnePerUuid)
{
    EXPECT_TRUE (store->getRecentSamples().empty());

    const auto once = makeSample ("same", "it's the one");
    ASSERT_TRUE (store->addRecentSample (once));
    // Adding the same sample again succeeds, yet the list below shows its uuid once.
    ASSERT_TRUE (store->addRecentSample (once));
    auto recent = store->getRecentSamples();
    ASSERT_EQ (recent.size(), 1u);
    EXPECT_EQ (recent[0].name, "it's the one");
    EXPECT_EQ (recent[0].primaryTag, "Bass");
    EXPECT_EQ (recent[0].midiNote, "45");
    EXPECT_EQ (recent[0].source, "user");

    // Eleven other samples, then the ninth again: the ten newest rows hold it twice.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE (store->addRecentSample (makeSample ("s" + juce::String (i), "n" + juce::String (i))));
    ASSERT_TRUE (store->addRecentSample (makeSample ("s8", "n8")));

    recent = store->getRecentSamples();
    juce::StringArray uuids;
    for (auto& descriptor : recent)
        uuids.add (descriptor.uuid);
    // The ten newest rows are s8, s10, s9, s8, s7, s6, s5, s4, s3 and s2. Repeats are dropped
    // after that limit is applied and the newest one stays, so nine remain and s1 does not move up
    // to fill the gap.
    EXPECT_EQ (uuids.joinIntoString (","), "s8,s10,s9,s7,s6,s5,s4,s3,s2");
}

TEST_F (PersistentStoreTest, HugeNamesInRowsAreCutToTheLengthOfAFolderName)
{
    const auto huge = juce::String::repeatedString ("n", 1024 * 1024);
    auto sample = makeSample ("long", huge);
    sample.primaryTag = huge;
    // The full names are handed to the store, and both tables are then read back in different
    // ways, so the limit has to hold on both paths.
    ASSERT_TRUE (store->addSample (sample));
    ASSERT_TRUE (store->addRecentSample (sample));

    const auto capped = huge.substring (0, SafePaths::maxNameLength);
    const auto rows = readSamples (store->database);
    const auto recent = store->getRecentSamples();
    // Both sizes are checked before the loop takes the first element of each list.
    ASSERT_EQ (rows.size(), 1u);
    ASSERT_EQ (recent.size(), 1u);
    for (const auto& read : { rows[0], recent[0] })
    {
        EXPECT_EQ (read.name, capped);
        EXPECT_EQ (read.primaryTag, capped);
        EXPECT_EQ (read.uuid, "long");
    }
}

TEST_F (PersistentStoreTest, NamesWithLineBreaksOrDirectionMarksAreReadOnOneLine)
{
    // The line feed and the right-to-left mark after it turn into one space, which gives "kick
    // vaw.exe".
    auto sample = makeSample ("spoofed", juce::String::fromUTF8 ("kick\n\xe2\x80\xae" "vaw.exe"));
    // The escape character and the line separator U+2028 each become a space. The "[2J" after the
    // escape is ordinary text and stays, so the result is "Bass [2J Line".
    sample.primaryTag = juce::String::fromUTF8 ("Bass\x1b[2J\xe2\x80\xa8Line");
    ASSERT_TRUE (store->addSample (sample));
    ASSERT_TRUE (store->addRecentSample (sample));

    const auto rows = readSamples (store->database);
    const auto recent = store->getRecentSamples();
    ASSERT_EQ (rows.size(), 1u);
    ASSERT_EQ (recent.size(), 1u);
    for (const auto& read : { rows[0], recent[0] })
    {
        EXPECT_EQ (read.name, "kick vaw.exe");
        EXPECT_EQ (read.primaryTag, "Bass [2J Line");
        EXPECT_EQ (read.uuid, "spoofed");
    }
}

TEST_F (PersistentStoreTest, TagsAreAddedOnceEvenUnderConcurrency)
{
    EXPECT_TRUE (store->tagExists ("Imported"));
    EXPECT_FALSE (store->tagExists ("imported")) << "names are case-sensitive";
    // The result tells whether this call added the tag, so it is false for a tag that is already
    // there.
    EXPECT_FALSE (store->ensureTag ("Imported"));

    EXPECT_FALSE (store->tagExists ("100%_"));
    EXPECT_TRUE (store->ensureTag ("100%_"));
    EXPECT_TRUE (store->tagExists ("100%_"));
    // As a LIKE pattern, "100%" would match the stored "100%_". The answer is false because names
    // are compared as plain text.
    EXPECT_FALSE (store->tagExists ("100%"));

    // Eight threads ask for the same tag through one store. Looking for it and inserting it must
    // act as one step, or two threads could both find it missing and both add it.
    std::atomic<int> added { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&]
                              {
                                  if (store->ensureTag ("a'); DROP TABLE tags;--"))
                                      ++added;
                              });
    for (auto& thread : threads)
        thread.join();

    // Reading the counter after the joins gives the final number: one thread added the tag and
    // seven found it there.
    EXPECT_EQ (added.load(), 1);
    EXPECT_EQ (countRows (store->database, "select count(*) from tags where name = ?", "a'); DROP TABLE tags;--"), 1);
    // The three tags are "Imported", "100%_" and the one the threads added.
    EXPECT_EQ (countRows (store->database, "select count(*) from tags where name <> ?", ""), 3);
}

TEST_F (PersistentStoreTest, AnExistingDatabaseGetsOnlyItsMissingTables)
{
    SqlDatabase& database = store->database;
    // This row has to outlive the reopening, which shows that the existing tables are not made
    // anew.
    ASSERT_TRUE (store->addSample (makeSample ("kept", "kept")));
    const auto recentFields = PersistentStore::createRecentSamplesFieldSet();
    SqlTable recent (database, "recent_samples", *recentFields);
    ASSERT_TRUE (recent.deleteAll());
    SqlRecordSet drop (database, *recentFields);
    ASSERT_TRUE (drop.query ("drop table recent_samples"));
    store.reset();

    // Opening the same file again has to bring back the dropped table.
    store = std::make_unique<PersistentStore> (folder.getChildFile (PersistentStore::fileName));
    EXPECT_TRUE (store->getSetupError().isEmpty());
    EXPECT_EQ (tableNames (store->database).joinIntoString (","), "recent_samples,samples,tags");
    ASSERT_EQ (readSamples (store->database).size(), 1u);
    // The tag added at first use must not be added a second time.
    EXPECT_EQ (countRows (store->database, "select count(*) from tags where name = ?", "Imported"), 1);
}

TEST_F (PersistentStoreTest, AFileThatCannotBeUsedFailsEveryOperation)
{
    const auto corrupt = folder.getChildFile ("corrupt.db");
    // The repeated text makes 28 * 200 = 5600 bytes, none of it a valid SQLite header.
    ASSERT_TRUE (corrupt.replaceWithText (juce::String::repeatedString ("this is not a database file ", 200)));

    for (auto& file : { folder.getChildFile ("missing/Rumblix.db"), corrupt })
    {
        PersistentStore broken (file);
        // Either sign of failure will do, because SQLite reads a file's content only when it first
        // needs it. A missing folder fails on opening, while a file with the wrong content may
        // open and then fail when the tables are set up.
        EXPECT_TRUE (broken.database.getResultCode() != SqlDatabase::resultOk || broken.getSetupError().isNotEmpty())
            << file.getFullPathName();
        EXPECT_FALSE (broken.addSample (makeSample ("u", "n")));
        EXPECT_FALSE (broken.addRecentSample (makeSample ("u", "n")));
        EXPECT_TRUE (broken.getRecentSamples().empty());
        // Even the tag that a working store has from the start is reported as absent.
        EXPECT_FALSE (broken.tagExists ("Imported"));
        EXPECT_FALSE (broken.addTag ("x"));
        EXPECT_FALSE (broken.ensureTag ("x"));
    }
}

TEST_F (PersistentStoreTest, AFileLargerThanAnyLibraryIsReportedAndLeftAlone)
{
    const auto file = folder.getChildFile (PersistentStore::fileName);
    ASSERT_TRUE (store->addSample (makeSample ("kept", "kept")));
    // Closes the database first, so that its size is final before it is measured and the file can
    // be changed from outside.
    store.reset();

    // A valid database grown past the cap, sparse so that it costs no disk.
    const auto contentBytes = (size_t) file.getSize();
    // Extends the file to one byte over the cap. The content size has to be taken before this, as
    // the file's own size no longer tells where the data ends.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), PersistentStore::maxFileBytes + 1), 0);
    // Reads only the original part of the file, so the long run of zeros behind it is neither
    // loaded nor compared.
    const auto content = [&]
    {
        juce::MemoryBlock bytes;
        juce::FileInputStream (file).readIntoMemoryBlock (bytes, (ssize_t) contentBytes);
        return bytes;
    };
    const auto before = content();
    // Taken after the file was grown, so that a later difference could come only from the store.
    const auto modified = file.getLastModificationTime();

    ::testing::internal::CaptureStderr();
    store = std::make_unique<PersistentStore> (file);
    EXPECT_FALSE (store->addSample (makeSample ("new", "new")));
    EXPECT_TRUE (store->getRecentSamples().empty());
    EXPECT_FALSE (store->tagExists ("Imported"));
    store.reset();
    // The capture spans opening, three calls and closing, so the single line expected below also
    // means that calls on a refused file print nothing more.
    const auto lines = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("Rumblix: cannot open the sample database " + file.getFullPathName()))
        << lines[0];
    EXPECT_TRUE (content() == before) << "the file is never changed";
    EXPECT_EQ (file.getSize(), PersistentStore::maxFileBytes + 1);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no journal or other file beside it";
}

TEST_F (PersistentStoreTest, ALockHeldByAnotherProgramIsWaitedForThenGivenUpInOneLine)
{
    const auto file = folder.getChildFile (PersistentStore::fileName);
    ASSERT_TRUE (store->addSample (makeSample ("kept", "kept")));
    store.reset();

    // One pass of the loop below: when the lock is let go, and how long the store is prepared to
    // wait for it.
    struct Case
    {
        const char* name;
        int releaseAfterMs; // -1: held throughout
        int busyTimeoutMs;
    };
    // In the first case the lock is let go after 200 ms, which must lie well within the default
    // timeout. The second never lets go, so a timeout of 100 ms keeps the test short.
    const Case cases[] = {
        { "released while the store waits", 200, SqlDatabase::defaultBusyTimeoutMs },
        { "held throughout", -1, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SqlDatabase other; // another program's connection
        ASSERT_EQ (other.open (file.getFullPathName()), SqlDatabase::resultOk);
        // An exclusive transaction keeps other connections out of the file until it is committed.
        ASSERT_TRUE (other.run ("BEGIN EXCLUSIVE", {}, nullptr).succeeded());

        // The release needs its own thread because the store's constructor blocks this one while
        // it waits. When the lock is held throughout, the thread ends at once.
        std::thread releaser ([&]
                              {
                                  if (c.releaseAfterMs >= 0)
                                  {
                                      juce::Thread::sleep (c.releaseAfterMs);
                                      other.run ("COMMIT", {}, nullptr);
                                  }
                              });

        ::testing::internal::CaptureStderr();
        store = std::make_unique<PersistentStore> (file, c.busyTimeoutMs);
        const juce::String printed (::testing::internal::GetCapturedStderr());
        // The join comes before this thread uses the other connection again and before that
        // connection goes out of scope.
        releaser.join();

        if (c.releaseAfterMs >= 0)
        {
            EXPECT_TRUE (printed.isEmpty()) << printed;
            EXPECT_TRUE (store->getSetupError().isEmpty()) << store->getSetupError();
            ASSERT_EQ (readSamples (store->database).size(), 1u);
            EXPECT_TRUE (store->tagExists ("Imported"));
        }
        else
        {
            EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
            EXPECT_TRUE (printed.startsWith ("Rumblix: cannot open the sample database " + file.getFullPathName()));
            EXPECT_TRUE (printed.contains ("locked")) << printed;
            // After giving up, the store stays closed, so later calls fail at once and do not wait
            // again.
            EXPECT_FALSE (store->database.isOpen());
            EXPECT_FALSE (store->tagExists ("Imported"));
            other.run ("COMMIT", {}, nullptr);
        }
        // Closes the store so that its connection does not stand in the way of the next case's
        // exclusive lock.
        store.reset();
    }
}
