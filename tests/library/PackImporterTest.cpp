/*
 * Drives pack import from archive to library and checks what the user sees, what lands on disk and
 * what the library records. The main fixture puts a fake library in front of the FileManager
 * singleton's real folders, while later cases use a whole RumblixAudioProcessor with its own
 * database and managers. An import unpacks below Temp/Import, reads the manifest, may ask about an
 * existing pack, then places samples, presets and pictures and reports by alert or one stderr
 * line. The data folder outlives a single test, so the tests register or delete what they create
 * there.
 */
#include "library/PackImporter.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/ArchiveExtractor.h"
#include "library/PackExporter.h"
#include "library/PersistentStore.h"
#include "library/PresetFileNames.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "library/SampleManager.h"
#include "library/SqlTable.h"
#include "library/UniqueTempFolder.h"

#include "DamagedImages.h"
#include "FakePackLibrary.h"
#include "PackFixtures.h"
#include "PresetLibraryFolder.h"
#include "support/KilledRun.h"

#include <map>
#include <optional>
#include <set>

using namespace PackFixtures;

namespace
{
struct Alert
{
    juce::String title, message;
};

// Imports into a fake library and the real data folder. Members are initialised in declaration
// order, so library has to stay above importer, which is built on it and leaves its results in it
// for the tests to read.
struct PackImporterTest : ::testing::Test
{
    PackImporterTest()
    {
        // Alerts are collected instead of shown, so a test can count them and compare their text.
        // The callback is set in the constructor body, when alerts, declared after importer,
        // already exists.
        importer.showAlert = [this] (const juce::String& t, const juce::String& m) { alerts.push_back ({t, m}); };
    }

    ~PackImporterTest() override
    {
        // Only names listed in createdPacks are removed. Tests therefore add a name before
        // importing it, so that the folders go even when an ASSERT ends the test early; a listed
        // name that was never created does no harm.
        for (const auto& name : createdPacks)
        {
            files.samplesFolder.getChildFile (name).deleteRecursively();
            files.presetsFolder.getChildFile (name).deleteRecursively();
        }
        // Third-party files are unpacked straight below the data folder, outside the folder of the
        // pack that brought them, so removing the pack's folders would leave them behind.
        files.dataFolder.getChildFile ("ThirdParty").deleteRecursively();
    }

    /** Imports an archive of the entries through the same path as a dropped file. */
    void importArchive (const juce::String& fileName, const std::vector<Entry>& entries,
                        const std::vector<std::pair<juce::File, juce::String>>& extra = {})
    {
        const auto archive = scratch.folder.getChildFile (fileName);
        writeZip (archive, entries, extra);
        // Clearing here makes alerts.size() the count for this import alone. Tests that call
        // importPackFile directly have to clear the list themselves or look only at alerts.back().
        alerts.clear();
        importer.importPackFile (archive);
    }

    juce::File samplesOf (const juce::String& pack) const { return files.samplesFolder.getChildFile (pack); }
    juce::File presetsOf (const juce::String& pack) const { return files.presetsFolder.getChildFile (pack); }
    // The parent of the unpack folders. Counting what is below it shows whether an import cleaned
    // up; countBelow gives 0 both when it is empty and when it is missing.
    juce::File importTemp() const { return files.dataFolder.getChildFile ("Temp").getChildFile ("Import"); }

    FileManager& files = *FileManager::getInstance();
    ScratchFolder scratch;
    // Checked at the end of tests whose archives name places outside the library: it fails when
    // its file changed, became a link, or when the escape name beside it came into being.
    Canary canary;
    FakePackLibrary library;
    PackImporter importer{library};
    std::vector<Alert> alerts;
    juce::StringArray createdPacks;
};

const juce::String failedText =
    "We were not able to import the pack. Try again or contact " + juce::String (PackMessages::supportAddress);
} // namespace

// The plain successful import with one entry of each kind. The entries lie flat in the archive
// while the manifest records the sample as "/Imp One/kick.wav", so the two are brought together by
// the file name alone.
TEST_F (PackImporterTest, ImportsSamplesPresetsManifestImagesAndThirdPartyFiles)
{
    createdPacks.add ("Imp One");
    auto kick = exportedSample ("u-kick", "Imp One", "kick.wav");
    kick.original_path = canary.file.getFullPathName(); // never a destination

    importArchive ("Imp One.rumxpack",
                   {{"kick.wav", bytesOf ("KICK")},
                    {"Bass.rumx", bytesOf (presetText ("Bass", "u-kick"))},
                    {"pack.xml", bytesOf ("<PACK name=\"Imp One\" pack_select_color=\"ff112233\"/>")},
                    {"pack_square.png", bytesOf ("png")},
                    {"ThirdParty/Vendor/lib.dat", bytesOf ("lib")},
                    {"exported-pack.xml", manifestBlock ("Imp One", {kick})}});

    ASSERT_EQ (alerts.size(), 1u);
    // The title is compared whole, including its leading space.
    EXPECT_EQ (alerts[0].title, " \"Imp One\" Pack Imported!");
    EXPECT_EQ (alerts[0].message,
               "You can find the sounds in the browser, just click on the tag with the name of the Pack");

    // The sample ends up below a folder with the pack's name, at the place its local_path gives
    // within the samples folder.
    EXPECT_EQ (samplesOf ("Imp One").getChildFile ("kick.wav").loadFileAsString(), "KICK");
    ASSERT_EQ (library.rows.size(), 1u);
    EXPECT_EQ (library.rows[0].local_path, "/Imp One/kick.wav");
    // The manifest carried the canary's path here. It must not reach the stored record, which
    // would otherwise point to a file outside the library.
    EXPECT_EQ (library.rows[0].original_path, "");
    EXPECT_EQ (library.rows[0].primaryTag, "Imp One");
    EXPECT_EQ (library.getSampleFile (library.rows[0]), samplesOf ("Imp One").getChildFile ("kick.wav"));
    EXPECT_EQ (library.tags.count ("Imp One"), 1u);

    // Without a name conflict a preset's text is copied unchanged, so it can be compared in full;
    // a kept copy, tested further down, is rewritten instead.
    EXPECT_EQ (presetsOf ("Imp One").getChildFile ("Bass.rumx").loadFileAsString(), presetText ("Bass", "u-kick"));
    EXPECT_TRUE (presetsOf ("Imp One").getChildFile ("pack.xml").loadFileAsString().contains ("ff112233"));
    EXPECT_TRUE (presetsOf ("Imp One").getChildFile ("pack_square.png").existsAsFile());
    EXPECT_EQ (files.dataFolder.getChildFile ("ThirdParty/Vendor/lib.dat").loadFileAsString(), "lib");
    // The sample list and the presets are refreshed once for the whole import, not once for each
    // file.
    EXPECT_EQ (library.sampleListReloads, 1);
    EXPECT_EQ (library.presetRescans, 1);

    EXPECT_EQ (countBelow (importTemp()), 0);
    EXPECT_TRUE (canary.untouched());
}

TEST_F (PackImporterTest, HostileOrBrokenArchivesAreRefusedOrConfined)
{
    // Builds an entry name that climbs from a folder below Temp/Import up to the canary's escape
    // name, with one ".." for each level. A real folder at that depth is made to measure the path,
    // and only the resulting string outlives the lambda.
    const auto upToEscape = [this]
    {
        const UniqueTempFolder probe (importTemp(), "probe");
        return canary.escape.getRelativePathFrom (probe.getFolder());
    }();
    const auto link = scratch.folder.getChildFile ("link");
    // The link points to the canary's file, so an import that unpacked the link and then wrote
    // through it would change the canary.
    ASSERT_TRUE (canary.file.createSymbolicLink (link, true));

    const auto manifest = manifestBlock ("Hostile");
    // The alert texts are compared word for word, so a change of wording in the importer needs the
    // same change here.
    const juce::String missingText =
        "We were not able to import the pack. Seem's that exported-pack.xml is missing. Try again or contact " +
        juce::String (PackMessages::supportAddress);

    // One archive and the alerts it must cause. The extra files are needed for link entries, which
    // cannot be written from bytes in memory.
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::vector<std::pair<juce::File, juce::String>> extra;
        std::vector<juce::String> messages; // alerts expected, in order
    };

    // An archive without a manifest raises two alerts, first the missing manifest and then the
    // general failure. A manifest that is present but unusable, or that names a sample the archive
    // lacks, raises only the general one. The usable manifests name the pack "Hostile", so a
    // partly done import would show up in the folder checked below.
    const std::vector<Case> cases{
        {"a \"..\" entry", {{upToEscape, bytesOf ("escaped")}, {"exported-pack.xml", manifest}}, {}, {failedText}},
        {"a \"...\" entry", {{"...", bytesOf ("dots")}, {"exported-pack.xml", manifest}}, {}, {failedText}},
        {"a symbolic link entry", {{"exported-pack.xml", manifest}}, {{link, "link"}}, {failedText}},
        {"an empty archive", {}, {}, {missingText, failedText}},
        {"a malformed manifest", {{"exported-pack.xml", bytesOf ("VC2!")}}, {}, {failedText}},
        {"a pack named \"..\"", {{"exported-pack.xml", manifestBlock ("..")}}, {}, {failedText}},
        {"a pack without a name", {{"exported-pack.xml", manifestBlock ("")}}, {}, {failedText}},
        {"a sample named \"..\"",
         {{"exported-pack.xml", manifestBlock ("Hostile", {exportedSample ("u", "Hostile", "..")})}},
         {},
         {failedText}},
        {"a sample missing from the archive",
         {{"exported-pack.xml", manifestBlock ("Hostile", {exportedSample ("u", "Hostile", "gone.wav")})}},
         {},
         {failedText}},
    };

    createdPacks.add ("Hostile");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        importArchive ("Hostile.rumxpack", c.entries, c.extra);

        // This must be an ASSERT: the loop below indexes c.messages by the number of alerts
        // received.
        ASSERT_EQ (alerts.size(), c.messages.size());
        for (size_t i = 0; i < alerts.size(); ++i)
        {
            EXPECT_EQ (alerts[i].title, "Oops!");
            EXPECT_EQ (alerts[i].message, c.messages[i]);
        }
        // A refusal has to leave no trace: no sample record, no preset, no unpacked files and no
        // change outside the data folder.
        EXPECT_TRUE (library.rows.empty());
        EXPECT_EQ (countBelow (presetsOf ("Hostile")), 0);
        EXPECT_EQ (countBelow (importTemp()), 0);
        EXPECT_TRUE (canary.untouched());
    }

    // A 0-byte file reads as an archive without a manifest.
    const auto zeroBytes = scratch.folder.getChildFile ("Zero.rumxpack");
    // The file has to exist, since a missing one is not importable and would raise no alert at
    // all.
    zeroBytes.create();
    alerts.clear();
    importer.importPackFile (zeroBytes);
    ASSERT_EQ (alerts.size(), 2u);
    EXPECT_EQ (alerts[0].message, missingText);
}

