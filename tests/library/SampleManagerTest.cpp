/*
 * Runs SampleManager on a temporary data folder with audio files written for the purpose, and
 * checks the listed rows, the database, the copies on disk and the reports on stderr. The fixture
 * points the process at that folder through an environment variable and drops the PersistentStore
 * and FileManager singletons around each test, so that they are built again for the folder in
 * force. Tests that need rows at start-up call makeManager twice: the first call creates the
 * tables, the second loads what was added in between. Folder imports and previews run on the
 * manager's thread pool, so their results are looked at after the pool has emptied. Preview
 * reading and tag naming are also tested without the fixture.
 */
#include "library/SampleManager.h"

#include "engine/parameters/XMLProvider.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "library/PersistentStore.h"
#include "library/Preset.h"
#include "library/PresetManager.h"
#include "library/SampleLoadJob.h"
#include "library/SqlTable.h"
#include "shared/files/SafePaths.h"
#include "shared/identifiers/SettingsIDs.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "support/FlacTestFile.h"
#include "support/KilledRun.h"
#include "support/WavTestFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>

namespace
{
// Keeps the message ids in order of arrival, so a test can compare the whole sequence and notice a
// message sent twice.
struct MessageLog : orv::MessageListener
{
    void handleMessage (const orv::Message& message) override { codes.push_back (message.id); }
    std::vector<int> codes;
};

/** A sample manager on a data folder of its own that does not exist yet (a first
    start), with a folder of source audio files outside it. */
class SampleManagerTest : public ::testing::Test
{
protected:
    SampleManagerTest()
    {
        previousDataFolder = juce::SystemStats::getEnvironmentVariable ("RUMBLIX_DATA_DIR", {});
        ::setenv ("RUMBLIX_DATA_DIR", dataFolder.getFullPathName().toRawUTF8(), 1);
        // Dropped after the variable is set: the next getInstance call then builds an object for
        // the test's folder instead of handing out one made earlier.
        PersistentStore::deleteInstance();
        FileManager::deleteInstance();
        sources.createDirectory();
        // Imports copy into the library unless a test changes this.
        settings.state.setProperty (SettingsIDs::copyImportedSamples, "1", nullptr);
    }

    ~SampleManagerTest() override
    {
        // The manager goes before the singletons it works with, and the folders are deleted last,
        // when the store no longer has its database open in them.
        manager.reset();
        PersistentStore::deleteInstance();
        FileManager::deleteInstance();
        ::setenv ("RUMBLIX_DATA_DIR", previousDataFolder.toRawUTF8(), 1);
        dataFolder.deleteRecursively();
        sources.deleteRecursively();
    }

    SampleManager& makeManager (int listBound = SampleManager::maxListedSamples)
    {
        // The new manager is built before the old one is destroyed, and references from an earlier
        // call are invalid afterwards. Tests in which the old one must be gone before the start
        // call manager.reset() first.
        manager = std::make_unique<SampleManager> (listBound);
        // Of the three pointers, the second is the settings and the third the preset manager. The
        // latter stays null except in the test that deletes a sample used by a preset.
        manager->setEngine ({ nullptr, &settings, nullptr });
        // Added last, so messages sent directly during construction do not reach the log.
        manager->addListener (&log, false);
        return *manager;
    }

    juce::File samplesFolder() const { return FileManager::getInstance()->samplesFolder; }

    /** A 16-bit WAV of a sine (amplitude 0.5) below the sources folder. */
    juce::File writeSine (const juce::String& relativePath, double frequency, double rate = 44100.0,
                          int channels = 1, double seconds = 1.0)
    {
        // Missing parent folders are created on the way, so "a/kick.wav" works in an empty sources
        // folder.
        auto file = sources.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        const int length = (int) (rate * seconds);
        juce::AudioBuffer<float> data (channels, length);
        // Channels after the first have half the amplitude and the opposite sign, so a stereo file
        // never holds two equal channels.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                data.setSample (c, i, (c == 0 ? 0.5f : -0.25f)
                                          * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the file when it is destroyed at the end of
        // this function. The returned path therefore names a finished file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (data, 0, length);
        return file;
    }

    /** Adds a row straight to the database. */
    orv::SampleDescriptor addRow (const juce::String& uuid, const juce::String& localPath,
                                  const juce::String& originalPath = {}, const juce::String& tag = "Imported")
    {
        // Goes past the manager, so a list already loaded does not show the row until
        // loadSampleList runs or a new manager starts. The name is derived from the uuid, which
        // makes the two sort alike within a tag.
        orv::SampleDescriptor d;
        d.uuid = uuid;
        d.name = uuid + ".wav";
        d.local_path = localPath;
        d.original_path = originalPath;
        d.primaryTag = tag;
        d.midiNote = "36";
        EXPECT_TRUE (PersistentStore::getInstance()->addSample (d));
        return d;
    }

    void waitForPool()
    {
        // Spins until the pool is empty. A job that waits for the test itself must be released
        // before this is called, or the loop does not end.
        while (manager->getNumPoolJobs() > 0)
            std::this_thread::yield();
    }

    // Just an unused name is chosen here. The folder is not created, which is what makes the first
    // start a fresh one.
    const juce::File dataFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("rumblix-library-test", {}, false);
    const juce::File sources = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("rumblix-sources", {}, false);
    juce::String previousDataFolder;
    XMLProvider settings { "GlobalSettings" };
    MessageLog log;
    // Holds pointers to settings and log. Both are declared above it and so outlive it.
    std::unique_ptr<SampleManager> manager;
};
} // namespace

TEST_F (SampleManagerTest, AFileImportWorksOnAFreshDataFolder)
{
    auto& samples = makeManager();
    EXPECT_EQ (samples.getNumSamples(), 0);
    // A fresh database already offers this one tag.
    EXPECT_EQ (samples.getTagNames(), juce::StringArray ("Imported"));

    const auto source = writeSine ("bass.wav", 110.0);
    const auto imported = samples.importSampleFile ({ source.getFullPathName() });
    ASSERT_EQ (imported.size(), 1);
    ASSERT_NE (imported[0], nullptr);
    EXPECT_EQ (samples.currentSample.get(), imported[0]); // the first becomes current, owned by the manager

    ASSERT_EQ (samples.getNumSamples(), 1);
    const auto row = samples.getSample (0);
    EXPECT_EQ (row.name, "bass.wav");
    // 110 Hz lies two octaves below 440 Hz, which is note 69, and 69 - 24 is 45.
    EXPECT_EQ (row.midiNote, "45");
    // Library paths are stored relative to the samples folder, with a leading slash. The empty
    // original path below marks a file that the library owns.
    EXPECT_EQ (row.local_path, "/Imported/bass.wav");
    EXPECT_TRUE (row.original_path.isEmpty());
    EXPECT_EQ (row.uuid, imported[0]->descriptor.uuid);
    EXPECT_EQ (samples.currentIndex, 0);
    EXPECT_EQ (samples.getIndexForUuid (row.uuid), 0);
    EXPECT_EQ (samples.getIndexForUuid ("no such uuid"), -1);

    const auto copy = samplesFolder().getChildFile ("Imported/bass.wav");
    EXPECT_EQ (samples.getSampleFile (row), copy);
    EXPECT_TRUE (copy.hasIdenticalContentTo (source));
}

TEST_F (SampleManagerTest, TheCopySettingDecidesWhereSingleFilesLive)
{
    struct Case
    {
        const char* setting;
        bool copied;
    };
    // For single files "true" switches copying on just as "1" does. A folder import treats it
    // differently, as FolderFilesStayWhereTheyAreUnlessTheSettingIsOne shows.
    const Case cases[] = { { "1", true }, { "0", false }, { "true", true } };

    auto& samples = makeManager();
    for (const auto& c : cases)
    {
        settings.state.setProperty (SettingsIDs::copyImportedSamples, c.setting, nullptr);
        const auto source = writeSine (juce::String ("setting-") + c.setting + ".wav", 220.0);
        const auto imported = samples.importSampleFile ({ source.getFullPathName() });
        ASSERT_NE (imported[0], nullptr) << c.setting;

        const auto row = samples.getSample (samples.getIndexForUuid (imported[0]->descriptor.uuid));
        // The library path is filled in even when nothing was copied. The original path decides
        // then, so getSampleFile returns the source.
        EXPECT_EQ (row.local_path, "/Imported/" + source.getFileName()) << c.setting;
        EXPECT_EQ (row.original_path, c.copied ? juce::String() : source.getFullPathName()) << c.setting;
        EXPECT_EQ (samples.getSampleFile (row), c.copied ? samplesFolder().getChildFile ("Imported/" + source.getFileName()) : source)
            << c.setting;
    }
}

