/*
 * Exports a small pack and checks the archive, the alerts and what is left on disk after success,
 * refusal, write errors and a kill. The fixture puts real preset and sample files into the folders
 * FileManager names, describes the samples in a fake library and collects alerts in a list. Tests
 * replace the exporter's openForWriting hook to make a chosen file fail. An older archive at the
 * target has to survive unless the export succeeds.
 */
#include "library/PackExporter.h"

#include "library/PackImporter.h"

#include "FakePackLibrary.h"
#include "PackFixtures.h"
#include "support/KilledRun.h"

using namespace PackFixtures;

namespace
{
struct PackExporterTest : ::testing::Test
{
    PackExporterTest()
    {
        // Title and message are joined with a bar so that a test can compare an alert as one
        // string. The callback uses a member declared after the exporter, which works because it
        // is set in the constructor's body, when the members exist.
        exporter.showAlert = [this] (const juce::String& t, const juce::String& m) { alerts.add (t + "|" + m); };

        // Samples: a user sample used twice, a factory sample, one whose file is gone.
        addSample ("u-user", "Imported/Drums/exp-kick.wav", "user", "KICK");
        addSample ("u-factory", "/Factory/exp-sub.wav", "factory", "SUB");
        // Without content no file is written, so the library has a row whose sample is missing on
        // disk.
        addSample ("u-gone", "/Imported/exp-gone.wav", "user", {});

        write ("pack.xml", "<PACK name=\"Exp Pack\"/>");
        // Together with pack.xml these make six pack files, which the entry counts below build on.
        write ("A.rumx", presetText ("A", "u-user"));
        write ("sub/B.rumx", presetText ("B", "u-user"));
        write ("C.rumx", presetText ("C", "u-factory"));
        write ("D.rumx", presetText ("D", "u-gone"));
        write ("E.rumx", presetText ("E", {}));
    }

    ~PackExporterTest() override
    {
        // These folders belong to the library shared by the test run, so the fixture clears its
        // own files and subfolders and leaves Imported itself in place.
        packFolder.deleteRecursively();
        for (const auto& f : sampleFiles)
            f.deleteFile();
        const auto samples = FileManager::getInstance()->samplesFolder;
        samples.getChildFile ("Factory").deleteRecursively();
        samples.getChildFile ("Imported/Drums").deleteRecursively();
    }

    void addSample (const juce::String& uuid, const juce::String& localPath, const juce::String& source,
                    const juce::String& content)
    {
        orv::SampleDescriptor s;
        s.uuid = uuid;
        s.name = uuid;
        // Both spellings end up with a leading slash: "Imported/Drums/exp-kick.wav" becomes
        // "/Imported/Drums/exp-kick.wav".
        s.local_path = localPath.startsWithChar ('/') ? localPath : "/" + localPath;
        s.source = source;
        s.primaryTag = source == "factory" ? "Factory" : "Imported";
        library.rows.push_back (s);

        const auto file = library.getSampleFile (s);
        // Noted even when no file is written, so the destructor also covers a file that turns up
        // later.
        sampleFiles.add (file);
        if (content.isNotEmpty())
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (content);
        }
    }

    void write (const juce::String& path, const juce::String& text)
    {
        packFolder.getChildFile (path).getParentDirectory().createDirectory();
        packFolder.getChildFile (path).replaceWithText (text);
    }

    const juce::File packFolder = FileManager::getInstance()->presetsFolder.getChildFile ("Exp Pack");
    const juce::File tempFolder = FileManager::getInstance()->dataFolder.getChildFile ("Temp");
    juce::Array<juce::File> sampleFiles;
    ScratchFolder scratch;
    // Must stay above the exporter, which is constructed with a reference to it.
    FakePackLibrary library;
    PackExporter exporter{library};
    juce::StringArray alerts;
};
} // namespace