// Looks at the technical side of a refusal: the user gets the general alert while stderr gets one
// line with the archive's path and the precise reason.
TEST_F (PackImporterTest, ARefusedArchiveIsReportedAsOneLineNamingItAndWhy)
{
    const auto manifest = std::pair (juce::String ("exported-pack.xml"), manifestBlock ("Refused"));
    const auto link = scratch.folder.getChildFile ("link");
    ASSERT_TRUE (canary.file.createSymbolicLink (link, true));
    // 5000 zero bytes. The cases below change the size the directory declares for this entry, so
    // its true length is what their numbers are measured against.
    const juce::MemoryBlock wav (5000, true);

    // The archive is first written from entries and then handed to damage, which may patch, cut or
    // wholly replace it. The why text need only occur within the report.
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::function<void (const juce::File&)> damage; // done to the written archive
        juce::String why;
    };

    // Returns a step that overwrites the declared size of a.wav in the central directory. The
    // count of 1 proves that the entry was found; with 0 the archive would be intact and the case
    // would test nothing.
    const auto declare = [] (juce::uint32 size)
    { return [size] (const juce::File& f) { ASSERT_EQ (setDirectoryField (f, "a.wav", 24, size), 1); }; };
    const auto outside = juce::String ("names a place outside the archive");
    const auto notPlain = juce::String ("is not a plain file or folder");

    // The sizes work against the 5000 real bytes of a.wav: declared as 10, unpacking runs over the
    // declaration; declared as 6000, the data ends too early and counts as damaged; declared as
    // 0xffffffff, the limit for the whole archive is hit. In names, a line break or the three-byte
    // direction mark becomes a single "?", which keeps the report on one line and readable.
    const std::vector<Case> cases{
        {"a parent component", {{"../escaped.txt", bytesOf ("x")}, manifest}, {}, outside},
        {"an absolute name", {{canary.escape.getFullPathName(), bytesOf ("x")}, manifest}, {}, outside},
        {"a backslash parent component", {{"..\\escaped.txt", bytesOf ("x")}, manifest}, {}, outside},
        {"a line break in a name", {{"../a\nb", bytesOf ("x")}, manifest}, {}, "entry ../a?b " + outside},
        {"a direction mark in a name",
         {{juce::String::fromUTF8 ("../a\xe2\x80\xae" "b"), bytesOf ("x")}, manifest},
         {},
         "entry ../a?b " + outside},
        {"a link",
         {manifest},
         [&] (const juce::File& f) {
             // Writes the archive anew, because a case's entries hold only bytes and a link has to
             // be added as a file.
             writeZip (f, {manifest}, {{link, "link"}});
         },
         notPlain},
        {"a device",
         {{"a.wav", wav}, manifest},
         [] (const juce::File& f) { ASSERT_EQ (setDirectoryField (f, "a.wav", 38, 0x21a40000), 1); },
         notPlain},
        {"an entry past its declared size",
         {{"a.wav", wav}, manifest},
         declare (10),
         "entry a.wav unpacks to more than its declared 10 bytes"},
        {"an entry declaring 4 GB",
         {{"a.wav", wav}, manifest},
         declare (0xffffffff),
         "the archive unpacks to more than"},
        {"a damaged entry", {{"a.wav", wav}, manifest}, declare (6000), "entry a.wav is damaged"},
        {"a truncated archive",
         {{"a.wav", wav}, manifest},
         [] (const juce::File& f)
         {
             // A zip lists its entries in a directory at the end of the file, so the first half
             // alone has none to show, even though entry data is still there.
             juce::MemoryBlock bytes;
             f.loadFileAsData (bytes);
             f.replaceWithData (bytes.getData(), bytes.getSize() / 2);
         },
         ArchiveExtractor::noEntriesProblem},
        {"not a zip",
         {},
         [] (const juce::File& f) { f.replaceWithText ("not a zip"); },
         ArchiveExtractor::noEntriesProblem},
        {"no manifest", {{"a.wav", wav}}, {}, "manifest exported-pack.xml: missing"},
        {"a manifest that is no document",
         {{"exported-pack.xml", bytesOf ("VC2!")}},
         {},
         "manifest exported-pack.xml: not a readable document"},
    };

    createdPacks.add ("Refused");
    const auto archive = scratch.folder.getChildFile ("Refused.rumxpack");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case writes the same path afresh, so damage done for one case does not carry over
        // to the next.
        writeZip (archive, c.entries);
        if (c.damage != nullptr)
            c.damage (archive);

        // Capturing starts only now, so the report holds what the import printed and nothing from
        // building the archive.
        testing::internal::CaptureStderr();
        importer.importPackFile (archive);
        const juce::String report (testing::internal::GetCapturedStderr());

        // The alerts pile up over the cases because importPackFile is called directly, hence the
        // look at the last one only.
        EXPECT_EQ (alerts.back().message, failedText);
        EXPECT_TRUE (report.startsWith ("Rumblix: did not import " + archive.getFullPathName() + ": ")) << report;
        EXPECT_TRUE (report.contains (c.why)) << report;
        // The first line break is also the last character, which means exactly one line, ended
        // properly.
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
        EXPECT_TRUE (canary.untouched());
    }
}

// Checks that a failure before unpacking even starts is reported with the path that could not be
// made.
TEST_F (PackImporterTest, AnImportThatCannotMakeItsUnpackFolderSaysWhereItCouldNotWrite)
{
    // A data folder where nothing can be made: its "Temp" cannot be a folder.
    const auto temp = files.dataFolder.getChildFile ("Temp");
    // The folder has to go first, as a plain file cannot take the name of an existing folder.
    ASSERT_TRUE (temp.deleteRecursively());
    ASSERT_TRUE (temp.replaceWithText ("in the way"));

    testing::internal::CaptureStderr();
    importArchive ("Blocked.rumxpack", {{"exported-pack.xml", manifestBlock ("Blocked")}});
    const juce::String report (testing::internal::GetCapturedStderr());
    // Removed before the checks, so that a failing one cannot leave the file in the way of later
    // tests, which need Temp as a folder.
    temp.deleteFile();

    EXPECT_EQ (alerts.back().message, failedText);
    // The full line is compared. It names Temp itself, the first part of the path that is blocked,
    // and not the Import folder below it.
    EXPECT_EQ (report, "Rumblix: did not import " + scratch.folder.getChildFile ("Blocked.rumxpack").getFullPathName() +
                           ": unpack folder: cannot create " + temp.getFullPathName() + ": a file has that name\n");
}

// A pack name with path parts does not fail the import: it is turned into a single folder name,
// which is then used for the files, the record and the alert alike.
TEST_F (PackImporterTest, ManifestNamesThatLeadElsewhereStayInsideTheLibrary)
{
    const auto hostileName = "../../" + canary.escape.getFileName();
    // The expected name comes from SafePaths itself, so this test checks where the name is used
    // and does not fix how single characters are replaced.
    const auto confined = SafePaths::toPathComponent (hostileName);
    createdPacks.add (confined);

    importArchive ("x.rumxpack", {{"a.wav", bytesOf ("A")},
                                  {"exported-pack.xml",
                                   manifestBlock (hostileName, {exportedSample ("u-a", hostileName, "a.wav")})}});

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, " \"" + confined + "\" Pack Imported!");
    EXPECT_TRUE (samplesOf (confined).getChildFile ("a.wav").existsAsFile());
    // The archive has no pack.xml, so this one was written by the import.
    EXPECT_TRUE (presetsOf (confined).getChildFile ("pack.xml").existsAsFile());
    ASSERT_EQ (library.rows.size(), 1u);
    // The record's path is built from the confined name too; with the manifest's own path the row
    // would point away from the file just copied.
    EXPECT_EQ (library.rows[0].local_path, "/" + confined + "/a.wav");
    EXPECT_TRUE (canary.untouched());
}