TEST_F (SampleManagerTest, ImportedCopiesNeverOverwriteAnotherFile)
{
    auto& samples = makeManager();
    const auto first = writeSine ("a/kick.wav", 100.0);
    const auto second = writeSine ("b/kick.wav", 300.0);

    // Several paths at once; the folder is skipped, the second file is the caller's.
    const auto imported = samples.importSampleFile ({ first.getFullPathName(), sources.getFullPathName(),
                                                      second.getFullPathName(), first.getFullPathName() });
    // Four paths give three results: the folder leaves no entry, unlike a file that is refused,
    // which leaves a null one.
    ASSERT_EQ (imported.size(), 3);
    // Starts at 1 because the first result belongs to the manager as its current sample and must
    // not be deleted here. The others would leak without this.
    for (int i = 1; i < imported.size(); ++i)
        std::unique_ptr<orv::Sample> (imported[i]).reset();

    ASSERT_EQ (samples.getNumSamples(), 3);
    juce::StringArray localPaths;
    for (int i = 0; i < samples.getNumSamples(); ++i)
        localPaths.add (samples.getSample (i).local_path);
    // Sorted because the three rows share one name, so their order in the list is not what is
    // being checked. The third copy has the content of the first and still gets a file of its own.
    localPaths.sort (false);
    EXPECT_EQ (localPaths.joinIntoString (","), "/Imported/kick.wav,/Imported/kick2.wav,/Imported/kick3.wav");

    const auto folder = samplesFolder().getChildFile ("Imported");
    EXPECT_TRUE (folder.getChildFile ("kick.wav").hasIdenticalContentTo (first));
    EXPECT_TRUE (folder.getChildFile ("kick2.wav").hasIdenticalContentTo (second));
    EXPECT_TRUE (folder.getChildFile ("kick3.wav").hasIdenticalContentTo (first));
}

TEST_F (SampleManagerTest, HostileFilesAreRefusedWithAReason)
{
    auto& samples = makeManager();
    const auto good = writeSine ("good.wav", 110.0);

    // An empty block makes an empty file, the case of a file that exists without holding a single
    // byte.
    auto write = [this] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = sources.getChildFile (name);
        if (bytes.isEmpty())
            file.create();
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    // Builds a 44-byte WAV header followed by dataBytes zeros. dataSize is just what the data
    // chunk claims, so the claim and the content can differ: "forged-length.wav" claims 0xfffffff0
    // bytes and holds 64.
    auto header = [] (int channels, juce::uint32 rate, juce::uint32 dataSize, int dataBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        // Calculated in unsigned 32 bits, where a product too large wraps in a defined way: a rate
        // of 4000000000 gives 8000000000, stored as 3705032704. Zero channels count as one, so
        // that the rate field is not zero for that file.
        out.writeInt ((int) (rate * 2u * (juce::uint32) juce::jmax (1, channels)));
        out.writeShort ((short) (channels * 2));
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) dataSize);
        for (int i = 0; i < dataBytes; ++i)
            out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Two of the cases are beginnings of this valid file, cut after 30 bytes and at half its size.
    juce::MemoryBlock goodBytes;
    good.loadFileAsData (goodBytes);

    const juce::File hostile[] = {
        write ("empty.wav", {}),
        write ("text.wav", juce::MemoryBlock ("not audio at all", 16)),
        write ("cut.wav", juce::MemoryBlock (goodBytes.getData(), 30)),    // cut inside the header
        write ("huge-rate.wav", header (1, 4000000000u, 0x7fffffff, 64)),  // absurd rate, absurd size
        write ("no-channels.wav", header (0, 44100, 64, 64)),
        write ("no-data.wav", header (1, 44100, 0, 0)),
        write ("forged-length.wav", header (2, 768000, 0xfffffff0u, 64)),  // claims 4 GB, holds 64 bytes
        write ("half.wav", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 2)),
        sources.getChildFile ("missing.wav"),
    };

    juce::StringArray paths;
    for (const auto& file : hostile)
        paths.add (file.getFullPathName());

    const auto imported = samples.importSampleFile (paths);
    // A refused file leaves a null entry, so results and paths can be matched by index.
    ASSERT_EQ (imported.size(), (int) std::size (hostile));
    for (int i = 0; i < imported.size(); ++i)
        EXPECT_EQ (imported[i], nullptr) << paths[i];

    EXPECT_EQ (samples.getNumSamples(), 0);
    EXPECT_EQ (samples.currentSample, nullptr);
    ASSERT_EQ (samples.lastImportProblems.size(), (int) std::size (hostile));
    // One reason for each file, in the order of the paths, beginning with the file's name.
    for (int i = 0; i < samples.lastImportProblems.size(); ++i)
        EXPECT_TRUE (samples.lastImportProblems[i].startsWith (hostile[i].getFileName() + ": ")) << samples.lastImportProblems[i];
    // A refusal must not leave a partial copy behind either.
    EXPECT_EQ (samplesFolder().getChildFile ("Imported").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (SampleManagerTest, FilesResolveOnlyInsideTheLibrary)
{
    auto& samples = makeManager();
    const auto library = samplesFolder();

    struct Case
    {
        const char* local;
        const char* original;
        juce::File expected;
    };
    // An original path that is not empty decides alone: the relative "kick.wav" gives no file,
    // although the library path beside it would resolve. None of the expected files is created
    // here, so resolving a path does not depend on the file being there.
    const Case cases[] = {
        { "/Imported/kick.wav", "", library.getChildFile ("Imported/kick.wav") },
        { "Imported/kick.wav", "", library.getChildFile ("Imported/kick.wav") },
        { "", "/Users/a/kick.wav", juce::File ("/Users/a/kick.wav") },
        { "/Imported/kick.wav", "kick.wav", {} },             // a relative original path names nothing
        { "/../../etc/passwd", "", {} },                      // leaves the library
        { "/Imported/../../Rumblix.db", "", {} },
        { "", "", {} },                                       // would be the "Samples" folder itself
        { "/", "", {} },
    };

    for (const auto& c : cases)
    {
        orv::SampleDescriptor d;
        d.local_path = c.local;
        d.original_path = c.original;
        EXPECT_EQ (samples.getSampleFile (d), c.expected) << c.local << " | " << c.original;
    }
}

TEST_F (SampleManagerTest, DeletionIsConfinedToFilesOfTheLibrary)
{
    // This first start creates the tables for addRow. The rows are listed by the second manager
    // further down.
    makeManager();
    const auto outside = writeSine ("original.wav", 110.0);
    const auto inside = samplesFolder().getChildFile ("Imported/own.wav");
    ASSERT_TRUE (outside.copyFileTo (inside));
    // A user's file that happens to lie in "Samples", and a file behind a linked folder.
    const auto usersInside = samplesFolder().getChildFile ("Imported/users.wav");
    ASSERT_TRUE (outside.copyFileTo (usersInside));
    const auto elsewhere = dataFolder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto behindLink = elsewhere.getChildFile ("linked.wav");
    ASSERT_TRUE (outside.copyFileTo (behindLink));
    // Makes the file in "elsewhere" reachable as "/Linked/linked.wav". By its text that path lies
    // inside the library, but the file itself does not.
    ASSERT_TRUE (elsewhere.createSymbolicLink (samplesFolder().getChildFile ("Linked"), true));

    struct Case
    {
        orv::SampleDescriptor row;
        juce::File file;
        // Whether the file goes, which is also whether deleteSample reports success.
        bool deleted;
    };
    std::vector<Case> cases = {
        { addRow ("own", "/Imported/own.wav"), inside, true },
        { addRow ("user's", "/Imported/original.wav", outside.getFullPathName()), outside, false },
        { addRow ("folder", "/Imported"), samplesFolder().getChildFile ("Imported"), false },
        { addRow ("library", ""), samplesFolder(), false },
        { addRow ("escape", "/../Rumblix.db"), dataFolder.getChildFile ("Rumblix.db"), false },
        { addRow ("user's inside", "/Imported/users.wav", usersInside.getFullPathName()), usersInside, false },
        { addRow ("linked", "/Linked/linked.wav"), behindLink, false },
    };
    auto& samples = makeManager();
    ASSERT_EQ (samples.getNumSamples(), (int) cases.size());

    for (const auto& c : cases)
    {
        // The second argument asks for the file as well. When the file may not be deleted the
        // result is a failure, and yet the row is removed.
        const auto result = samples.deleteSample (c.row, true);
        EXPECT_EQ (result.wasOk(), c.deleted) << c.row.uuid << ": " << result.getErrorMessage();
        EXPECT_EQ (c.file.exists(), ! c.deleted) << c.row.uuid;
        EXPECT_EQ (samples.getIndexForUuid (c.row.uuid), -1) << c.row.uuid << ": the row goes in every case";
    }
    EXPECT_EQ (samples.getNumSamples(), 0);
}

TEST_F (SampleManagerTest, AnEmptyUuidNamesNoSampleToDeleteOrUpdate)
{
    makeManager();
    const auto file = samplesFolder().getChildFile ("Imported/blank.wav");
    ASSERT_TRUE (writeSine ("blank.wav", 110.0).copyFileTo (file));
    // Both rows have an empty uuid, so a delete or an update that matched on it would affect the
    // two together. The file lies in the library, where a matching delete would be free to remove
    // it.
    auto blank = addRow ("", "/Imported/blank.wav");
    addRow ("", "/Imported/other.wav");
    auto& samples = makeManager();
    ASSERT_EQ (samples.getNumSamples(), 2);

    EXPECT_TRUE (samples.deleteSample (blank, true).failed());
    EXPECT_EQ (samples.getNumSamples(), 2) << "no row goes";
    EXPECT_TRUE (file.existsAsFile()) << "no file goes";

    blank.name = "renamed";
    EXPECT_FALSE (samples.updateSample (blank));
    EXPECT_NE (samples.getSample (0).name, "renamed");
    EXPECT_NE (samples.getSample (1).name, "renamed");
}

TEST_F (SampleManagerTest, DeletingKeepsTheFileWhenAskedAndOnlyTheNamedRow)
{
    auto& samples = makeManager();
    const auto source = writeSine ("quote.wav", 110.0);
    const auto imported = samples.importSampleFile ({ source.getFullPathName() });
    ASSERT_NE (imported[0], nullptr);
    auto row = samples.getSample (0);
    // The apostrophe would end an SQL string early if the uuid were pasted into a statement.
    row.uuid = "it's";
    EXPECT_FALSE (samples.updateSample (row)); // no row has that uuid: nothing changes
    EXPECT_EQ (samples.getSample (0).uuid, imported[0]->descriptor.uuid);

    // The second uuid is the first with its apostrophe doubled, as SQL writes it inside a literal.
    // Escaping a value that is bound as well would make one name the other's row.
    addRow ("it's", "/Imported/x.wav");
    addRow ("it''s", "/Imported/y.wav");
    // The rows were added behind the manager's back, so the list is read again before they are
    // looked up.
    samples.loadSampleList (orv::MessageBroadcaster::postedAndDirect);
    ASSERT_EQ (samples.getNumSamples(), 3);

    const auto importedUuid = imported[0]->descriptor.uuid;
    // Rows are looked up by uuid just before use, because positions shift when a row goes. False
    // keeps the file, which is checked below.
    EXPECT_TRUE (samples.deleteSample (samples.getSample (samples.getIndexForUuid (importedUuid)), false).wasOk());
    EXPECT_EQ (samples.getIndexForUuid (importedUuid), -1);
    EXPECT_TRUE (samplesFolder().getChildFile ("Imported/quote.wav").existsAsFile());
    ASSERT_TRUE (samples.deleteSample (samples.getSample (samples.getIndexForUuid ("it's")), false).wasOk());
    ASSERT_EQ (samples.getNumSamples(), 1);
    EXPECT_EQ (samples.getSample (0).uuid, "it''s");
}

TEST_F (SampleManagerTest, DeletingASampleDropsOnlyItsOwnReferenceFromTheCurrentPreset)
{
    auto& samples = makeManager();
    const auto pack = FileManager::getInstance()->presetsFolder.getChildFile ("Mine");
    pack.createDirectory();
    // Together with the preset this makes two files in the pack, the number expected at the end.
    pack.getChildFile ("pack.xml").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACK name=\"Mine\"/>\n");
    const auto file = pack.getChildFile ("Low.rumx");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET name=\"Low\" uuid=\"p1\" pack=\"Mine\">"
                          "<PARAMS/><CONNS/><FXSLOTS/><MACROS/><SYNTH><Sample name=\"s\" uuid=\"gone\" note=\"36\"/></SYNTH>"
                          "</PRESET>\n");

    PresetManager presets;
    presets.initialise();
    ASSERT_NE (presets.getCurrentPreset(), nullptr);
    ASSERT_NE (presets.currentPack, nullptr);
    // With the preset manager connected, a deletion can reach the preset that is open.
    samples.setEngine ({ nullptr, &settings, &presets });

    // Looks the node up again on each call. A ValueTree kept in a variable would stay valid after
    // its node had been removed from the preset.
    auto reference = [&] { return presets.getCurrentPreset()->state.getChildWithName ("SYNTH").getChildWithName ("Sample"); };
    ASSERT_TRUE (reference().isValid());

    // Neither uuid has a row in the database, so the results of the two deletions are ignored and
    // just their effect on the preset is checked.
    orv::SampleDescriptor other, gone;
    other.uuid = "kept";
    gone.uuid = "gone";
    samples.deleteSample (other, false);
    EXPECT_TRUE (reference().isValid()) << "a reference to another sample stays";
    EXPECT_TRUE (file.loadFileAsString().contains ("gone"));

    samples.deleteSample (gone, false);
    EXPECT_FALSE (reference().isValid());
    // The reference has to disappear from the saved file too, or it would return when the preset
    // is next loaded.
    EXPECT_FALSE (file.loadFileAsString().contains ("gone"));
    EXPECT_EQ (pack.getNumberOfChildFiles (juce::File::findFiles), 2) << "no other file is written";
}

