/*
 * Checks that what a killed run wrote in its journal is undone by
 * PackImporter::removeTempLeftovers, while things that merely resemble it survive. The test first
 * sets up files, links, rows and tags itself, then lets a run record them and die, damages the end
 * of that record and starts the clean-up. Everything goes through the FileManager and
 * PersistentStore singletons, so the test removes its folder and link at the end.
 */
#include "library/OperationJournal.h"
#include "engine/processor/FileManager.h"
#include "library/PackImporter.h"
#include "library/PersistentStore.h"
#include "library/SqlTable.h"

#include "support/KilledRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
orv::SampleDescriptor row (const juce::String& uuid, const juce::String& localPath, const juce::String& tag)
{
    orv::SampleDescriptor sample;
    sample.uuid = uuid;
    sample.name = uuid;
    sample.local_path = localPath;
    sample.primaryTag = tag;
    return sample;
}

// Counts in the database table itself, by uuid alone, so rows with the same uuid and different
// paths add up.
int rowsOf (const juce::String& uuid)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlTable table (PersistentStore::getInstance()->database, "samples", *fields);
    int count = 0;
    if (table.open())
        for (const auto& record : table.recordSet.records)
            if (const auto* cell = record.getValue ("uuid"); cell != nullptr && cell->text == uuid)
                ++count;
    return count;
}

juce::File write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}
} // namespace

TEST (OperationJournal, WhatAKilledRunRecordedIsTakenBackAtTheNextStartAndNothingElse)
{
    auto& files = *FileManager::getInstance();
    auto& store = *PersistentStore::getInstance();
    const ScratchFolder outside;
    const auto pack = files.samplesFolder.getChildFile ("Killed Pack");
    const auto precious = write (outside.folder.getChildFile ("precious.txt"), "precious");
    const auto linked = files.dataFolder.getChildFile ("Linked");
    // A path through this link reads as if it lay in the data folder, yet it ends at the precious
    // file outside.
    ASSERT_TRUE (outside.folder.createSymbolicLink (linked, true));

    // What the killed run made, and what it names but must never lose.
    const auto temporary = write (pack.getChildFile (".kick_temp1a2b3c.wav"), "part of a copy");
    // It lies outside the data folder, as the temporary file of an export does, and is still
    // expected to go because it was recorded as temporary and has a temporary name.
    const auto exportTemporary = write (outside.folder.getChildFile (".Mine_temp3f.rumxpack"), "part of an archive");
    const auto made = write (pack.getChildFile ("snare.wav"), "a copy");
    const auto emptyFolder = pack.getChildFile ("Empty");
    ASSERT_TRUE (emptyFolder.createDirectory().wasOk());
    // Recorded as temporary below, but its name lacks the "_temp" part, so it has to stay.
    const auto notATemporaryName = write (pack.getChildFile ("kick.wav"), "the user's");
    const auto temporaryLink = pack.getChildFile (".link_temp1.wav");
    ASSERT_TRUE (precious.createSymbolicLink (temporaryLink, true));
    const auto throughLink = linked.getChildFile ("precious.txt");

    // The rows and tags are made here; the killed run merely records them.
    ASSERT_TRUE (store.addSample (row ("u-made", "/Killed Pack/snare.wav", "Killed Tag")));
    ASSERT_TRUE (store.addSample (row ("u-made", "/Elsewhere/snare.wav", "Elsewhere"))); // same uuid, another file
    ASSERT_TRUE (store.addSample (row ("u-user", "/Used Tag/user.wav", "Used Tag")));
    ASSERT_TRUE (store.ensureTag ("Killed Tag"));
    ASSERT_TRUE (store.ensureTag ("Used Tag"));

    // A record of an operation still running is never played back.
    OperationJournal running;
    // This journal stays open until the test ends, so its record still belongs to a live operation
    // during the clean-up.
    ASSERT_TRUE (running.isValid()) << running.getProblem();
    const auto runningFile = write (pack.getChildFile ("running.wav"), "being imported");
    ASSERT_TRUE (running.recordCreatedFile (runningFile));

    const auto temp = files.dataFolder.getChildFile ("Temp");
    const auto records = [&temp] { return temp.findChildFiles (juce::File::findDirectories, false, "Journal-*"); };
    // Listed after the running journal was opened and before the killed one, so the one new folder
    // found later is the killed run's.
    const auto before = records();

    const int signal = rumblix::test::runKilledPartWay (
        [&]
        {
            OperationJournal journal;
            // The pack folder is recorded as created too, but it still holds files when the
            // clean-up gets to it and therefore stays.
            journal.recordCreatedFolder (pack);
            journal.recordCreatedFolder (emptyFolder);
            journal.recordTag ("Killed Tag");
            journal.recordTag ("Used Tag");
            for (const auto& file : {temporary, exportTemporary, notATemporaryName, temporaryLink})
                journal.recordTemporaryFile (file);
            // All three are recorded as created, but only the first really lies in the library:
            // the second is outside it and the third leads out through the link.
            for (const auto& file : {made, precious, throughLink})
                journal.recordCreatedFile (file);
            journal.recordSample (row ("u-made", "/Killed Pack/snare.wav", "Killed Tag"));
            journal.recordSample (row ("u-user", "/Killed Pack/user.wav", "Used Tag")); // not that row's path
            // The process ends before the journal's destructor can run, which leaves the record on
            // disk for the next start.
            rumblix::test::killHere();
        });
    ASSERT_EQ (signal, SIGKILL);

    // A record damaged at its end (a line longer than any record, then one cut short)
    // is played back as far as it is whole.
    juce::File killedRecord;
    for (const auto& folder : records())
        if (!before.contains (folder))
            killedRecord = folder;
    ASSERT_NE (killedRecord, juce::File());
    {
        // JUCE opens an existing file for writing at its end, so the whole lines stay in front of
        // the damage.
        juce::FileOutputStream damage (killedRecord.getChildFile ("journal"));
        damage.writeText (juce::String::repeatedString ("x", OperationJournal::maxLineBytes + 10) + "\nfile /", false,
                          false, nullptr);
    }

    EXPECT_TRUE (PackImporter::removeTempLeftovers()) << "rows were taken back";

    for (const auto& gone : {temporary, exportTemporary, made, emptyFolder})
        EXPECT_FALSE (gone.exists()) << gone.getFullPathName();
    for (const auto& kept : {notATemporaryName, precious, runningFile})
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFullPathName();
    EXPECT_TRUE (temporaryLink.isSymbolicLink());
    EXPECT_EQ (precious.loadFileAsString(), "precious");
    EXPECT_TRUE (pack.isDirectory()) << "it still holds the user's file";

    // A row goes when both uuid and path match the record; the one under /Elsewhere shares just
    // the uuid.
    EXPECT_EQ (rowsOf ("u-made"), 1) << "only the row of the killed run's file goes";
    EXPECT_EQ (rowsOf ("u-user"), 1);
    // The u-made row carried this tag, so the tag is free to go only once that row has been
    // removed.
    EXPECT_FALSE (store.tagExists ("Killed Tag"));
    EXPECT_TRUE (store.tagExists ("Used Tag")) << "a row still has it";

    EXPECT_FALSE (killedRecord.exists());
    EXPECT_TRUE (running.getProblem().isEmpty());

    pack.deleteRecursively();
    linked.deleteFile();
}