// Exports a pack, imports it into an emptied library and imports it once more. The first import
// has to restore what was exported, the second has to leave later changes by the user alone.
TEST_F (PackImporterTest, ExportedPackRoundTripsAndASecondImportChangesNothing)
{
    const juce::String pack = "Round Trip";
    createdPacks.add (pack);

    // A pack in the library: two presets sharing a user sample, one factory sample.
    const auto userFile = files.samplesFolder.getChildFile ("Imported/rt-kick.wav");
    userFile.replaceWithText ("KICK");
    // The record has no primaryTag and its file lies in "Imported", so after the import a tag and
    // path belonging to the pack can only come from the export and import.
    orv::SampleDescriptor user;
    user.uuid = "u-user";
    user.name = "rt-kick";
    user.local_path = "/Imported/rt-kick.wav";
    library.rows.push_back (user);

    // create() also makes the missing pack folder, which the writes below rely on.
    presetsOf (pack).getChildFile ("pack.xml").create();
    presetsOf (pack)
        .getChildFile ("pack.xml")
        .replaceWithText ("<PACK name=\"Round Trip\" pack_select_color=\"ff445566\"/>");
    presetsOf (pack).getChildFile ("One.rumx").replaceWithText (presetText ("One", "u-user"));
    presetsOf (pack).getChildFile ("Two.rumx").replaceWithText (presetText ("Two", "u-user"));

    // The texts are read back from disk because replaceWithText can write other line ends than the
    // string has, and the round trip is about the stored bytes.
    const auto oneText = presetsOf (pack).getChildFile ("One.rumx").loadFileAsString();
    const auto twoText = presetsOf (pack).getChildFile ("Two.rumx").loadFileAsString();

    PackExporter exporter{library};
    // No alert is wanted from the exporter; its return value is asserted instead.
    exporter.showAlert = nullptr;
    const auto archive = scratch.folder.getChildFile ("Round Trip.rumxpack");
    ASSERT_EQ (exporter.exportPackTo (pack, archive), PackExporter::exported);

    // Another installation: the pack and its records are gone.
    presetsOf (pack).deleteRecursively();
    // The rows have to go along with the files: a sample whose uuid is still known keeps its old
    // place and would not be added as new.
    library.rows.clear();
    userFile.deleteFile();

    importer.importPackFile (archive);
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (presetsOf (pack).getChildFile ("One.rumx").loadFileAsString(), oneText);
    EXPECT_EQ (presetsOf (pack).getChildFile ("Two.rumx").loadFileAsString(), twoText);
    EXPECT_TRUE (presetsOf (pack).getChildFile ("pack.xml").loadFileAsString().contains ("ff445566"));
    // Two presets use the sample, yet it is exported and recorded once, under its old uuid and
    // with the pack as its new tag.
    ASSERT_EQ (library.rows.size(), 1u);
    EXPECT_EQ (library.rows[0].uuid, "u-user");
    EXPECT_EQ (library.rows[0].primaryTag, pack);
    EXPECT_EQ (library.getSampleFile (library.rows[0]).loadFileAsString(), "KICK");

    // Again, after the user changed the sample: nothing is added or overwritten.
    const auto importedSample = library.getSampleFile (library.rows[0]);
    // The edit makes the library's file differ from the archive's, so an overwrite by the second
    // import would be noticed.
    importedSample.replaceWithText ("EDITED");
    const auto before = presetsOf (pack).findChildFiles (juce::File::findFiles, true);

    // The presets on disk equal those in the archive, so the import goes through without a
    // question about the existing pack. The alert of the first import is still in the list, hence
    // back() below.
    importer.importPackFile (archive);
    EXPECT_EQ (alerts.back().title, " \"Round Trip\" Pack Imported!");
    EXPECT_EQ (library.rows.size(), 1u);
    EXPECT_EQ (importedSample.loadFileAsString(), "EDITED");
    EXPECT_EQ (countBelow (samplesOf (pack)), 1);
    EXPECT_EQ (presetsOf (pack).findChildFiles (juce::File::findFiles, true), before);
}

// A sample already recorded under its uuid is not copied into the pack's folder. Its present file
// wins over the archive's, and a file that went missing is restored at the path the existing row
// gives.
TEST_F (PackImporterTest, KnownSamplesKeepTheirFilesAndMissingOnesArePutBack)
{
    const juce::String pack = "Known Pack";
    createdPacks.add (pack);

    // Both samples are in the library already; one of the two files went missing.
    const auto mine = files.samplesFolder.getChildFile ("Imported/kp-mine.wav");
    const auto lost = files.samplesFolder.getChildFile ("Imported/kp-lost/kp-lost.wav");
    mine.replaceWithText ("MINE");
    // Only the file is removed, or was never there; its folder kp-lost may be missing as well, in
    // which case the import has to create it.
    lost.deleteFile();
    // Rows are made for both samples whether or not the file exists. The manifest below uses the
    // same uuids with other paths, so the match has to be by uuid.
    for (const auto& [uuid, file] : {std::pair ("u-mine", mine), std::pair ("u-lost", lost)})
    {
        orv::SampleDescriptor row;
        row.uuid = uuid;
        row.local_path = "/" + file.getRelativePathFrom (files.samplesFolder);
        library.rows.push_back (row);
    }

    importArchive ("Known Pack.rumxpack",
                   {{"kp-mine.wav", bytesOf ("THEIRS")},
                    {"kp-lost.wav", bytesOf ("LOST")},
                    {"exported-pack.xml", manifestBlock (pack, {exportedSample ("u-mine", pack, "kp-mine.wav"),
                                                                exportedSample ("u-lost", pack, "kp-lost.wav")})}});

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, " \"Known Pack\" Pack Imported!") << importer.lastFailure;
    EXPECT_EQ (library.rows.size(), 2u);
    // The archive holds "THEIRS" under the same uuid, which must not replace the user's own
    // content, while the missing file gets the archive's bytes.
    EXPECT_EQ (mine.loadFileAsString(), "MINE");
    EXPECT_EQ (lost.loadFileAsString(), "LOST");
    // A second copy below the pack's own folder would be one that no row refers to.
    EXPECT_EQ (countBelow (samplesOf (pack)), 0);

    // These files lie outside the folder named after the pack, so the fixture's destructor does
    // not reach them.
    mine.deleteFile();
    lost.getParentDirectory().deleteRecursively();
}

// Archives of the earlier kind have another manifest name and presets as binary XML blocks. The
// import turns those presets into .rumx files and makes both pack pictures from one bank image.
TEST_F (PackImporterTest, LegacyPacksAreConvertedAndGetPicturesFromTheirBankImage)
{
    const juce::String pack = "Old Pack";
    createdPacks.add (pack);
    const juce::Colour background (0xff204080), centre (0xffff0000);

    // Dereferences the parsed XML without a check, so only well-formed text may be passed.
    const auto velt = [] (const juce::String& xml) { return BinaryXmlBlock::write (*juce::parseXML (xml)); };
    auto snare = exportedSample ("u-snare", pack, "snare.wav");

    juce::XmlElement legacyManifest ("rumbla_pack");
    legacyManifest.setAttribute ("name", pack);
    // addChildElement takes ownership of the raw pointer, which is why the unique_ptr is released
    // and not merely read.
    legacyManifest.addChildElement (PackManifest::sampleToXml (snare).release());

    // The upper-case extension is deliberate input: the kind of archive has to be recognised
    // whatever the case. Other.velt has an unknown root element, which is skipped without failing
    // the import.
    importArchive ("Old Pack.RUMPACK",
                   {{"snare.wav", bytesOf ("SNARE")},
                    {"Lead.velt", velt ("<velto_preset><info uuid=\"legacy-1\"/>"
                                        "<parameter uniqueId=\"a_b_c_Eq1_low_cut\" value=\"0.5\"/>"
                                        "<sample uuid=\"u-snare\" name=\"snare\" note=\"38\"/></velto_preset>")},
                    {"Other.velt", velt ("<something_else/>")},
                    {"bank.png", pngBytes (160, 160, background, centre)},
                    {"rumbla-pack.xml", BinaryXmlBlock::write (legacyManifest)}});

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, " \"Old Pack\" Pack Imported!");

    const auto lead = juce::parseXML (presetsOf (pack).getChildFile ("Lead.rumx"));
    ASSERT_NE (lead, nullptr);
    EXPECT_EQ (lead->getStringAttribute ("name"), "Lead");
    EXPECT_EQ (lead->getStringAttribute ("uuid"), "legacy-1");
    // The old id a_b_c_Eq1_low_cut keeps only its module and parameter parts; the prefix is
    // replaced by that of the current format.
    const auto* lowCut = lead->getChildByName ("PARAMS")->getChildByAttribute ("id", "synth0-voice0-Eq1-low_cut");
    ASSERT_NE (lowCut, nullptr);
    // The value is converted along with the id: 0.5 in the archive becomes about 500.57, so
    // copying the number across would fail here.
    EXPECT_NEAR (lowCut->getDoubleAttribute ("value"), 500.57, 0.005);
    EXPECT_EQ (lead->getChildByName ("SYNTH")->getChildByName ("Sample")->getStringAttribute ("uuid"), "u-snare");
    // No output under the skipped preset's name, in contrast to the malformed Bad.velt below,
    // which fails the whole import.
    EXPECT_FALSE (presetsOf (pack).getChildFile ("Other.rumx").exists());

    const auto manifest = juce::parseXML (presetsOf (pack).getChildFile ("pack.xml"));
    ASSERT_NE (manifest, nullptr);
    EXPECT_EQ (manifest->getStringAttribute ("name"), pack);

    const auto square = juce::ImageFileFormat::loadFrom (presetsOf (pack).getChildFile ("pack_square.png"));
    const auto rectangle = juce::ImageFileFormat::loadFrom (presetsOf (pack).getChildFile ("pack_rectangle.png"));
    EXPECT_EQ (square.getBounds(), juce::Rectangle<int> (248, 248));
    EXPECT_EQ (rectangle.getBounds(), juce::Rectangle<int> (576, 256));
    EXPECT_EQ (square.getPixelAt (0, 0), background);
    // The 160 pixel bank is centred unscaled: the square's margin is (248 - 160) / 2 = 44, and the
    // rectangle's are (576 - 160) / 2 = 208 and (256 - 160) / 2 = 48. Adding 80, half the bank's
    // size, reaches the one pixel in the centre colour, so a shift by a single pixel would be
    // caught.
    EXPECT_EQ (square.getPixelAt (44 + 80, 44 + 80), centre);
    EXPECT_EQ (rectangle.getPixelAt (208 + 80, 48 + 80), centre);
    EXPECT_TRUE (presetsOf (pack).getChildFile ("bank.png").existsAsFile());

    // The earlier family's manifest is the one a missing-manifest alert names; a
    // malformed legacy preset fails the import.
    importArchive ("Old Pack.rumpack", {{"exported-pack.xml", manifestBlock (pack)}});
    ASSERT_EQ (alerts.size(), 2u);
    // The extension decides which manifest is looked for, so the exported-pack.xml in this archive
    // does not count.
    EXPECT_TRUE (alerts[0].message.contains ("Seem's that rumbla-pack.xml is missing. Try again or contact "));

    importArchive ("Old Pack.rumpack", {{"snare.wav", bytesOf ("SNARE")},
                                        {"Bad.velt", bytesOf ("bad")},
                                        {"rumbla-pack.xml", BinaryXmlBlock::write (legacyManifest)}});
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].message, failedText);
}