TEST_F (SampleManagerTest, UpdatesKeepTheRowAndReloadTheListOnce)
{
    makeManager();
    addRow ("b", "/Bass/b.wav", {}, "Bass");
    addRow ("a", "/Keys/a.wav", {}, "Keys");
    addRow ("c", "/Bass/c.wav", {}, "Bass");
    auto& samples = makeManager();

    auto uuids = [&]
    {
        juce::StringArray list;
        for (int i = 0; i < samples.getNumSamples(); ++i)
            list.add (samples.getSample (i).uuid);
        return list.joinIntoString (",");
    };
    EXPECT_EQ (uuids(), "b,c,a"); // by primary tag, then name

    auto row = samples.getSample (samples.getIndexForUuid ("a"));
    const auto rowId = row.id;
    row.name = "0 first";
    row.primaryTag = "Bass";
    row.is_favorite = true;
    // Forgets earlier messages, so that the comparison below counts those of this one update.
    log.codes.clear();
    samples.updateSample (row);

    EXPECT_EQ (log.codes, std::vector<int> { MessageId::sampleListLoaded });
    // The row moves from "Keys" to "Bass", and its new name "0 first" sorts before "b.wav".
    EXPECT_EQ (uuids(), "a,b,c");
    // An unchanged id shows that the row was updated in place and not deleted and inserted again.
    EXPECT_EQ (samples.getSample (0).id, rowId);
    EXPECT_TRUE (samples.getSample (0).is_favorite);
    EXPECT_EQ (samples.getSample (99).name, "not-set"); // outside the list: a default record
}

TEST_F (SampleManagerTest, RowsHoldingAFullPathAreMovedIntoTheLibraryAtStart)
{
    makeManager();
    const auto source = writeSine ("loose.wav", 110.0);
    // The library path holds a full path and the original path is empty, which is the kind of row
    // moved at start-up.
    addRow ("loose", source.getFullPathName(), {}, "My/Tag..");
    manager.reset();

    auto& samples = makeManager();
    const auto row = samples.getSample (0);
    // The tag gives the folder its name, with the slash and both dots turned into underscores:
    // "My/Tag.." becomes "My_Tag__".
    EXPECT_EQ (row.local_path, "/My_Tag__/loose.wav");
    EXPECT_TRUE (samples.getSampleFile (row).hasIdenticalContentTo (source));
    EXPECT_TRUE (source.existsAsFile()); // the original stays
}

TEST_F (SampleManagerTest, CreateSampleAtLoadsTheRowOrReportsItMissing)
{
    makeManager();
    const auto source = writeSine ("at.wav", 110.0);
    // Has an original path and no library path, so deleting the source later is enough to make the
    // sample missing.
    const auto row = addRow ("at", {}, source.getFullPathName());
    auto& samples = makeManager();

    auto sample = samples.createSampleAt (0);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->descriptor.uuid, "at");
    EXPECT_EQ (sample->rootNote, 36);
    // Note 36 lies 33 semitones below 440 Hz: 440 * 2^(-33/12) is about 65.406 Hz.
    EXPECT_NEAR (sample->rootFrequency, 65.40639, 1e-4);
    EXPECT_FALSE (sample->markers.isEmpty());

    // An index past the end is not a missing sample: it gives null and leaves the flag alone.
    EXPECT_EQ (samples.createSampleAt (1), nullptr);
    EXPECT_FALSE (samples.sampleNotFound.load());

    source.deleteFile();
    EXPECT_EQ (samples.createSampleAt (0), nullptr);
    EXPECT_TRUE (samples.sampleNotFound.load());
    EXPECT_EQ (samples.missingSampleUuid, "at");
}