TEST_F (PackExporterTest, WritesPackFilesEachPresetsSampleAndTheManifestLast)
{
    const auto target = scratch.folder.getChildFile ("Exp Pack.rumxpack");
    // A successful export has to replace a file that is already there.
    target.replaceWithText ("an older archive");

    ASSERT_EQ (exporter.exportPackTo ("Exp Pack", target), PackExporter::exported);
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (alerts[0], " \"Exp Pack\" Pack Exported!|You can find it here: " + target.getFullPathName());

    juce::ZipFile zip (target);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    // Each preset with a sample file directly follows it; the manifest is last.
    EXPECT_EQ (names.size(), 10) << names.joinIntoString (",");
    // Ten entries are six pack files, three samples and the manifest. The kick is stored twice,
    // once for A and once for B, since a sample is written per preset and not per file. B is found
    // as "B.rumx" although it lies in "sub", so the entry name drops the folder.
    for (const auto& [preset, sample] : {std::pair ("A.rumx", "exp-kick.wav"), std::pair ("B.rumx", "exp-kick.wav"),
                                         std::pair ("C.rumx", "exp-sub.wav")})
        EXPECT_EQ (names[names.indexOf (preset) - 1], sample) << preset;
    // D names a sample whose file is gone and E names none; both are exported all the same,
    // without a sample in front.
    for (const auto* alone : {"D.rumx", "E.rumx"})
    {
        ASSERT_GE (names.indexOf (alone), 0) << alone;
        EXPECT_FALSE (names[names.indexOf (alone) - 1].endsWith (".wav")) << alone;
    }
    EXPECT_EQ (names[names.size() - 1], "exported-pack.xml");
    EXPECT_FALSE (names.contains ("exp-gone.wav"));

    // The manifest describes the samples in the same order, user samples tagged with the pack.
    const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (names.size() - 1));
    juce::MemoryBlock block;
    stream->readIntoMemoryBlock (block);
    const auto manifest = PackManifest::fromXml (*BinaryXmlBlock::read (block.getData(), block.getSize()));
    EXPECT_EQ (manifest.packName, "Exp Pack");

    juce::StringArray sampleOrder;
    for (const auto& name : names)
        if (name.endsWith (".wav"))
            sampleOrder.add (name);
    // One manifest row per stored sample, repeats included: u-user twice and u-factory once.
    ASSERT_EQ (manifest.samples.size(), (size_t)sampleOrder.size());
    for (size_t i = 0; i < manifest.samples.size(); ++i)
    {
        const auto& s = manifest.samples[i];
        EXPECT_EQ (SafePaths::lastPathComponent (s.local_path), sampleOrder[(int)i]);
        // A factory sample keeps its path and source. A user sample moves to a folder named after
        // the pack, so "/Imported/Drums/exp-kick.wav" becomes "/Exp Pack/exp-kick.wav".
        if (s.uuid == "u-factory")
        {
            EXPECT_EQ (s.local_path, "/Factory/exp-sub.wav");
            EXPECT_EQ (s.source, "factory");
        }
        else
        {
            EXPECT_EQ (s.local_path, "/Exp Pack/exp-kick.wav");
            EXPECT_EQ (s.primaryTag, "Exp Pack");
            EXPECT_EQ (s.source, "VizizUvevoviv");
        }
    }

    // Nothing is left beside the archive or in the working folder.
    EXPECT_EQ (countBelow (scratch.folder), 1);
    EXPECT_TRUE (tempFolder.findChildFiles (juce::File::findDirectories, false, "Export*").isEmpty());
}

TEST_F (PackExporterTest, FailuresLeaveTheChosenPlaceAsItWas)
{
    const auto existing = scratch.folder.getChildFile ("existing.rumxpack");
    existing.replaceWithText ("keep me");
    const auto aFolder = scratch.folder.getChildFile ("folder.rumxpack");
    aFolder.createDirectory();
    const auto nowhere = scratch.folder.getChildFile ("missing/out.rumxpack");

    const juce::String noPresets = "Oops!|The pack you are exporting contains no presets. Try again or contact " +
                                   juce::String (PackMessages::supportAddress);

    // It lies beside the other pack, where the exporter looks packs up by name, and has a
    // pack.xml, so the lack of presets is what stops the export.
    const auto emptyPack = packFolder.getSiblingFile ("Exp Empty");
    emptyPack.createDirectory();
    emptyPack.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Exp Empty\"/>");

    struct Case
    {
        const char* what;
        juce::String pack;
        juce::File target;
        int kind;
    };

    // The name with ".." can lead back to a real pack with presets, yet the expected answer is
    // noPresets: the name itself is refused. An empty File stands for a dialog closed without a
    // choice.
    const std::vector<Case> cases{
        {"a pack without presets", "Exp Empty", existing, PackExporter::noPresets},
        {"a pack without a folder", "No Such Pack", existing, PackExporter::noPresets},
        {"a name leading out of the presets", "../Presets/Exp Pack", existing, PackExporter::noPresets},
        {"a folder as target", "Exp Pack", aFolder, PackExporter::cannotWrite},
        {"a target in a missing folder", "Exp Pack", nowhere, PackExporter::cannotWrite},
        {"a cancelled dialog", "Exp Pack", {}, PackExporter::cancelled},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        alerts.clear();
        EXPECT_EQ (exporter.exportPackTo (c.pack, c.target), c.kind);
        // Cancelling is the user's own choice and stays silent; the other outcomes here show
        // exactly one alert.
        EXPECT_EQ (alerts.size(), c.kind == PackExporter::cancelled ? 0 : 1);
        if (c.kind == PackExporter::noPresets)
        {
            EXPECT_EQ (alerts[0], noPresets);
        }
        else if (c.kind == PackExporter::cannotWrite)
        {
            EXPECT_TRUE (alerts[0].startsWith ("Oops!|"));
            EXPECT_TRUE (alerts[0].endsWith ("Try again or contact " + juce::String (PackMessages::supportAddress)));
        }

        EXPECT_EQ (existing.loadFileAsString(), "keep me");
        EXPECT_TRUE (aFolder.isDirectory());
        // The exporter may not create the missing folder to make the target work.
        EXPECT_FALSE (nowhere.getParentDirectory().exists());
        // The two are the existing archive and the folder used as a target.
        EXPECT_EQ (countBelow (scratch.folder), 2);
        EXPECT_TRUE (tempFolder.findChildFiles (juce::File::findDirectories, false, "Export*").isEmpty());
    }

    emptyPack.deleteRecursively();
}