// A bank image that cannot be used is a lesser problem than a bad preset: the pack is still
// imported and bank.png is kept as a file, but no pictures are derived from it and stderr gets one
// line.
TEST_F (PackImporterTest, ALegacyPackWithADamagedBankImageIsImportedWithoutPictures)
{
    const std::pair<const char*, juce::MemoryBlock> banks[] = {
        { "Truncated Bank", DamagedImages::truncatedPng() },
        { "Garbage Bank", DamagedImages::garbageAfterSignature() },
        { "Huge Bank", DamagedImages::pngClaiming (100000, 100000) },
        { "Inflating Bank", DamagedImages::pngWithData ({ 160, 160, 8, 6, false }, 8 << 20) },
    };

    for (const auto& [pack, bank] : banks)
    {
        createdPacks.add (pack);
        juce::XmlElement legacyManifest ("rumbla_pack");
        legacyManifest.setAttribute ("name", pack);

        testing::internal::CaptureStderr();
        importArchive (juce::String (pack) + ".rumpack",
                       {{"bank.png", bank}, {"rumbla-pack.xml", BinaryXmlBlock::write (legacyManifest)}});
        const auto report = juce::String (testing::internal::GetCapturedStderr());

        ASSERT_EQ (alerts.size(), 1u) << pack;
        EXPECT_EQ (alerts[0].title, " \"" + juce::String (pack) + "\" Pack Imported!");
        EXPECT_TRUE (presetsOf (pack).getChildFile ("bank.png").existsAsFile()) << pack;
        EXPECT_FALSE (presetsOf (pack).getChildFile ("pack_square.png").exists()) << pack;
        EXPECT_FALSE (presetsOf (pack).getChildFile ("pack_rectangle.png").exists()) << pack;
        // The line starts with "picture" and not with "did not import", which tells a skipped
        // picture apart from a refused archive.
        EXPECT_TRUE (report.startsWith ("Rumblix: picture ")) << report;
        EXPECT_TRUE (report.contains ("bank.png: ")) << report;
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
    }
}

// Unlike an unusable bank, a picture that was made but cannot be stored fails the import. An
// earlier picture has to survive that, which rules out writing straight over the old file.
TEST_F (PackImporterTest, PackPicturesThatCannotBeWrittenFailTheImportWithOneLineAndKeepTheEarlierOnes)
{
    const juce::String pack ("Unwritable Bank");
    createdPacks.add (pack);
    juce::XmlElement legacyManifest ("rumbla_pack");
    legacyManifest.setAttribute ("name", pack);

    // A bank of noise, which its pictures hold resampled: each picture's file is larger
    // than every other file the import writes.
    juce::Image bank (juce::Image::ARGB, 40, 40, false);
    // The fixed seed gives the same noise on each run, so the file sizes that the limit below
    // depends on do not vary.
    juce::Random random (67);
    for (int y = 0; y < bank.getHeight(); ++y)
        for (int x = 0; x < bank.getWidth(); ++x)
            bank.setPixelAt (x, y, juce::Colour ((juce::uint32)random.nextInt() | 0xff000000u));
    juce::MemoryOutputStream bankPng;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (bank, bankPng));
    juce::int64 smallestPicture = std::numeric_limits<juce::int64>::max();
    // Both pictures are made in advance and encoded in memory just to learn how large their files
    // will be; the smaller one sets the bound, so the limit stops either.
    for (const auto& picture :
         {PackImporter::makePackPictures (bank).first, PackImporter::makePackPictures (bank).second})
    {
        juce::MemoryOutputStream png;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
        smallestPicture = std::min (smallestPicture, (juce::int64)png.getDataSize());
    }
    // This margin makes the limit below work. With a bank of 6000 bytes and a smallest picture of
    // 20000, for example, the limit is 13000: bank.png fits and the picture does not. The midpoint
    // lies between the two sizes, and the factor of two keeps it well clear of both.
    ASSERT_GT (smallestPicture, (juce::int64)bankPng.getDataSize() * 2);

    const auto square = presetsOf (pack).getChildFile ("pack_square.png");
    const struct
    {
        const char* what;
        bool folderInPlace; // else a disk that fills up part-way through the picture
    } cases[] = {{"a folder where the square picture goes", true}, {"a disk that fills up", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The second case has to put a file where the first left a folder, so the pack's folder is
        // emptied for each.
        presetsOf (pack).deleteRecursively();
        if (c.folderInPlace)
        {
            // A folder under the picture's name cannot be replaced by a file, which makes the
            // write fail without any limit on size.
            ASSERT_TRUE (square.createDirectory().wasOk());
        }
        else
        {
            ASSERT_TRUE (square.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (square.replaceWithText ("the earlier picture"));
        }

        testing::internal::CaptureStderr();
        {
            // The limit is in force only within this block and is lifted before the report is
            // read. The archive itself is written under it too, so it also has to stay smaller
            // than the limit.
            const auto room = c.folderInPlace ? RLIM_INFINITY : (rlim_t)(bankPng.getDataSize() + smallestPicture) / 2;
            const rumblix::test::ScopedFileSizeLimit disk (room, false);
            importArchive (pack + ".rumpack", {{"bank.png", bankPng.getMemoryBlock()},
                                               {"rumbla-pack.xml", BinaryXmlBlock::write (legacyManifest)}});
        }
        const juce::String report (testing::internal::GetCapturedStderr());

        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].message, failedText);
        if (c.folderInPlace)
        {
            EXPECT_TRUE (square.isDirectory());
        }
        else
        {
            EXPECT_EQ (square.loadFileAsString(), "the earlier picture");
        }
        EXPECT_TRUE (report.startsWith ("Rumblix: did not import ")) << report;
        // The report names the square picture in both cases, so that is the first write to fail
        // and the import stops there with a single line.
        EXPECT_TRUE (report.contains ("image pack_square.png: cannot write it")) << report;
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
    }
}

// A bank of 80 by 40 differs in shape from both pictures, which nevertheless have fixed sizes. It
// has one colour throughout, so resampling cannot alter it and the frame's pixels can be compared
// exactly.
TEST_F (PackImporterTest, PackPicturesAreResampledAndFramedInTheCornerColour)
{
    juce::Image bank (juce::Image::ARGB, 80, 40, true);
    bank.clear (bank.getBounds(), juce::Colour (0xff112233));

    const auto [square, rectangle] = PackImporter::makePackPictures (bank);
    EXPECT_EQ (square.getBounds(), juce::Rectangle<int> (248, 248));
    EXPECT_EQ (rectangle.getBounds(), juce::Rectangle<int> (576, 256));
    // The last pixel of the square and the bottom left one of the rectangle, both far enough out
    // to belong to the frame.
    EXPECT_EQ (square.getPixelAt (247, 247).getARGB(), juce::Colour (0xff112233).getARGB());
    EXPECT_EQ (rectangle.getPixelAt (0, 255).getARGB(), juce::Colour (0xff112233).getARGB());
}