/** Sample files the library cannot play, made in the sources folder: a 64-bit float WAV,
    a WAV of no channels, a WAV whose data chunk declares 1 MB and holds nothing, a FLAC
    cut after its header, and one whose header also claims 2^36 - 1 samples. */
namespace
{
juce::Array<juce::File> writeUnplayableFiles (const juce::File& sources)
{
    using namespace rumblix::test;
    const auto flac = flacBytes (sineBuffer (4410, 441.0, 44100.0), 44100.0);
    // Keeps the bytes before the first frame: a header that describes audio, and no audio.
    const juce::MemoryBlock noFrames (flac.getData(), flacFramesStart (flac));
    auto noFramesClaimingHuge = noFrames;
    // FLAC stores the total in 36 bits, so this is the largest number that a header can claim.
    setFlacTotalSamples (noFramesClaimingHuge, (juce::uint64 (1) << 36) - 1);
    // Its RIFF and data sizes say 1 MB follows; the file ends after the data chunk's header.
    auto declaresWithoutData = wavBytes (1, 2, 16, 0);
    juce::MemoryOutputStream riffSize, dataSize;
    // 36 is what the RIFF size counts besides the data: 36 + 1048576 gives 1048612. In this
    // 44-byte header the RIFF size sits at offset 4 and the data size at offset 40, and writeInt
    // writes the little-endian order that WAV uses.
    riffSize.writeInt (36 + (1 << 20));
    dataSize.writeInt (1 << 20);
    declaresWithoutData.copyFrom (riffSize.getData(), 4, 4);
    declaresWithoutData.copyFrom (dataSize.getData(), 40, 4);

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "double.wav", wavBytes (3, 1, 64, 8 * 4410) },
        { "no-channels.wav", wavBytes (1, 0, 16, 64) },
        { "declares-1mb-holds-nothing.wav", declaresWithoutData },
        { "no-frames.flac", noFrames },
        { "no-frames-claiming-huge.flac", noFramesClaimingHuge },
    };

    juce::Array<juce::File> written;
    for (const auto& [name, bytes] : files)
    {
        written.add (sources.getChildFile (name));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return its list.
        EXPECT_TRUE (written.getLast().replaceWithData (bytes.getData(), bytes.getSize())) << name;
    }
    return written;
}
} // namespace

TEST_F (SampleManagerTest, ASampleThatCannotBePlayedIsReportedAndShownAsMissing)
{
    makeManager();
    const auto files = writeUnplayableFiles (sources);
    // The file name without its extension becomes the uuid. The five names differ without their
    // extensions, so each row can be found by it.
    for (const auto& file : files)
        addRow (file.getFileNameWithoutExtension(), {}, file.getFullPathName());
    auto& samples = makeManager();

    for (const auto& file : files)
    {
        const auto uuid = file.getFileNameWithoutExtension();
        // The flag and the uuid keep what the previous file left there. Without the reset, a file
        // that went unreported could pass on the strength of the one before.
        samples.sampleNotFound = false;
        samples.missingSampleUuid.clear();

        ::testing::internal::CaptureStderr();
        EXPECT_EQ (samples.createSampleAt (samples.getIndexForUuid (uuid)), nullptr) << uuid;
        // The trailing line break is trimmed, so one report counts as one line and not as two.
        const auto lines = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

        EXPECT_TRUE (samples.sampleNotFound.load()) << uuid;
        EXPECT_EQ (samples.missingSampleUuid, uuid);
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("Rumblix: cannot play the sample " + file.getFullPathName())) << lines[0];
    }
}