TEST_F (PackExporterTest, AWriteThatFailsShowsTheFailureAlertRemovesThePartialArchiveAndPrintsOneLine)
{
    const auto target = scratch.folder.getChildFile ("Exp Pack.rumxpack");
    const auto failure = "Oops!|" + PackMessages::failureMessage ("We were not able to write the pack archive to the "
                                                                  "place you chose. ");

    // Both are written beside the target: the manifest staged under a hidden name of
    // its own, the archive under its temporary name, which the line does not show.
    const struct
    {
        const char* what;
        bool manifestFails; // else the archive
    } cases[] = {
        {"the manifest on a full disk", true},
        {"the archive on a full disk", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.replaceWithText ("an older archive");

        // The failing file gets a few bytes, as a disk that fills up would leave, then
        // every write fails as on a full disk.
        juce::File failed;
        exporter.openForWriting = [&] (const juce::File& file)
        {
            // The test is true for the file that should work. In the manifest case the manifest
            // gives true != true and goes on to fail, while the archive gives false != true and
            // gets a real stream. In the archive case it is the other way round.
            if (file.getFileName().startsWith (".exported-pack_temp") != c.manifestFails)
                return std::make_unique<juce::FileOutputStream> (file);
            failed = file;
            file.replaceWithText ("partial");
            // /dev/full opens normally and refuses the data with a "disk full" error. The partial
            // file stays at the path the exporter asked for, so removing it is left to the
            // exporter.
            return std::make_unique<juce::FileOutputStream> (juce::File ("/dev/full"));
        };

        alerts.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ (exporter.exportPackTo ("Exp Pack", target), PackExporter::cannotWrite);
        const juce::String report (testing::internal::GetCapturedStderr());

        EXPECT_EQ (alerts, juce::StringArray (failure));
        // For the manifest the line names the staged file itself, for the archive the target the
        // user chose.
        const auto named = c.manifestFails ? failed : target;
        EXPECT_TRUE (
            report.startsWith ("Rumblix: did not export pack \"Exp Pack\": cannot write " + named.getFullPathName()))
            << report;
        // The first line break is also the last character, so the report is exactly one line.
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;

        EXPECT_EQ (target.loadFileAsString(), "an older archive");
        EXPECT_FALSE (failed.exists());
        EXPECT_EQ (countBelow (scratch.folder), 1);
        EXPECT_TRUE (tempFolder.findChildFiles (juce::File::findDirectories, false, "Export*").isEmpty());
    }
}

TEST_F (PackExporterTest, TheTempFolderGoesAfterAnExportWhateverItsOutcomeUnlessSomethingElseIsInIt)
{
    const auto target = scratch.folder.getChildFile ("out.rumxpack");
    const std::vector<std::pair<juce::String, int>> cases{{"Exp Pack", PackExporter::exported},
                                                          {"No Such Pack", PackExporter::noPresets}};

    // An export may remove Temp only when nothing foreign is in it, and this holds for a refused
    // pack as well as for a written one.
    for (const bool somethingElse : {false, true})
        for (const auto& [pack, kind] : cases)
        {
            SCOPED_TRACE (pack + (somethingElse ? ", beside a file of someone else's" : ""));
            const auto othersFile = tempFolder.getChildFile ("other.txt");
            if (somethingElse)
            {
                // create() also makes the missing Temp folder, which the exports before it have
                // removed.
                ASSERT_TRUE (othersFile.create().wasOk());
            }

            EXPECT_EQ (exporter.exportPackTo (pack, target), kind);
            EXPECT_EQ (tempFolder.exists(), somethingElse);
            EXPECT_EQ (othersFile.existsAsFile(), somethingElse);
            // This leaves an empty Temp behind, which the next export has to remove or the test
            // itself does at the end.
            othersFile.deleteFile();
        }
    tempFolder.deleteFile();
}

namespace
{
/** A file stream that ends the process once it has been handed more than its share. */
class KilledStream : public juce::FileOutputStream
{
public:
    KilledStream (const juce::File& file, size_t bytesBeforeTheKill)
        : juce::FileOutputStream (file), left (bytesBeforeTheKill)
    {
    }

    // The size is checked before writing, so the write that would pass the limit is dropped whole.
    // With 100 bytes allowed, a write of 60 leaves 40, and a following one of 50 ends the process
    // with 60 bytes in the file.
    bool write (const void* data, size_t numBytes) override
    {
        if (numBytes > left)
        {
            // The stream buffers its data and a killed process runs no destructors, so without
            // this the bytes accepted so far would not reach the disk.
            flush();
            rumblix::test::killHere();
        }
        left -= numBytes;
        return juce::FileOutputStream::write (data, numBytes);
    }

private:
    size_t left;
};
} // namespace

TEST_F (PackExporterTest, AnExportKilledPartWayLeavesNothingBesideItsTargetAfterTheNextStart)
{
    const auto target = scratch.folder.getChildFile ("Exp Pack.rumxpack");
    const struct
    {
        const char* what;
        bool inTheManifest; // else in the archive
    } cases[] = {{"while the manifest is staged", true}, {"while the archive is written", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.replaceWithText ("an older archive");

        const int signal = rumblix::test::runKilledPartWay (
            [&]
            {
                exporter.openForWriting = [&] (const juce::File& file) -> std::unique_ptr<juce::FileOutputStream>
                {
                    const bool archive = file.getFileName().contains ("Exp Pack_temp");
                    // The file to be cut short gets 100 bytes, the other no practical limit. While
                    // the manifest is staged, the manifest gives false != true and so 100, the
                    // archive true != true and so SIZE_MAX.
                    return std::make_unique<KilledStream> (file, archive != c.inTheManifest ? 100 : SIZE_MAX);
                };
                exporter.exportPackTo ("Exp Pack", target);
            });
        // An export that got through without reaching the limit would not end in SIGKILL, so this
        // proves that the kill took place.
        ASSERT_EQ (signal, SIGKILL);
        // The older archive counts as one, so more than one means there really is a leftover for
        // the clean-up to remove.
        ASSERT_GT (countBelow (scratch.folder), 1) << "the kill left a file cut short beside the target";

        PackImporter::removeTempLeftovers(); // as at the next start

        // Just the older archive remains, though the leftovers lay beside the target and not in
        // the data folder: the journal led the clean-up there.
        EXPECT_EQ (countBelow (scratch.folder), 1);
        EXPECT_EQ (target.loadFileAsString(), "an older archive");
        EXPECT_FALSE (tempFolder.exists());
    }
}

TEST_F (PackExporterTest, ALibraryThatCannotBeWrittenIsStillExportedToARoomyPlace)
{
    // A data folder where nothing can be made: its "Temp" cannot be a folder.
    ASSERT_TRUE (tempFolder.deleteRecursively());
    // A plain file under the folder's name keeps the exporter from creating Temp, and with it a
    // journal inside.
    ASSERT_TRUE (tempFolder.replaceWithText ("in the way"));

    const auto target = scratch.folder.getChildFile ("Exp Pack.rumxpack");
    EXPECT_EQ (exporter.exportPackTo ("Exp Pack", target), PackExporter::exported);
    EXPECT_EQ (alerts.size(), 1);
    // The same ten entries as in a normal export, so nothing is left out when Temp is unavailable.
    EXPECT_EQ (juce::ZipFile (target).getNumEntries(), 10);
    EXPECT_EQ (countBelow (scratch.folder), 1);
    // The file in the way is not the exporter's, so it has to be neither replaced nor removed.
    EXPECT_EQ (tempFolder.loadFileAsString(), "in the way");
    tempFolder.deleteFile();
}