// isImportableFile and importPackFile do not accept the same files: C.zip passes the first but
// causes no alert from the second. Quiet mode has to silence both the failed import and its
// result.
TEST_F (PackImporterTest, OnlyPackArchivesAreImportedAndQuietModeShowsNothing)
{
    const auto folderLikeArchive = scratch.folder.getChildFile ("Folder.rumxpack");
    folderLikeArchive.createDirectory();

    const std::vector<std::tuple<juce::String, bool, bool>> files{// name, importable, imported
                                                                  {"A.RUMXPACK", true, true},
                                                                  {"B.rumpack", true, true},
                                                                  {"C.zip", true, false},
                                                                  {"D.txt", false, false}};

    for (const auto& [name, importable, imported] : files)
    {
        const auto file = scratch.folder.getChildFile (name);
        // None of these has valid content, so an archive that is really tried shows itself by its
        // two alerts and one that is ignored by none.
        file.replaceWithText ("not a zip");
        EXPECT_EQ (PackImporter::isImportableFile (file), importable) << name;
        alerts.clear();
        importer.importPackFile (file);
        EXPECT_EQ (alerts.size(), imported ? 2u : 0u) << name; // missing manifest, then failed
    }

    EXPECT_FALSE (PackImporter::isImportableFile (folderLikeArchive));
    EXPECT_FALSE (PackImporter::isImportableFile (scratch.folder.getChildFile ("missing.rumxpack")));

    alerts.clear();
    importer.importPackFile (folderLikeArchive);
    // An empty File is ignored like a folder; neither may raise an alert.
    importer.importPackFile ({});
    importer.quiet = true;
    // Here importPackArchive is called directly and returns its outcome, so the failure is still
    // known when nothing is shown.
    juce::String name;
    EXPECT_FALSE (importer.importPackArchive (scratch.folder.getChildFile ("A.RUMXPACK"), name, false));
    importer.showResult (PackImporter::failed, {});
    EXPECT_TRUE (alerts.empty());
}

namespace
{
// Counts in the stored table and not in the manager's list, so a duplicate row cannot hide. The
// failed open is an EXPECT because ASSERT cannot be used in a function that returns a value.
int rowsWithUuid (const juce::String& uuid)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlTable table (PersistentStore::getInstance()->database, "samples", *fields);
    EXPECT_TRUE (table.open());
    return (int)std::count_if (table.recordSet.records.begin(), table.recordSet.records.end(),
                               [&] (const SqlRecord& r)
                               { return PersistentStore::sampleFromRecord (&r).uuid == uuid; });
}

// Serves both to play a machine that does not know the sample and to clean up, since the database
// outlives the test.
void deleteRows (const juce::String& uuid)
{
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlTable table (PersistentStore::getInstance()->database, "samples", *fields);
    table.deleteWhere ("uuid", uuid);
}

// Returns a list and not the first match, so that a pack registered twice by a second import is
// noticed.
std::vector<std::shared_ptr<PresetPack>> packsNamed (const PresetManager& presets, const juce::String& name)
{
    std::vector<std::shared_ptr<PresetPack>> found;
    for (const auto& pack : presets.allPacks)
        if (pack->name == name)
            found.push_back (pack);
    return found;
}
} // namespace

/** Export and import through the instrument's own sample database and managers. */
TEST (PackImporter, RoundTripThroughTheInstrumentsLibraryRestoresPresetsSamplesAndColourOnce)
{
    const juce::String pack = "Round Trip Library";
    // A fresh uuid for each run, so a row left in the database by an earlier run cannot be
    // mistaken for this one.
    const juce::String uuid = juce::Uuid().toDashedString();
    auto& files = *FileManager::getInstance();
    const auto packFolder = files.presetsFolder.getChildFile (pack);
    const auto userFile = files.samplesFolder.getChildFile ("Imported/rtl-kick.wav");
    const ScratchFolder scratch;

    // The processor is made before the store is used below; the assertion after it confirms that
    // the store is there.
    RumblixAudioProcessor processor;
    ASSERT_NE (PersistentStore::getInstance(), nullptr);

    orv::SampleDescriptor user;
    user.uuid = uuid;
    user.name = "rtl-kick";
    user.hash = "h";
    user.local_path = "/Imported/rtl-kick.wav";
    ASSERT_TRUE (PersistentStore::getInstance()->addSample (user));
    userFile.replaceWithText ("KICK");

    packFolder.createDirectory();
    packFolder.getChildFile ("pack.xml")
        .replaceWithText ("<PACK name=\"" + pack + "\" pack_select_color=\"ff445566\"/>");
    packFolder.getChildFile ("One.rumx").replaceWithText (presetText ("One", uuid));
    packFolder.getChildFile ("Two.rumx").replaceWithText (presetText ("Two", uuid));

    PackExporter exporter (processor);
    exporter.showAlert = nullptr;
    const auto archive = scratch.folder.getChildFile (pack + ".rumxpack");
    ASSERT_EQ (exporter.exportPackTo (pack, archive), PackExporter::exported);

    // As on another machine: neither the pack nor the sample is there.
    packFolder.deleteRecursively();
    userFile.deleteFile();
    // The row has to go as well as the file, or the import would find the sample known and the
    // first round would not test adding it.
    deleteRows (uuid);

    PackImporter importer (processor);
    juce::StringArray titles;
    importer.showAlert = [&] (const juce::String& t, const juce::String&) { titles.add (t); };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first import" : "second import");
        importer.importPackFile (archive);
        // Joining the titles checks their number too: a second alert would bring in a "|" and
        // break the comparison.
        EXPECT_EQ (titles.joinIntoString ("|"), " \"" + pack + "\" Pack Imported!") << importer.lastFailure;
        titles.clear();

        // Still one row after the second round, since the sample is then recognised by its uuid.
        EXPECT_EQ (rowsWithUuid (uuid), 1);
        EXPECT_GE (processor.getSampleManager().getIndexForUuid (uuid), 0);
        const auto index = processor.getSampleManager().getIndexForUuid (uuid);
        EXPECT_EQ (processor.getSampleManager()
                       .getSampleFile (processor.getSampleManager().getSample (index))
                       .loadFileAsString(),
                   "KICK");

        const auto found = packsNamed (processor.getPresetManager(), pack);
        ASSERT_EQ (found.size(), 1u);
        // The colour comes from pack.xml in the archive, so this shows that the manifest was
        // carried through export, import and rescan.
        EXPECT_EQ (found[0]->colour, juce::Colour (0xff445566));
        EXPECT_EQ (found[0]->presets.size(), 2u);
    }

    packFolder.deleteRecursively();
    files.samplesFolder.getChildFile (pack).deleteRecursively();
    deleteRows (uuid);
}

namespace
{
/** Every file below a folder with its bytes, by relative path. */
std::map<juce::String, juce::MemoryBlock> contentsBelow (const juce::File& folder)
{
    // Two such maps are equal only if the same files hold the same bytes, which makes a whole
    // folder comparable at once. A missing folder gives an empty map, and empty subfolders do not
    // appear.
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        file.loadFileAsData (contents[file.getRelativePathFrom (folder)]);
    return contents;
}
} // namespace

// A file system may treat both spellings of an accented name as one, so two presets that differ
// only in this would overwrite each other. The import gives one of them a number instead.
TEST_F (PackImporterTest, PresetNamesThatShowAlikeButAreEncodedOtherwiseAreNumbered)
{
    const juce::String pack = "Accents";
    createdPacks.add (pack);
    const auto composed = juce::String::fromUTF8 ("\xc3\xa9");    // "é" as one character
    const auto decomposed = juce::String::fromUTF8 ("e\xcc\x81"); // "e" and a combining acute
    // The strings do differ code point by code point; without that the archive would hold the same
    // name twice and the case would be another one.
    ASSERT_NE (composed, decomposed);

    const auto archive = scratch.folder.getChildFile ("Accents.rumxpack");
    writeZip (archive, {{composed + ".rumx", bytesOf (presetText ("composed", {}))},
                        {decomposed + ".rumx", bytesOf (presetText ("decomposed", {}))},
                        {"Plain.rumx", bytesOf (presetText ("plain", {}))},
                        {"exported-pack.xml", manifestBlock (pack)}});

    // Should an import ask about the pack already there, it is told to replace it, so the second
    // round writes over the first one's files.
    importer.askAboutExistingPack = [] (const juce::String&, const juce::String&, auto answer)
    { answer (PackImporter::Existing::replace); };

    // Imported again over itself, the archive names its presets alike: no third file.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        alerts.clear();
        importer.importPackFile (archive);
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].title, " \"Accents\" Pack Imported!");

        // Keys are brought to one form first, because the disk may hand back a name in the other
        // encoding than it was given.
        std::map<juce::String, juce::String> shown; // the name as compared -> the uuid its file holds
        for (const auto& file : presetsOf (pack).findChildFiles (juce::File::findFiles, false, "*.rumx"))
            shown[PresetFileNames::decomposed (file.getFileNameWithoutExtension())] =
                Preset::readTree (file)["uuid"].toString();

        // The number does not follow the order in the archive: the composed name is stored first
        // there, yet it is the one that gets " 2". Both rounds must give the same assignment, or a
        // repeated import would swap the two presets' files.
        const std::map<juce::String, juce::String> expected{{decomposed, "p-decomposed"},
                                                            {decomposed + " 2", "p-composed"},
                                                            {"Plain", "p-plain"}};
        EXPECT_EQ (shown, expected);
    }
}