TEST_F (SampleManagerTest, AFileWithoutTheAudioItDeclaresIsNotImported)
{
    auto& samples = makeManager();
    // Real frames for 4410 samples, a tenth of a second, under a header that claims 2^36 - 1. The
    // files of the helper claim audio that is absent or cannot be played; this one has some, but
    // far less than it says.
    auto claimingHuge = rumblix::test::flacBytes (rumblix::test::sineBuffer (4410, 441.0, 44100.0), 44100.0);
    rumblix::test::setFlacTotalSamples (claimingHuge, (juce::uint64 (1) << 36) - 1);
    const auto cheat = sources.getChildFile ("claiming-huge.flac");
    ASSERT_TRUE (cheat.replaceWithData (claimingHuge.getData(), claimingHuge.getSize()));

    auto files = writeUnplayableFiles (sources);
    files.add (cheat);
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());

    ::testing::internal::CaptureStderr();
    const auto imported = samples.importSampleFile (paths);
    const auto report = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

    ASSERT_EQ (imported.size(), files.size());
    for (int i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ (imported[i], nullptr) << paths[i];
        EXPECT_TRUE (samples.lastImportProblems[i].startsWith (files[i].getFileName() + ": ")) << samples.lastImportProblems[i];
    }
    // As many lines as files: a refused import is also reported once on stderr.
    EXPECT_EQ (report.size(), files.size()) << report.joinIntoString ("\n");
    EXPECT_EQ (samples.getNumSamples(), 0);
    EXPECT_EQ (samplesFolder().getChildFile ("Imported").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (SampleManagerTest, RecentSamplesAreNewestFirstOncePerUuid)
{
    auto& samples = makeManager();
    // The last uses are y in fifth place, z in fourth and x in third, which gives the expected
    // "y,z,x". Using a sample again moves it up instead of adding a second entry.
    for (const auto* uuid : { "x", "y", "x", "z", "y" })
    {
        orv::SampleDescriptor d;
        d.uuid = uuid;
        d.name = juce::String (uuid) + ".wav";
        ASSERT_TRUE (samples.addRecentSample (d));
    }

    juce::StringArray order;
    for (const auto& d : samples.getRecentSamples())
        order.add (d.uuid);
    EXPECT_EQ (order.joinIntoString (","), "y,z,x");
}

TEST_F (SampleManagerTest, TagNamesFromTheDatabaseAreListedOnOneLine)
{
    auto& samples = makeManager();
    // The line break and the character after it come out together as a single space. The two
    // ordinary spaces in "Clean  Tag" stay, so plain names are left as they are.
    ASSERT_TRUE (PersistentStore::getInstance()->addTag (juce::String::fromUTF8 ("Dark\r\n\xe2\x80\xae" "Tag")));
    ASSERT_TRUE (PersistentStore::getInstance()->addTag ("Clean  Tag"));

    EXPECT_EQ (samples.getTagNames().joinIntoString ("|"), "Clean  Tag|Dark Tag|Imported");
}

TEST_F (SampleManagerTest, RowsWithAHugeCellAreListedCutWithoutSortingItWhole)
{
    auto& samples = makeManager();
    addRow ("a", "/Imported/a.wav");
    addRow ("b", "/Imported/b.wav");

    // A damaged library: a 16 MB name in each table the lists sort.
    constexpr int huge = 16 * 1000 * 1000;
    auto& database = PersistentStore::getInstance()->database;
    // The text is built inside SQLite by printf, which repeats one character this many times, so
    // the test itself need not hold or bind 16 MB.
    const std::vector<SqlValue> length { SqlValue::of (juce::String (huge), SqlField::integer) };
    for (const auto* sql : { "INSERT INTO samples (local_path, hash, uuid, name, primaryTag) "
                             "VALUES ('/Imported/h.wav', '', 'huge', printf('%.*c', ?, 'n'), 'Imported')",
                             "INSERT INTO recent_samples (uuid, name, lastUsed) "
                             "VALUES ('huge', printf('%.*c', ?, 'n'), 1)",
                             "INSERT INTO tags (name) VALUES (printf('%.*c', ?, 'n'))" })
        ASSERT_TRUE (database.run (sql, length, {}).succeeded()) << sql;

    // Resets the peak after the inserts, which needed memory for the huge cells themselves. What
    // is measured below then comes from the three lists alone.
    SqlDatabase::getPeakMemoryUse (true);
    samples.loadSampleList (orv::MessageBroadcaster::direct);
    const auto tags = samples.getTagNames();
    const auto recent = samples.getRecentSamples();
    // Each huge cell is read once; a sort of whole rows copied it five times.
    EXPECT_LT (SqlDatabase::getPeakMemoryUse (false), 2 * (juce::int64) huge);

    const auto cut = juce::String::repeatedString ("n", SafePaths::maxNameLength);
    ASSERT_EQ (samples.getNumSamples(), 3);
    EXPECT_EQ (samples.getSample (samples.getIndexForUuid ("huge")).name, cut);
    EXPECT_EQ (tags.joinIntoString ("|"), "Imported|" + cut);
    ASSERT_EQ (recent.size(), 1u);
    EXPECT_EQ (recent[0].name, cut);
}

TEST_F (SampleManagerTest, ListsBeyondAnyLibraryAreCutWithOneLineAndNothingWrittenBack)
{
    // A bound of 1000 for the test (the real one is far beyond any library): favourite
    // rows 0001 ... 1105, the last 105 beyond it, and as many tags besides "Imported",
    // each in one statement.
    constexpr int bound = 1000;
    constexpr int extra = 105;
    // 1105 rows, of which 105 do not fit in the list.
    constexpr int total = bound + extra;
    makeManager(); // a first start makes the tables
    auto& database = PersistentStore::getInstance()->database;
    // The recursive query counts x from 1 to the bound total and inserts a row for each value.
    // Padding the name to four digits makes the order of the text that of the numbers: "0999.wav"
    // comes before "1000.wav".
    ASSERT_TRUE (database
                     .run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO samples (local_path, hash, uuid, midiNote, name, primaryTag, source, is_favorite) "
                           "SELECT '/Imported/' || printf('%04d', x) || '.wav', '', 'u' || x, '36', "
                           "printf('%04d', x) || '.wav', 'Imported', 'user', 1 FROM n",
                           { SqlValue::of (juce::String (total), SqlField::integer) }, {})
                     .succeeded());
    ASSERT_TRUE (database
                     .run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO tags (name) SELECT printf('t%04d', x) FROM n",
                           { SqlValue::of (juce::String (total), SqlField::integer) }, {})
                     .succeeded());

    const auto countRows = [&database] (const char* sql)
    {
        // Stays -1 if the query fails, which cannot be mistaken for a count of zero.
        juce::int64 count = -1;
        database.run (sql, {}, [&count] (int, const char* const* texts, const char* const*)
                      { count = juce::String (texts[0]).getLargeIntValue(); });
        return count;
    };
    // Recomputes uuid and path from the name and counts the rows where they still agree and the
    // note is still "36". For "0007.wav" that means "u7" and "/Imported/0007.wav".
    const auto unchangedRows = [&]
    {
        return countRows ("SELECT count(*) FROM samples WHERE uuid = 'u' || CAST(substr(name, 1, 4) AS INTEGER) "
                          "AND local_path = '/Imported/' || name AND midiNote = '36'");
    };

    ::testing::internal::CaptureStderr();
    // Starts inside the capture, because this first reading of the list is what produces the
    // report on samples.
    auto& samples = makeManager (bound);
    auto edited = samples.getSample (0);
    edited.midiNote = "48";
    EXPECT_TRUE (samples.updateSample (edited)); // reloads the list
    const auto tags = samples.getTagNames();
    // The result is dropped. The call is there to read the tags a second time, which must not add
    // a second report.
    samples.getTagNames();
    samples.loadSampleList (orv::MessageBroadcaster::direct);
    const auto favourites = samples.getFavouriteSamples();
    const auto report = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

    ASSERT_EQ (samples.getNumSamples(), bound);
    EXPECT_EQ (samples.getSample (0).uuid, "u1");
    // Position 999 holds u1000, the last row within the bound, and u1105 is not found at all.
    EXPECT_EQ (samples.getSample (bound - 1).uuid, "u" + juce::String (bound));
    EXPECT_EQ (samples.getIndexForUuid ("u" + juce::String (total)), -1);

    ASSERT_EQ (tags.size(), bound);
    EXPECT_EQ (tags[0], "Imported");
    // "Imported" takes the first of the 1000 places, which leaves 999 for the others, so the last
    // is "t0999".
    EXPECT_EQ (tags[tags.size() - 1], "t" + juce::String (bound - 1).paddedLeft ('0', 4));

    ASSERT_EQ ((int) favourites.size(), bound);
    EXPECT_EQ (favourites.back().uuid, "u" + juce::String (bound));

    // One line for each list, however often it is read again.
    ASSERT_EQ (report.size(), 2) << report.joinIntoString ("\n");
    EXPECT_TRUE (report[0].startsWith ("Rumblix: the sample database holds " + juce::String (total) + " samples: ")) << report[0];
    EXPECT_TRUE (report[0].contains (", " + juce::String (extra) + " are left out")) << report[0];
    // With "Imported" there are 1106 tags, one more than there are samples, so 106 are left out.
    EXPECT_TRUE (report[1].startsWith ("Rumblix: the sample database holds " + juce::String (total + 1) + " tags: ")) << report[1];
    EXPECT_TRUE (report[1].contains (", " + juce::String (extra + 1) + " are left out")) << report[1];

    // Only the edited row changed; the rows left out of the list are all still there.
    EXPECT_EQ (countRows ("SELECT count(*) FROM samples"), total);
    // All but the edited row, whose note is now "48": 1104 rows.
    EXPECT_EQ (unchangedRows(), total - 1);
}

TEST_F (SampleManagerTest, ACutListSaysInWordsHowManyAreLeftOut)
{
    constexpr int bound = 3;
    const std::pair<int, const char*> cases[] = { { 1, ", 1 is left out" }, { 2, ", 2 are left out" } };
    for (const auto& [extra, words] : cases)
    {
        SCOPED_TRACE (words);
        makeManager();
        // Both passes share one database, so the rows of the first pass have to go before the
        // second adds its own.
        PersistentStore::getInstance()->database.run ("DELETE FROM samples", {}, {});
        for (int i = 0; i < bound + extra; ++i)
            addRow ("u" + juce::String (i), "/Imported/" + juce::String (i) + ".wav");

        ::testing::internal::CaptureStderr();
        // Starting with the bound of 3 reads 4 rows in the first pass and 5 in the second, and the
        // wording has to follow the number: "1 is", "2 are".
        makeManager (bound);
        const auto report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();
        EXPECT_TRUE (report.contains ("only the first 3 are listed" + juce::String (words) + " (")) << report;
    }
}

TEST_F (SampleManagerTest, TagsAreListedUpToABoundOfTheirOwn)
{
    // Far fewer rows than the list's bound, more than any library's tags.
    constexpr int extra = 10;
    makeManager();
    // Adds ten more tags than the bound. With "Imported" already there, eleven do not fit, which
    // is the number the report has to give.
    ASSERT_TRUE (PersistentStore::getInstance()
                     ->database
                     .run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO tags (name) SELECT printf('t%05d', x) FROM n",
                           { SqlValue::of (juce::String (SampleManager::maxListedTags + extra), SqlField::integer) }, {})
                     .succeeded());

    ::testing::internal::CaptureStderr();
    // Uses the default bound for samples, so the cut seen here comes from the separate bound for
    // tags.
    const auto tags = makeManager().getTagNames();
    const auto report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();

    ASSERT_EQ (tags.size(), SampleManager::maxListedTags);
    EXPECT_EQ (tags[0], "Imported");
    // One less than the bound, because "Imported" takes the first place. The names are padded to
    // five digits so that they sort by number.
    EXPECT_EQ (tags[tags.size() - 1], "t" + juce::String (SampleManager::maxListedTags - 1).paddedLeft ('0', 5));
    const juce::String bound (SampleManager::maxListedTags);
    EXPECT_TRUE (report.contains ("holds " + juce::String (SampleManager::maxListedTags + extra + 1) + " tags: only the first "
                                  + bound + " are listed, " + juce::String (extra + 1) + " are left out"))
        << report;
}

TEST_F (SampleManagerTest, FavouritesComeInTheOrderOfTheTableFromTheListOrFromTheTable)
{
    // Stored b, x, a, c and listed a, b, c, x; all but x favourites. A list of every row
    // gives them; a cut list leaves them to be read from the table.
    makeManager();
    for (const auto* uuid : { "b", "x", "a", "c" })
        addRow (uuid, "/Imported/" + juce::String (uuid) + ".wav");
    ASSERT_TRUE (PersistentStore::getInstance()->database.run ("UPDATE samples SET is_favorite = 1 WHERE uuid <> 'x'", {}, {})
                     .succeeded());

    // Four rows fit within 10 and not within 3. With 3 the list holds a, b and c, which are all
    // the favourites, yet in another order than the table's.
    for (const int bound : { 10, 3 })
    {
        SCOPED_TRACE (bound);
        ::testing::internal::CaptureStderr();
        auto& samples = makeManager (bound);
        // The smaller bound reports a cut list. The text is checked elsewhere and is discarded
        // here to keep the test's output quiet.
        juce::ignoreUnused (::testing::internal::GetCapturedStderr());
        const auto uuids = [] (const std::vector<orv::SampleDescriptor>& favourites)
        {
            juce::StringArray order;
            for (const auto& favourite : favourites)
                order.add (favourite.uuid);
            return order.joinIntoString (",");
        };
        EXPECT_EQ (uuids (samples.getFavouriteSamples()), "b,a,c");
        // A limit of 2 applied to the list would give "a,b".
        EXPECT_EQ (uuids (samples.getFavouriteSamples (2)), "b,a") << "the first of the table, not of the list";
    }
}

TEST_F (SampleManagerTest, ListsKeepTheTagsTextCutLikeAName)
{
    // Favourite rows with 4 KB of tags each, which no list shows.
    constexpr int rows = 50;
    constexpr int tagsLength = 4096;
    makeManager();
    auto& database = PersistentStore::getInstance()->database;
    // The two parameters are the number of rows and the length of the tags. The padded names make
    // row 50 the last one listed.
    ASSERT_TRUE (database
                     .run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO samples (local_path, hash, uuid, name, tags, primaryTag, is_favorite) "
                           "SELECT '/Imported/' || x || '.wav', '', 'u' || x, printf('%05d', x), printf('%.*c', ?, 't'), "
                           "'Imported', 1 FROM n",
                           { SqlValue::of (juce::String (rows), SqlField::integer),
                             SqlValue::of (juce::String (tagsLength), SqlField::integer) },
                           {})
                     .succeeded());

    auto& samples = makeManager();
    const auto favourites = samples.getFavouriteSamples();

    ASSERT_EQ (samples.getNumSamples(), rows);
    ASSERT_EQ ((int) favourites.size(), rows);
    // The first and last entries of both lists, because the favourites may be taken from the list
    // or read from the table.
    for (const auto& listed : { samples.getSample (0), samples.getSample (rows - 1), favourites.front(), favourites.back() })
    {
        EXPECT_EQ (listed.tags.length(), SafePaths::maxNameLength) << listed.uuid;
        EXPECT_TRUE (listed.tags.containsOnly ("t")) << listed.uuid;
    }
    EXPECT_EQ (samples.getSample (rows - 1).name, "00050");
}

TEST_F (SampleManagerTest, AnEditWritesOnlyWhatChangedAndKeepsCutCellsWhole)
{
    // Tags and a hash longer than a cell is read, a name longer than a name is kept: every
    // reading of the row holds them cut.
    makeManager();
    // Five characters repeated 4000 times, so 20000, as long as the hash below.
    const auto tags = juce::String::repeatedString ("bass,", 4000);
    const auto hash = juce::String::repeatedString ("f", 20000);
    const auto name = juce::String::repeatedString ("n", 300);
    auto& database = PersistentStore::getInstance()->database;
    const auto text = [] (const juce::String& value) { return SqlValue::of (value, SqlField::text); };
    ASSERT_TRUE (database
                     .run ("INSERT INTO samples (local_path, hash, uuid, midiNote, name, tags, primaryTag, source) "
                           "VALUES ('/Imported/cut.wav', ?, 'cut', '36', ?, ?, 'Imported', 'user')",
                           { text (hash), text (name), text (tags) }, {})
                     .succeeded());

    // For short values: the cell is brought back as text.
    const auto stored = [&] (const char* column)
    {
        juce::String value;
        database.run ("SELECT " + juce::String (column) + " FROM samples WHERE uuid = 'cut'", {},
                      [&] (int, const char* const* texts, const char* const*) { value = juce::String::fromUTF8 (texts[0]); });
        return value;
    };
    // Lets the database compare the stored cell with the whole expected value and returns just the
    // verdict. Reading the cell back could cut it, and the comparison would then say nothing about
    // what is stored.
    const auto storedWhole = [&] (const char* column, const juce::String& value)
    {
        bool same = false;
        database.run ("SELECT " + juce::String (column) + " = ? FROM samples WHERE uuid = 'cut'", { text (value) },
                      [&] (int, const char* const* texts, const char* const*) { same = juce::String (texts[0]) == "1"; });
        return same;
    };

    struct Case
    {
        const char* startsFrom;
        bool rename;
    };
    // Two starting points, the row as listed and the row read with all its fields, each with and
    // without a new name.
    for (const auto& c : { Case { "the list", false }, Case { "the list", true }, Case { "the whole row", false },
                           Case { "the whole row", true } })
    {
        SCOPED_TRACE (juce::String (c.startsFrom) + (c.rename ? ", renamed" : ""));
        // Undoes the edit of the previous pass, so each one starts with the 300-character name and
        // note "36".
        ASSERT_TRUE (database.run ("UPDATE samples SET name = ?, midiNote = '36' WHERE uuid = 'cut'", { text (name) }, {})
                         .succeeded());
        auto& samples = makeManager();

        orv::SampleDescriptor edited;
        if (juce::String (c.startsFrom) == "the list")
        {
            edited = samples.getSample (samples.getIndexForUuid ("cut"));
        }
        else
        {
            const auto fields = PersistentStore::createSamplesFieldSet();
            SqlTable table (database, "samples", *fields);
            edited = PersistentStore::sampleFromRecord (table.findFirst ("uuid", "cut"));
        }
        // Makes sure that the record really holds cut values. If it held them whole, writing them
        // all back would do no harm and the test would prove nothing.
        ASSERT_LT (edited.tags.length(), tags.length());
        ASSERT_LT (edited.hash.length(), hash.length());
        ASSERT_LT (edited.name.length(), name.length());

        edited.midiNote = "48";
        if (c.rename)
            edited.name = "renamed";
        // The record carries cut tags, a cut hash and perhaps a cut name. Writing every field of
        // it would replace the longer stored texts.
        EXPECT_TRUE (samples.updateSample (edited));

        EXPECT_EQ (stored ("midiNote"), "48");
        EXPECT_TRUE (storedWhole ("tags", tags));
        EXPECT_TRUE (storedWhole ("hash", hash));
        // Without a rename the cut name in the record must not reach the table. With one, the new
        // name replaces the long one entirely.
        EXPECT_TRUE (storedWhole ("name", c.rename ? juce::String ("renamed") : name));
        EXPECT_EQ (stored ("source"), "user");
    }
}