// Walks through the answers in an order that matters: cancel, no answer and both kept copies leave
// the user's pack as it was, and only then does replace change it.
TEST_F (PackImporterTest, AnArchiveThatWouldReplaceFilesOfAUsersPackAsksFirstAndKeepsThemUnlessReplaced)
{
    using Existing = PackImporter::Existing;
    const juce::String pack = "Mine";
    // "Mine 4" is offered but should not be created; it is listed so that it is removed if it ever
    // is.
    createdPacks.addArray ({pack, "Mine 2", "Mine 3", "Mine 4"});

    // The user's pack: its manifest, a preset the archive carries too, and one of its own.
    presetsOf (pack).createDirectory();
    presetsOf (pack).getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Mine\" pack_select_color=\"ff010203\"/>");
    presetsOf (pack).getChildFile ("Bass.rumx").replaceWithText (presetText ("Bass", "user"));
    presetsOf (pack).getChildFile ("Own.rumx").replaceWithText (presetText ("Own", {}));
    // Taken before the first import and compared after each answer that must not touch the pack.
    const auto usersFiles = contentsBelow (presetsOf (pack));

    const auto archive = scratch.folder.getChildFile ("Mine.rumxpack");
    const auto archivedBass = presetText ("Bass", "u-kick");
    writeZip (archive, {{"kick.wav", bytesOf ("KICK")},
                        {"Bass.rumx", bytesOf (archivedBass)},
                        {"pack.xml", bytesOf ("<PACK name=\"Mine\" pack_select_color=\"ff445566\"/>")},
                        {"exported-pack.xml", manifestBlock (pack, {exportedSample ("u-kick", pack, "kick.wav")})}});

    // The question is answered later, as a dialog would.
    juce::StringArray asked;
    // Holds the importer's callback while the question is open, so the test can inspect the state
    // between question and answer.
    std::function<void (Existing)> reply;
    importer.askAboutExistingPack = [&] (const juce::String& name, const juce::String& freeName, auto answer)
    {
        asked.add (name + "|" + freeName);
        reply = std::move (answer);
    };
    // Imports and, if asked, checks the waiting state before passing on the answer. It compares
    // with usersFiles, so once replace has changed the pack it can only be used for imports that
    // ask nothing.
    const auto importAnswering = [&] (std::optional<Existing> answer)
    {
        asked.clear();
        alerts.clear();
        importer.importPackFile (archive);
        // No question came, so the import has already finished and there is nothing to answer.
        if (reply == nullptr)
            return;

        // Nothing is written while the question is open; the unpacked archive waits.
        EXPECT_EQ (contentsBelow (presetsOf (pack)), usersFiles);
        EXPECT_TRUE (alerts.empty());
        EXPECT_EQ (countBelow (importTemp()), 1);
        if (answer.has_value())
            reply (*answer);
        // Letting go of the callback is what frees the unpacked archive. With no answer given,
        // this is the only step that ends the import, and it must still leave Temp/Import clean.
        reply = nullptr;
        EXPECT_EQ (countBelow (importTemp()), 0);
    };
    const auto manifestOf = [&] (const juce::String& name)
    { return juce::parseXML (presetsOf (name).getChildFile ("pack.xml").loadFileAsString()); };

    importAnswering (Existing::cancel);
    // The question names the existing pack and the free name a copy would get.
    EXPECT_EQ (asked, juce::StringArray ("Mine|Mine 2"));
    EXPECT_TRUE (alerts.empty());
    EXPECT_EQ (contentsBelow (presetsOf (pack)), usersFiles);
    EXPECT_TRUE (library.rows.empty());
    // Not even the tag may be made before the answer, or a cancelled import would leave an empty
    // tag in the browser.
    EXPECT_TRUE (library.tags.empty());
    EXPECT_FALSE (samplesOf (pack).exists());
    EXPECT_FALSE (presetsOf ("Mine 2").exists());

    // A question closed without an answer imports nothing either.
    importAnswering (std::nullopt);
    EXPECT_EQ (contentsBelow (presetsOf (pack)), usersFiles);
    EXPECT_FALSE (presetsOf ("Mine 2").exists());

    importAnswering (Existing::keepBoth);
    EXPECT_EQ (asked, juce::StringArray ("Mine|Mine 2"));
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, " \"Mine 2\" Pack Imported!");
    EXPECT_EQ (contentsBelow (presetsOf (pack)), usersFiles);
    const auto keptBass = presetsOf ("Mine 2").getChildFile ("Bass.rumx").loadFileAsString();
    EXPECT_EQ (withoutIdentity (keptBass), withoutIdentity (archivedBass)); // a preset of its own otherwise
    const auto kept = manifestOf ("Mine 2");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("name"), "Mine 2");
    EXPECT_EQ (kept->getStringAttribute ("pack_select_color"), "ff445566");
    ASSERT_EQ (library.rows.size(), 1u);
    // The sample follows the copy's name, since the pack called "Mine" got nothing from this
    // import.
    EXPECT_EQ (library.rows[0].local_path, "/Mine 2/kick.wav");
    EXPECT_EQ (library.tags.count ("Mine 2"), 1u);

    // "Mine 2" is taken now, so the next free name is "Mine 3". The sample's uuid is known from
    // the first copy, so no second row is added.
    importAnswering (Existing::keepBoth);
    EXPECT_EQ (asked, juce::StringArray ("Mine|Mine 3"));
    EXPECT_EQ (alerts.back().title, " \"Mine 3\" Pack Imported!");
    EXPECT_EQ (contentsBelow (presetsOf (pack)), usersFiles);
    EXPECT_EQ (library.rows.size(), 1u);

    importAnswering (Existing::replace);
    EXPECT_EQ (asked, juce::StringArray ("Mine|Mine 4"));
    EXPECT_EQ (alerts.back().title, " \"Mine\" Pack Imported!");
    EXPECT_EQ (presetsOf (pack).getChildFile ("Bass.rumx").loadFileAsString(), archivedBass);
    // Replacing works file by file: Bass.rumx and the manifest are overwritten, while a preset
    // that only the user has stays in the pack.
    EXPECT_EQ (contentsBelow (presetsOf (pack))["Own.rumx"], usersFiles.at ("Own.rumx"));
    EXPECT_EQ (manifestOf (pack)->getStringAttribute ("pack_select_color"), "ff445566");
    EXPECT_FALSE (presetsOf ("Mine 4").exists());

    // The same archive again would only write the bytes that are there: no question.
    importAnswering (Existing::cancel);
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_EQ (alerts.back().title, " \"Mine\" Pack Imported!");
    EXPECT_TRUE (canary.untouched());
}

// Interrupted runs leave folders below Temp. They are swept after an import, successful or not,
// and at the start of the processor, but a link is neither followed nor removed.
TEST_F (PackImporterTest, LeftoversBelowTempGoAfterEachImportAndAtStartNeverThroughALink)
{
    const ScratchFolder outside;
    const auto precious = outside.folder.getChildFile ("precious.txt");
    precious.replaceWithText ("precious");
    const auto temp = files.dataFolder.getChildFile ("Temp");
    // These names end in a dash and twelve hexadecimal digits. The link below has the same form
    // and has to survive all the same, so the name alone does not decide.
    const auto killedImport = importTemp().getChildFile ("Big-0123456789ab");
    const auto killedExport = temp.getChildFile ("Export-0123456789ab");
    const auto killedBatch = temp.getChildFile ("Rumblix-ZipImport-0123456789ab");
    const auto link = temp.getChildFile ("Link-0123456789ab");

    // What killed imports, exports and batches leave, with links to the outside in
    // and beside them.
    const auto leaveLeftovers = [&]
    {
        ASSERT_TRUE (killedImport.getChildFile ("Preset 1.rumx").create().wasOk());
        // A link inside a folder that is to be deleted: a recursive delete that followed it would
        // take precious.txt along.
        ASSERT_TRUE (outside.folder.createSymbolicLink (killedImport.getChildFile ("out"), true));
        ASSERT_TRUE (killedExport.getChildFile ("exported-pack.xml").create().wasOk());
        ASSERT_TRUE (killedBatch.getChildFile ("1/A.rumxpack").create().wasOk());
        ASSERT_TRUE (outside.folder.createSymbolicLink (link, true));
    };
    const auto expectOnlyLeftoversGone = [&]
    {
        EXPECT_FALSE (killedImport.exists());
        // The Import folder goes too once it is empty, whereas Temp stays because the link is
        // still in it.
        EXPECT_FALSE (importTemp().exists()); // left empty
        EXPECT_FALSE (killedExport.exists());
        EXPECT_FALSE (killedBatch.exists());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (precious.loadFileAsString(), "precious");
        EXPECT_TRUE (temp.isDirectory());
        // Deletes the link itself and not its target, so the next round starts from an empty Temp.
        link.deleteFile();
    };

    createdPacks.add ("Clean");
    leaveLeftovers();
    importArchive ("Clean.rumxpack", {{"exported-pack.xml", manifestBlock ("Clean")}});
    EXPECT_EQ (alerts.back().title, " \"Clean\" Pack Imported!");
    expectOnlyLeftoversGone();

    leaveLeftovers();
    // An archive without entries fails, which shows that the sweep does not depend on success.
    importArchive ("Broken.rumxpack", {});
    expectOnlyLeftoversGone();

    // At start, before any import.
    leaveLeftovers();
    {
        // Constructing the processor is enough to sweep; no import is started.
        RumblixAudioProcessor processor;
    }
    expectOnlyLeftoversGone();

    // A "Temp" that is a link is left alone.
    const auto movedTemp = files.dataFolder.getChildFile ("Temp moved");
    // Temp is moved aside and a link put in its place. The sweep would then be working in a
    // foreign folder, so it has to stop at Temp itself.
    ASSERT_TRUE (temp.moveFileTo (movedTemp));
    ASSERT_TRUE (outside.folder.createSymbolicLink (temp, true));
    const auto outsideLeftover = outside.folder.getChildFile ("Import/Old-0123456789ab");
    ASSERT_TRUE (outsideLeftover.createDirectory().wasOk());
    PackImporter::removeTempLeftovers();
    EXPECT_TRUE (outsideLeftover.isDirectory());
    temp.deleteFile();
    // Puts the real folder back, as the data folder is shared with the other tests.
    ASSERT_TRUE (movedTemp.moveFileTo (temp));
}