TEST (SampleManagerTagNames, FolderNamesBecomeSafeTags)
{
    // Spaces are dropped and the punctuation turns into underscores one for one: "Bass Kit
    // (2024)!" loses its space, the opening bracket gives one underscore and the closing bracket
    // with the exclamation mark gives two.
    const std::pair<const char*, const char*> cases[] = {
        { "Bass Kit (2024)!", "BassKit_2024__" },
        { "../..", "_____" },
        { "a/b\\c", "a_b_c" },
        { "-()[]{}!?#$%^&*+=|\\/`~@'\",.;:<>", "_______________________________" },
        { "Plain", "Plain" },
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ (SampleManager::makeTagName (name), tag) << name;
}

TEST_F (SampleManagerTest, AFolderImportAddsItsTagOnceAndNothingTheSecondTime)
{
    auto& samples = makeManager();
    const auto folder = sources.getChildFile ("Bass Kit (2024)!");
    writeSine ("Bass Kit (2024)!/one.wav", 55.0);
    writeSine ("Bass Kit (2024)!/two.WAV", 110.0);
    writeSine ("Bass Kit (2024)!/deep/one.wav", 220.0); // same name in a subfolder
    folder.getChildFile ("notes.txt").replaceWithText ("not audio");
    // Has an audio extension but no audio in it, so it has to be refused by its content, while
    // notes.txt is passed over for its name.
    folder.getChildFile ("broken.wav").replaceWithText ("not audio either");

    // Another job still in the pool (a preview, say) does not keep the import from finishing.
    if (juce::SystemStats::getNumCpus() < 2)
        GTEST_SKIP() << "needs a second pool thread";
    struct Release
    {
        // Setting a promise twice throws, hence the flag: the call in the middle of the test and
        // the one in the destructor may both happen.
        std::promise<void> promise;
        bool done = false;
        void operator()() { if (! std::exchange (done, true)) promise.set_value(); }
        ~Release() { (*this)(); } // also when an assertion ends the test early
    } release;
    // Shared because the job is a copyable callable and a plain future cannot be copied into it.
    auto released = release.promise.get_future().share();
    samples.getPool().addJob ([released] { released.wait(); });
    samples.importDirOfSamples (folder);
    // Waits for one remaining job, not for none, since the held job still counts. Waiting for an
    // empty pool here would never end.
    while (samples.getNumPoolJobs() > 1)
        std::this_thread::yield();

    EXPECT_TRUE (samples.getTagNames().contains ("BassKit_2024__"));
    // one.wav, two.WAV and the one.wav in the subfolder. Broken.wav and notes.txt give no rows.
    ASSERT_EQ (samples.getNumSamples(), 3);
    juce::StringArray paths;
    for (int i = 0; i < 3; ++i)
    {
        const auto row = samples.getSample (i);
        EXPECT_EQ (row.primaryTag, "BassKit_2024__");
        EXPECT_TRUE (samples.getSampleFile (row).existsAsFile()) << row.local_path;
        paths.addIfNotAlreadyThere (row.local_path);
    }
    EXPECT_EQ (paths.size(), 3) << "every row names a file of its own";
    release();
    waitForPool();

    // The folder's tag now exists, and that is enough for the second import to add nothing.
    samples.importDirOfSamples (folder);
    waitForPool();
    EXPECT_EQ (samples.getNumSamples(), 3);
}

TEST_F (SampleManagerTest, ASecondDropOfAFolderBeforeItsImportFinishedImportsNothing)
{
    auto& samples = makeManager();
    const auto folder = sources.getChildFile ("Kick Drums (Vol. 2)");
    writeSine ("Kick Drums (Vol. 2)/one.wav", 55.0);
    writeSine ("Kick Drums (Vol. 2)/two.wav", 110.0);

    // Every pool thread held: both drops are queued before any of their jobs runs.
    std::promise<void> gate;
    // All the blocking jobs wait on the same shared future, so a single set_value releases them
    // together.
    auto open = gate.get_future().share();
    auto& pool = samples.getPool();
    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob ([open] { open.wait(); });
    samples.importDirOfSamples (folder);
    samples.importDirOfSamples (folder);
    gate.set_value();
    waitForPool();

    // Two rows and not four: the second drop was refused although no tag existed yet, as the first
    // had not run.
    EXPECT_EQ (samples.getNumSamples(), 2);
    EXPECT_TRUE (samples.getTagNames().contains ("KickDrums_Vol_2_"));

    // Once the tag exists, a new drop is refused as well; the reservation is gone.
    samples.importDirOfSamples (folder);
    waitForPool();
    EXPECT_EQ (samples.getNumSamples(), 2);
}

TEST_F (SampleManagerTest, FoldersWithoutFilesAtTheTopImportNothing)
{
    auto& samples = makeManager();
    // Its audio lies just in the subfolder. The folder import above takes files from subfolders
    // too, but there the folder also has audio at the top.
    writeSine ("Nested/deep/one.wav", 110.0);
    samples.importDirOfSamples (sources.getChildFile ("Nested"));
    // Holds valid WAV data under a ".txt" name, so it is the extension that keeps it out.
    writeSine ("Texts/readme.txt", 110.0);
    samples.importDirOfSamples (sources.getChildFile ("Texts"));
    waitForPool();

    EXPECT_EQ (samples.getNumSamples(), 0);
    EXPECT_EQ (samples.getTagNames(), juce::StringArray ("Imported"));
}

TEST_F (SampleManagerTest, FolderFilesStayWhereTheyAreUnlessTheSettingIsOne)
{
    // Single files are copied with "true", but a folder import copies with "1" alone.
    settings.state.setProperty (SettingsIDs::copyImportedSamples, "true", nullptr);
    auto& samples = makeManager();
    const auto file = writeSine ("Kept/one.wav", 110.0);
    samples.importDirOfSamples (sources.getChildFile ("Kept"));
    waitForPool();

    ASSERT_EQ (samples.getNumSamples(), 1);
    const auto row = samples.getSample (0);
    // Both paths hold the full path of the source, where a single file left in place gets a
    // library path beside its original one.
    EXPECT_EQ (row.local_path, file.getFullPathName());
    EXPECT_EQ (row.original_path, file.getFullPathName());
    EXPECT_EQ (samples.getSampleFile (row), file);
}

//==============================================================================
TEST (SampleLoadJob, PreviewsAreAtMostTwoSecondsAtThePlayingRate)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rumblix-preview", {}, false);
    folder.createDirectory();

    auto write = [&] (const juce::String& name, double rate, int channels, int length)
    {
        auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> data (channels, length);
        // Each channel holds one constant level, 0.25 for the first and 0.5 for the second. A
        // value read from the middle stays the same after resampling and also tells which channel
        // it came from.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                data.setSample (c, i, 0.25f * (float) (c + 1));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, 16, {}, 0));
        EXPECT_NE (writer, nullptr) << name;
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (data, 0, length);
        return file;
    };

    struct Case
    {
        double fileRate;
        int channels;
        int fileLength;
        int targetRate;
        // In samples at the target rate, or at the file's own rate when the target is 0.
        int length;
        int outChannels;
    };
    // In the second case 22050 samples at 44100 Hz last half a second, which is 24000 at 48000 Hz.
    // In the last, 20 s at 44100 Hz are 882000 of the file's 1000000 samples.
    const Case cases[] = {
        { 48000.0, 2, 120000, 44100, 88199, 2 }, // 2 s of the file: 96000 / (48000 / 44100)
        { 44100.0, 1, 22050, 48000, 24000, 1 },  // shorter than 2 s: all of it
        { 48000.0, 6, 48000, 48000, 48000, 2 },  // the first two channels
        { 44100.0, 1, 1000000, 0, 882000, 1 },   // no resampling: up to 20 s
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& c : cases)
    {
        // The position in the array gives each case a file name of its own.
        const auto file = write ("p" + juce::String (&c - cases) + ".wav", c.fileRate, c.channels, c.fileLength);
        const auto sample = SampleLoadJob::readPreview (formats, file, c.targetRate);
        ASSERT_NE (sample, nullptr);
        ASSERT_NE (sample->audio, nullptr);
        EXPECT_EQ (sample->length, c.length) << c.fileRate << " -> " << c.targetRate;
        // The buffer is four samples longer than the counted length.
        EXPECT_EQ (sample->audio->getNumSamples(), c.length + 4);
        EXPECT_EQ (sample->audio->getNumChannels(), c.outChannels);
        // The sample keeps the rate of the file, even when its audio was resampled to another.
        EXPECT_EQ (sample->sampleRate, c.fileRate);
        EXPECT_EQ (sample->descriptor.name, file.getFileName());
        for (int ch = 0; ch < c.outChannels; ++ch)
            EXPECT_NEAR (sample->audio->getSample (ch, c.length / 2), 0.25f * (float) (ch + 1), 1e-3);
        // The four extra samples are checked for silence where the audio was resampled.
        if (c.targetRate > 0)
        {
            EXPECT_EQ (sample->audio->getMagnitude (c.length, 4), 0.0f);
        }
    }

    EXPECT_EQ (SampleLoadJob::readPreview (formats, folder.getChildFile ("none.wav"), 44100), nullptr);
    folder.deleteRecursively();
}

TEST_F (SampleManagerTest, APreviewPlaysItsCountedLengthThenStops)
{
    auto& samples = makeManager();
    const auto file = writeSine ("preview.wav", 110.0, 48000.0, 2, 2.5);
    orv::SampleDescriptor d;
    d.original_path = file.getFullPathName();

    samples.loadSampleForPreview (d, 44100, 0.0);
    // A duration of zero means no counted end, which is stored as -1.
    EXPECT_EQ (samples.previewSamplesLeft.load(), -1);
    samples.loadSampleForPreview (d, 44100, 2.0);
    // 2.0 s at 44100 Hz. The count is set by the call itself, before the pool has been waited for.
    EXPECT_EQ (samples.previewSamplesLeft.load(), 88200);
    waitForPool();
    ASSERT_NE (samples.previewSample.load(), nullptr);
    EXPECT_EQ (samples.previewSample.load()->length, 88199);

    // Replaces the first preview with one of 0.5 s, which is 22050 samples.
    samples.loadSampleForPreview (d, 44100, 0.5);
    waitForPool();
    ASSERT_NE (samples.previewSample.load(), nullptr);

    juce::AudioBuffer<float> output (2, 512), scratch (2, 512);
    int played = 0;
    // 60 blocks of 512 are 30720 samples, enough to pass the end at 22050 and show that silence
    // follows.
    for (int block = 0; block < 60; ++block)
    {
        // Cleared each time, so that a sample other than zero comes from this block and not from
        // an earlier one.
        output.clear();
        samples.mixPreview (output, scratch, 44100.0);
        for (int i = 0; i < 512; ++i)
            played += output.getSample (1, i) != 0.0f || output.getSample (0, i) != 0.0f ? 1 : 0;
    }
    EXPECT_NEAR (played, 22050, 20); // zero crossings of the sine may read as silence
    EXPECT_EQ (samples.previewSamplesLeft.load(), 0);
    // The sample is let go once its count has run out, not merely silenced.
    EXPECT_EQ (samples.previewSample.load(), nullptr);
}