// A copy with the original's uuids would be confused with it when starred or loaded. So each
// copied preset gets a new uuid and the copy's pack name, while its sound stays the same; this
// holds for current and for converted legacy presets.
TEST_F (PackImporterTest, AKeptCopyIsAPackOfItsOwnWhoseFilesCarryNewUuidsAndItsName)
{
    using Existing = PackImporter::Existing;
    const auto velt = [] (const juce::String& xml) { return BinaryXmlBlock::write (*juce::parseXML (xml)); };
    juce::XmlElement legacyManifest ("rumbla_pack");
    legacyManifest.setAttribute ("name", "Kept Old");

    struct Case
    {
        juce::String pack, archive;
        std::vector<Entry> entries;
    };
    // In the legacy case Lead has a uuid in the archive and Pad has none, so both a replaced and a
    // newly made identity are covered.
    const std::vector<Case> cases{
        {"Kept",
         "Kept.rumxpack",
         {{"kick.wav", bytesOf ("KICK")},
          {"Alpha.rumx", bytesOf (presetText ("Alpha", "u-kept-kick"))},
          {"Beta.rumx", bytesOf (presetText ("Beta", {}))},
          {"exported-pack.xml", manifestBlock ("Kept", {exportedSample ("u-kept-kick", "Kept", "kick.wav")})}}},
        {"Kept Old",
         "Kept Old.rumpack",
         {{"Lead.velt", velt ("<velto_preset><info uuid=\"legacy-kept\"/></velto_preset>")},
          {"Pad.velt", velt ("<velto_preset/>")},
          {"rumbla-pack.xml", BinaryXmlBlock::write (legacyManifest)}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.archive);
        const auto copyName = c.pack + " 2";
        createdPacks.addArray ({c.pack, copyName});

        // Imported once, then the user stars a preset: the archive would replace it.
        importer.askAboutExistingPack = nullptr;
        importArchive (c.archive, c.entries);
        ASSERT_EQ (alerts.back().title, " \"" + c.pack + "\" Pack Imported!") << importer.lastFailure;
        const auto presets = presetsOf (c.pack).findChildFiles (juce::File::findFiles, false, "*.rumx");
        ASSERT_EQ (presets.size(), 2);
        // Starring changes the preset's file, so it no longer equals the archive's bytes. Without
        // this the second import would go through without asking and no copy would be made.
        ASSERT_TRUE (Preset (presets[0]).setFavorited (true));
        const auto original = contentsBelow (presetsOf (c.pack));

        importer.askAboutExistingPack = [] (const juce::String&, const juce::String&, auto answer)
        { answer (Existing::keepBoth); };
        importArchive (c.archive, c.entries);
        ASSERT_EQ (alerts.back().title, " \"" + copyName + "\" Pack Imported!") << importer.lastFailure;
        EXPECT_EQ (contentsBelow (presetsOf (c.pack)), original);

        // Starts with the originals' uuids and takes in those of the copies. insert().second is
        // then false both for a uuid kept from an original and for one shared between two copies.
        std::set<juce::String> uuids;
        for (const auto& file : presets)
            uuids.insert (Preset (file).getUuid());

        for (const auto& file : presets)
        {
            const auto copy = presetsOf (copyName).getChildFile (file.getFileName());
            const auto xml = juce::parseXML (copy);
            ASSERT_NE (xml, nullptr) << copy.getFileName();
            const auto uuid = xml->getStringAttribute ("uuid");
            EXPECT_TRUE (uuid.isNotEmpty());
            EXPECT_TRUE (uuids.insert (uuid).second) << uuid << " is not the copy's own";
            EXPECT_EQ (xml->getStringAttribute ("pack"), copyName);
            // The sound and its samples stay.
            EXPECT_EQ (withoutIdentity (copy.loadFileAsString()), withoutIdentity (file.loadFileAsString()));
        }
    }
}

namespace
{
/** The instrument's own library: the pack "Test Pack" exported as an archive, then
    changed by the user, so that importing the archive again asks what to do. */
struct PackImporterInLibrary : ::testing::Test
{
    using Existing = PackImporter::Existing;

    PackImporterInLibrary()
    {
        const auto pack = folder.makePack ("Test Pack", "Test Pack");
        PresetLibraryFolder::writePreset (pack, "Alpha.rumx", juce::Uuid().toString());
        PresetLibraryFolder::writePreset (pack, "Beta.rumx", juce::Uuid().toString());
        // The presets were written straight to disk, so the manager has to scan them first and
        // then rebuild the filtered list that load() walks through.
        presets.scanPresetFolder();
        presets.updateFilteredList();

        EXPECT_EQ (processor.getPackExporter().exportPackTo ("Test Pack", archive), PackExporter::exported);
        importer.showAlert = [this] (const juce::String& title, const juce::String&) { titles.add (title); };
    }

    ~PackImporterInLibrary() override
    {
        // The importer belongs to the processor, which is destroyed after titles because it is
        // declared earlier. Clearing the callbacks keeps the importer from reaching members that
        // are already gone.
        importer.askAboutExistingPack = nullptr;
        importer.showAlert = nullptr;
        for (const auto* name : {"Test Pack", "Test Pack 2"})
            FileManager::getInstance()->samplesFolder.getChildFile (name).deleteRecursively();
    }

    // Answers at once from within the question, so the import is over when this returns.
    void importAnswering (Existing answer)
    {
        importer.askAboutExistingPack = [answer] (const juce::String&, const juce::String&, auto reply)
        { reply (answer); };
        titles.clear();
        importer.importPackFile (archive);
    }

    // Searches anew on each call and returns null when nothing matches. Tests ask again after an
    // import, as the rescan may have put other preset objects in the list.
    std::shared_ptr<Preset> preset (const juce::String& pack, const juce::String& name) const
    {
        for (const auto& p : presets.allPacks)
            if (p->name == pack)
                for (const auto& found : p->presets)
                    if (found->getName() == name)
                        return found;
        return {};
    }

    /** Chooses the preset as a click on its row does, and waits for the load. */
    void load (const juce::String& pack, const juce::String& name)
    {
        // Selecting works by position in the filtered list, so the names are first turned into the
        // two indexes. The load ends later, hence the message loop is run until it is done.
        for (size_t p = 0; p < presets.filteredPacks.size(); ++p)
            for (size_t i = 0; i < presets.filteredPacks[p]->presets.size(); ++i)
                if (presets.filteredPacks[p]->name == pack && presets.filteredPacks[p]->presets[i]->getName() == name)
                    presets.selectPreset ((int)p, (int)i, false);
        EXPECT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return !presets.isLoading(); }));
    }

    /** How many presets of the browser's list count as the current one. */
    int currentRows() const
    {
        // Counts by uuid, so a copy that had kept the original's uuid would give 2 here and mark
        // two rows as current.
        int count = 0;
        for (const auto& pack : presets.filteredPacks)
            for (const auto& p : pack->presets)
                count += p->getUuid() == presets.getCurrentPreset()->getUuid() ? 1 : 0;
        return count;
    }

    PresetLibraryFolder folder;
    ScratchFolder scratch;
    const juce::File archive = scratch.folder.getChildFile ("Test Pack.rumxpack");
    RumblixAudioProcessor processor;
    PresetManager& presets = processor.getPresetManager();
    PackImporter& importer = processor.getPackImporter();
    juce::StringArray titles;
};
} // namespace

TEST_F (PackImporterInLibrary, StarringOrLoadingAKeptCopyNeverTouchesTheOriginal)
{
    // The star makes the file differ from the exported archive, which is what brings up the
    // question. The snapshot is taken after it, so it includes the star.
    ASSERT_TRUE (presets.setPresetFavorited (preset ("Test Pack", "Alpha").get(), true).wasOk());
    const auto original = contentsBelow (folder.root().getChildFile ("Test Pack"));

    importAnswering (Existing::keepBoth);
    ASSERT_EQ (titles, juce::StringArray (" \"Test Pack 2\" Pack Imported!")) << importer.lastFailure;

    // Each copy takes the star itself.
    for (const auto* name : {"Alpha", "Beta"})
    {
        SCOPED_TRACE (name);
        const auto copy = preset ("Test Pack 2", name);
        ASSERT_NE (copy, nullptr);
        ASSERT_TRUE (presets.setPresetFavorited (copy.get(), true).wasOk());
        // Read through a new Preset from the file, which proves that the star was stored and not
        // just set in memory.
        EXPECT_TRUE (Preset (copy->presetFile).isFavorited());
        EXPECT_EQ (contentsBelow (folder.root().getChildFile ("Test Pack")), original);
    }

    // Loaded, the copy is the one current preset, of its own pack, on its own file.
    load ("Test Pack 2", "Alpha");
    const auto current = presets.getCurrentPreset();
    EXPECT_EQ (current->getPack(), "Test Pack 2");
    ASSERT_NE (presets.currentPack, nullptr);
    EXPECT_EQ (presets.currentPack->name, "Test Pack 2");
    // The copy's uuid leads to its own file; had the lookup found the original, the star removed
    // below would be written there.
    EXPECT_EQ (current->presetFile, preset ("Test Pack 2", "Alpha")->presetFile);
    EXPECT_EQ (currentRows(), 1);

    ASSERT_TRUE (presets.setPresetFavorited (current.get(), false).wasOk());
    EXPECT_FALSE (Preset (current->presetFile).isFavorited());
    EXPECT_EQ (contentsBelow (folder.root().getChildFile ("Test Pack")), original);
}

TEST_F (PackImporterInLibrary, AfterReplaceTheCurrentPresetsStarIsWhatItsFileSays)
{
    load ("Test Pack", "Alpha");
    // Gives the current preset a star that the archived file lacks, so replacing both raises the
    // question and takes the star away on disk.
    ASSERT_TRUE (presets.setPresetFavorited (presets.getCurrentPreset().get(), true).wasOk());
    ASSERT_TRUE (presets.getCurrentPreset()->isFavorited());

    importAnswering (Existing::replace);
    ASSERT_EQ (titles, juce::StringArray (" \"Test Pack\" Pack Imported!")) << importer.lastFailure;
    EXPECT_FALSE (Preset (preset ("Test Pack", "Alpha")->presetFile).isFavorited());
    // The current preset is held in memory across the import, so without a refresh it would go on
    // showing the star that its file has lost.
    EXPECT_FALSE (presets.getCurrentPreset()->isFavorited());
}

// Temp is removed once an import leaves it empty, after a cancel, a kept copy or a failure alike,
// but a file of someone else's keeps it in place.
TEST_F (PackImporterTest, TheTempFolderGoesAfterAnImportWhateverItsOutcomeUnlessSomethingElseIsInIt)
{
    using Existing = PackImporter::Existing;
    const juce::String pack = "Temp Pack";
    createdPacks.add (pack);
    const auto temp = files.dataFolder.getChildFile ("Temp");
    const std::vector<Entry> entries{{"A.rumx", bytesOf (presetText ("A", {}))},
                                     {"exported-pack.xml", manifestBlock (pack)}};

    // A pack of that name whose preset the archive would replace: the import asks.
    presetsOf (pack).createDirectory();
    // Any content other than the archive's will do, since a difference in bytes is what makes the
    // import ask.
    presetsOf (pack).getChildFile ("A.rumx").replaceWithText ("mine");

    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::optional<Existing> answer; // none: no question
        juce::String title;
    };
    const std::vector<Case> cases{
        {"a cancelled import", entries, Existing::cancel, {}},
        {"a kept copy", entries, Existing::keepBoth, " \"Temp Pack 2\" Pack Imported!"},
        {"a failed import", {}, std::nullopt, "Oops!"},
    };

    // Runs the three outcomes twice, first with Temp otherwise empty and then with a foreign file
    // in it.
    for (const bool somethingElse : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (somethingElse ? ", beside a file of someone else's" : ""));
            createdPacks.add (pack + " 2");
            const auto othersFile = temp.getChildFile ("other.txt");
            if (somethingElse)
            {
                ASSERT_TRUE (othersFile.create().wasOk());
            }

            importer.askAboutExistingPack = nullptr;
            if (c.answer.has_value())
                importer.askAboutExistingPack = [&c] (const juce::String&, const juce::String&, auto reply)
                { reply (*c.answer); };
            importArchive ("Temp Pack.rumxpack", c.entries);

            // A cancelled import shows no alert, which is compared here as an empty title.
            EXPECT_EQ (alerts.empty() ? juce::String() : alerts.back().title, c.title);
            EXPECT_EQ (temp.exists(), somethingElse);
            EXPECT_EQ (othersFile.existsAsFile(), somethingElse);
            othersFile.deleteFile();
            // Frees the name again. Otherwise the second pass would offer "Temp Pack 3" and the
            // expected title would not match.
            presetsOf (pack + " 2").deleteRecursively();
        }
    // After the last pass Temp is left with nothing in it, since the foreign file was the only
    // reason it stayed.
    temp.deleteFile();
}

namespace
{
/** The instrument's sample database behind the fake's other parts, ending the process
    at the step named, as a kill from outside would. */
struct KilledLibrary : FakePackLibrary
{
    bool findSample (const juce::String& uuid, orv::SampleDescriptor& found) override
    {
        const auto fields = PersistentStore::createSamplesFieldSet();
        SqlTable table (PersistentStore::getInstance()->database, "samples", *fields);
        const auto* record = table.findFirst ("uuid", uuid);
        // The result is written only on a match; for an unknown uuid the caller's descriptor stays
        // as it was.
        if (record != nullptr)
            found = PersistentStore::sampleFromRecord (record);
        return record != nullptr;
    }
    bool addSample (const orv::SampleDescriptor& sample) override
    {
        // The kill comes before the row is stored, at a point where the sample's file is already
        // copied, so the next start finds a file that no row knows.
        killAt ("addSample");
        return PersistentStore::getInstance()->addSample (sample);
    }
    bool tagExists (const juce::String& name) override { return PersistentStore::getInstance()->tagExists (name); }
    void ensureTag (const juce::String& name) override { PersistentStore::getInstance()->ensureTag (name); }
    void reloadSampleList() override { killAt ("reloadSampleList"); }
    void rescanPresets() override { killAt ("rescanPresets"); }

    void killAt (const juce::String& step) const
    {
        // The steps are compared by name, so an empty killedAt matches none of them and the import
        // runs on until something else stops it.
        if (step == killedAt)
            rumblix::test::killHere();
    }

    juce::String killedAt;
};
} // namespace

// Kills an import in a child process at four points and then starts the instrument anew. That
// start has to take back what was already installed, including files, rows and the tag, and not
// just empty Temp.
TEST_F (PackImporterTest, AnImportKilledAtAnyStepLeavesNothingAfterTheNextStart)
{
    const juce::String pack = "Killed Pack";
    createdPacks.add (pack);
    const auto kick = exportedSample ("u-killed-kick", pack, "kick.wav");
    const auto archive = scratch.folder.getChildFile (pack + ".rumxpack");
    // The sample unpacks to 1 MB, past the limit of 256 KB used in the first case. Being all zeros
    // it packs small, so the limit strikes while unpacking.
    writeZip (archive, {{"kick.wav", juce::MemoryBlock (1024 * 1024, true)},
                        {"Bass.rumx", bytesOf (presetText ("Bass", kick.uuid))},
                        {"pack.xml", bytesOf ("<PACK name=\"Killed Pack\"/>")},
                        {"pack_square.png", pngBytes (8, 8, juce::Colours::red, juce::Colours::blue)},
                        {"ThirdParty/Killed Vendor/lib.dat", bytesOf ("lib")},
                        {"exported-pack.xml", manifestBlock (pack, {kick})}});
    const auto vendor = files.dataFolder.getChildFile ("ThirdParty/Killed Vendor");

    // The expected signal tells the ways to die apart: SIGXFSZ comes from the kernel when a file
    // outgrows its limit, SIGKILL from the library step that ends its own process.
    const struct
    {
        const char* what;
        const char* step; // of the library; none: the kernel's kill a quarter MB into a file
        int signal;
    } cases[] = {
        {"while it unpacks", "", SIGXFSZ},
        {"before the copied sample's row is stored", "addSample", SIGKILL},
        {"after the samples, before the presets", "reloadSampleList", SIGKILL},
        {"with everything in place but the rescan", "rescanPresets", SIGKILL},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PersistentStore::deleteInstance(); // the child opens a connection of its own
        const int signal = rumblix::test::runKilledPartWay (
            [&]
            {
                KilledLibrary killed;
                killed.killedAt = c.step;
                PackImporter doomed (killed);
                // With true the limit kills the process, unlike in the picture test, where the
                // write only fails. The cases with a named step run without a limit, so that the
                // step alone decides where they end.
                const rumblix::test::ScopedFileSizeLimit disk (
                    juce::String (c.step).isEmpty() ? 256 * 1024 : RLIM_INFINITY, true);
                juce::String name;
                doomed.importPackArchive (archive, name, false);
            });
        // Asserted first, because a child that finished its import or died elsewhere would make
        // the checks below meaningless.
        ASSERT_EQ (signal, c.signal);

        {
            // Only constructed and destroyed: the recovery has to happen at start, without any
            // import being asked for.
            const RumblixAudioProcessor nextStart;
        }

        EXPECT_FALSE (samplesOf (pack).exists());
        EXPECT_FALSE (presetsOf (pack).exists());
        // Third-party files lie outside the pack's folders, so they have to be taken back
        // separately, together with the vendor folder made for them.
        EXPECT_FALSE (vendor.exists());
        EXPECT_EQ (rowsWithUuid (kick.uuid), 0);
        EXPECT_FALSE (PersistentStore::getInstance()->tagExists (pack));
        EXPECT_FALSE (files.dataFolder.getChildFile ("Temp").exists());
    }
}