TEST_F (SampleManagerTest, ABusyPreviewLockSkipsTheBlockWithoutWaiting)
{
    auto& samples = makeManager();
    auto preview = std::make_unique<orv::Sample>();
    // 1000 samples of sound and four silent ones behind them, the layout that readPreview
    // produces.
    preview->audio = std::make_unique<juce::AudioBuffer<float>> (1, 1004);
    preview->audio->clear();
    for (int i = 0; i < 1000; ++i)
        preview->audio->setSample (0, i, 0.5f);
    preview->length = 1000;
    samples.startPreview (std::move (preview));

    // The first promise tells the test that the lock is held, the second tells the thread to let
    // go of it.
    std::promise<void> locked, mixed;
    auto release = mixed.get_future();
    std::thread holder ([&]
                        {
                            const juce::SpinLock::ScopedLockType lock (samples.previewLock);
                            locked.set_value();
                            release.wait();
                        });
    // Without this wait mixPreview could run before the thread has the lock, and the block would
    // be played.
    locked.get_future().wait();

    juce::AudioBuffer<float> output (1, 256), scratch (2, 256); // a mono output
    output.clear();
    samples.mixPreview (output, scratch, 48000.0); // returns at once: the lock is held
    EXPECT_EQ (output.getMagnitude (0, 256), 0.0f);
    // The skipped block does not count as played: the preview stays at its first sample.
    EXPECT_EQ (samples.previewPosition, 0);
    // Comes after the call to mixPreview. If that call waited for the lock, neither thread could
    // go on and the test would hang.
    mixed.set_value();
    holder.join();

    samples.mixPreview (output, scratch, 48000.0);
    EXPECT_EQ (output.getSample (0, 255), 0.5f);
    // Starts from sample 0 and plays a full block, so the skipped block costs time but no part of
    // the sound.
    EXPECT_EQ (samples.previewPosition, 256);
}

TEST_F (SampleManagerTest, NoCopyIntoTheLibraryWritesThroughALinkedFolder)
{
    makeManager();
    const auto outside = sources.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto evil = samplesFolder().getChildFile ("Evil");
    // "Evil" looks like a folder of the library, while a file written into it would land in
    // "outside".
    ASSERT_TRUE (outside.createSymbolicLink (evil, true));
    const auto source = writeSine ("loose.wav", 110.0);

    // Start-up relocation of a row whose tag folder is the link.
    const auto row = addRow ("evil", source.getFullPathName(), {}, "Evil");
    // Ends the first manager before the next start, which is when rows with full paths are moved.
    manager.reset();
    auto& samples = makeManager();
    // The move is refused and the row keeps its full path, so it still names the file it had.
    EXPECT_EQ (samples.getSample (samples.getIndexForUuid ("evil")).local_path, row.local_path);

    // Copies by the library's other users: into the link, below it, and a relink target.
    juce::String problem;
    // "Deeper" does not exist. Creating it would already change the folder behind the link.
    for (const auto& folder : { evil, evil.getChildFile ("Deeper") })
    {
        EXPECT_EQ (SampleManager::copyIntoFolder (source, folder, &problem), juce::File()) << folder.getFullPathName();
        EXPECT_TRUE (problem.contains ("not a folder of the sample library")) << problem;
    }

    // A whole "Imported" folder replaced by the link: single files and folder imports.
    const auto imported = samplesFolder().getChildFile ("Imported");
    // The real folder has to go first, since the link takes its name.
    imported.deleteRecursively();
    ASSERT_TRUE (outside.createSymbolicLink (imported, true));
    const auto results = samples.importSampleFile ({ writeSine ("one.wav", 220.0).getFullPathName() });
    ASSERT_EQ (results.size(), 1);
    // A failed copy gives a null entry, as a file that cannot be read does.
    EXPECT_EQ (results[0], nullptr);
    writeSine ("Drums/kick.wav", 55.0);
    samples.importDirOfSamples (sources.getChildFile ("Drums"));
    waitForPool();

    // Counts folders too, so a subfolder created behind the link would be noticed as well.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (source.existsAsFile());
}

TEST_F (SampleManagerTest, AFolderImportTakesExtensionsInAnyLetterCase)
{
    auto& samples = makeManager();
    const auto folder = sources.getChildFile ("Mixed Case");
    const juce::StringArray names { "kick.wav", "snare.Wav", "hat.WAV", "pad.aif", "bass.AIF", "lead.aiff", "tom.AIFF" };
    for (const auto& name : names)
    {
        const auto file = writeSine ("Mixed Case/" + name, 110.0);
        // Also matches ".aiff". writeSine writes WAV data whatever the name, so these files are
        // rewritten in the format their name promises.
        if (name.containsIgnoreCase (".aif"))
        {
            // The same sine as AIFF, for the files named so.
            juce::AudioBuffer<float> audio (1, 44100);
            {
                // The reader owns the input stream. The inner block ends both before the file is
                // deleted and written again.
                const std::unique_ptr<juce::AudioFormatReader> wav (
                    juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
                ASSERT_NE (wav, nullptr);
                wav->read (&audio, 0, audio.getNumSamples(), 0, true, true);
            }
            // A FileOutputStream on an existing file appends to it, so the WAV data has to be
            // removed first.
            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> aiff (
                juce::AiffAudioFormat().createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
            ASSERT_NE (aiff, nullptr);
            aiff->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }
    folder.getChildFile ("notes.TXT").replaceWithText ("not audio");

    samples.importDirOfSamples (folder);
    waitForPool();

    juce::StringArray imported;
    for (int i = 0; i < samples.getNumSamples(); ++i)
    {
        const auto row = samples.getSample (i);
        imported.add (row.name);
        EXPECT_TRUE (samples.getSampleFile (row).existsAsFile()) << row.name;
    }
    // Both lists are sorted without regard to case, which makes the comparison independent of the
    // order in which the manager lists its rows.
    imported.sort (true);
    auto expected = names;
    expected.sort (true);
    EXPECT_EQ (imported.joinIntoString (","), expected.joinIntoString (","));
}

TEST_F (SampleManagerTest, AnImportKilledWhileItCopiesLeavesNothingAfterTheNextStart)
{
    auto& samples = makeManager();
    const auto imported = samplesFolder().getChildFile ("Imported");
    const auto big = writeSine ("big.wav", 110.0, 44100.0, 2, 10.0); // 1.7 MB
    // About 88 KB, which fits under the size limit set below, while two.wav at 1.7 MB does not.
    // The kill therefore falls in the copying of the second file.
    writeSine ("Killed Kit/one.wav", 55.0);
    writeSine ("Killed Kit/two.wav", 220.0, 44100.0, 2, 10.0);
    const auto kit = sources.getChildFile ("Killed Kit");

    const struct
    {
        const char* what;
        // The import to run in the process that is killed. The folder import also waits for the
        // pool, so that it does not return before the copying has reached the limit.
        std::function<void()> import;
    } cases[] = {
        { "a file import", [&] { samples.importSampleFile ({ big.getFullPathName() }); } },
        { "a folder import",
          [&]
          {
              samples.importDirOfSamples (kit);
              waitForPool();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The kill lands a quarter of a megabyte into a copy, as in a run killed from
        // outside; the child opens a database connection of its own.
        PersistentStore::deleteInstance();
        const int signal = rumblix::test::runKilledPartWay (
            [&]
            {
                const rumblix::test::ScopedFileSizeLimit disk (256 * 1024, true);
                c.import();
            });
        // SIGXFSZ is the signal for a file growing past its size limit. Any other value would mean
        // that the run ended for a different reason.
        ASSERT_EQ (signal, SIGXFSZ);
        // Without a leftover there would be nothing for the next start to remove, and the checks
        // below would pass for no reason.
        ASSERT_GT (imported.findChildFiles (juce::File::findFiles, true, "*").size(), 0)
            << "the kill left a copy cut short";

        {
            // Constructing the processor is the next start. The block ends it before the folder is
            // inspected.
            const RumblixAudioProcessor nextStart;
        }

        // The whole copy of one.wav has to go as well as the one cut short, because no row names
        // either.
        EXPECT_EQ (imported.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0);
        // A tag left behind would make the folder count as imported, and dropping it again would
        // add nothing.
        EXPECT_FALSE (samples.getTagNames().contains ("KilledKit"));
        // This manager's list dates from before the kill, so it is read again from the database.
        samples.loadSampleList (orv::MessageBroadcaster::direct);
        EXPECT_EQ (samples.getNumSamples(), 0);
        EXPECT_FALSE (FileManager::getInstance()->dataFolder.getChildFile ("Temp").exists());
    }

    // The folder is imported whole when dropped again.
    samples.importDirOfSamples (kit);
    waitForPool();
    EXPECT_EQ (samples.getNumSamples(), 2);
}
