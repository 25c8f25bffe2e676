/*
 * Builds small archives, some well formed and some crafted, unpacks them into temporary folders
 * and checks both the result and what is left on disk. The fixture provides a scratch folder for
 * the archives and a canary whose files show whether anything was written outside the unpack
 * folder. Helpers alter the declared sizes or write highly compressible entries. The final tests
 * cover the temporary folders themselves: unique names, removal at the end of scope and the sweep
 * of leftovers.
 */
#include "library/ArchiveExtractor.h"
#include "library/UniqueTempFolder.h"

#include "BinaryData.h"

#include "PackFixtures.h"
#include "support/KilledRun.h"
#include "support/MadeContentStream.h"

using namespace PackFixtures;

namespace
{
// Members are built in order: archive needs scratch to exist already.
struct ArchiveExtractorTest : ::testing::Test
{
    ScratchFolder scratch;
    Canary canary;
    const juce::File archive = scratch.folder.getChildFile ("test.zip");
    const juce::File tempParent = FileManager::getInstance()->dataFolder.getChildFile ("Temp").getChildFile ("Import");
};

/** A name that leads from the unpack folder to a file beside the data folder. */
juce::String relativeEscape (const juce::File& unpackFolder, const juce::File& target)
{
    // Zip entry names use forward slashes, while the relative path comes with the platform's own
    // separator.
    return target.getRelativePathFrom (unpackFolder).replaceCharacter ('\\', '/');
}

/** Sets the size the central directory declares for the named entry; returns the
    number of records changed. */
int declareSize (const juce::File& archive, const juce::String& entryName, juce::uint32 size)
{
    // Byte 24 of a central directory record is where the zip format keeps the uncompressed size.
    // The entry's data is left alone, so declared and real size can disagree.
    return setDirectoryField (archive, entryName, 24, size);
}

/** A zip of a small file and then an entry of numBytes zero bytes. */
void writeBomb (const juce::File& file, juce::int64 numBytes)
{
    juce::ZipFile::Builder builder;
    // The builder takes ownership of the streams. The memory stream keeps its own copy of the
    // bytes, as the temporary block is gone after this statement.
    builder.addEntry (new juce::MemoryInputStream (bytesOf ("<PACK/>"), true), 4, "pack.xml", {});
    builder.addEntry (new rumblix::test::MadeContentStream (numBytes), 1, "bomb.wav", {});
    // A JUCE output stream appends to an existing file, so an older archive has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE (out.openedOk() && builder.writeToStream (out, nullptr));
}
} // namespace

TEST_F (ArchiveExtractorTest, UnpacksNestedEntriesEmptyFilesAndLaterDuplicatesWin)
{
    // "ThirdParty/Lib" has no entry of its own, so the extractor must create parent folders as it
    // needs them. The two "pack.xml" entries are written in order and the second replaces the
    // first.
    writeZip (archive, {{"exported-pack.xml", bytesOf ("manifest")},
                        {"empty.wav", {}},
                        {"ThirdParty/Lib/readme.txt", bytesOf ("third party")},
                        {"folder/", {}},
                        {"pack.xml", bytesOf ("first")},
                        {"pack.xml", bytesOf ("second")}});

    const UniqueTempFolder unpack (tempParent, "test");
    ASSERT_TRUE (unpack.isValid());
    const auto result = ArchiveExtractor::extract (archive, unpack.getFolder());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto& folder = unpack.getFolder();
    EXPECT_EQ (folder.getChildFile ("exported-pack.xml").loadFileAsString(), "manifest");
    EXPECT_TRUE (folder.getChildFile ("empty.wav").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("empty.wav").getSize(), 0);
    EXPECT_EQ (folder.getChildFile ("ThirdParty/Lib/readme.txt").loadFileAsString(), "third party");
    EXPECT_TRUE (folder.getChildFile ("folder").isDirectory());
    EXPECT_EQ (folder.getChildFile ("pack.xml").loadFileAsString(), "second");
    EXPECT_TRUE (canary.untouched());
}

// An empty file, plain text and a real zip without entries all count as success with nothing
// unpacked, so a caller cannot tell them apart by the result alone.
TEST_F (ArchiveExtractorTest, EmptyArchivesAndFilesThatAreNoZipUnpackToNothing)
{
    for (const auto& bytes : {juce::MemoryBlock(), bytesOf ("this is not a zip archive")})
    {
        archive.deleteFile();
        ASSERT_TRUE (archive.create().wasOk());
        archive.appendData (bytes.getData(), bytes.getSize());
        const UniqueTempFolder unpack (tempParent, "test");
        EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder()).wasOk());
        EXPECT_EQ (unpack.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    writeZip (archive, {});
    const UniqueTempFolder unpack (tempParent, "test");
    EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder()).wasOk());
    EXPECT_EQ (unpack.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ArchiveExtractorTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    // Only used to work out the escape paths. The folders unpacked into later are its siblings at
    // the same depth, so the same chain of "../" leads from them to the canary.
    const UniqueTempFolder probe (tempParent, "test");
    const auto upToCanary = relativeEscape (probe.getFolder(), canary.file);
    const auto upToEscape = relativeEscape (probe.getFolder(), canary.escape);
    // Makes sure the path really is relative; an absolute one would leave the parent component
    // cases testing something else.
    ASSERT_TRUE (upToCanary.startsWith ("../"));

    // A link to the canary, then a file written through the link of the same name.
    const auto link = scratch.folder.getChildFile ("link");
    ASSERT_TRUE (canary.file.createSymbolicLink (link, true));

    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::vector<std::pair<juce::File, juce::String>> files;
    };

    // In the first case and the first link case a harmless entry stands beside the bad one, yet
    // the folder must stay empty. So all names are checked before the first write. "sub/../../"
    // goes down one level and up two, ending just above the unpack folder.
    const std::vector<Case> cases{
        {"parent components", {{"harmless.txt", bytesOf ("x")}, {upToEscape, bytesOf ("escaped")}}, {}},
        {"parent components to an existing file", {{upToCanary, bytesOf ("overwritten")}}, {}},
        {"parent components inside a path", {{"sub/../../" + canary.escape.getFileName(), bytesOf ("e")}}, {}},
        {"backslash parent components", {{upToEscape.replaceCharacter ('/', '\\'), bytesOf ("e")}}, {}},
        {"an absolute name", {{canary.escape.getFullPathName(), bytesOf ("escaped")}}, {}},
        {"a drive name", {{"C:/escaped.txt", bytesOf ("e")}}, {}},
        {"a symbolic link", {{"ok.txt", bytesOf ("x")}}, {{link, "link"}}},
        {"a symbolic link written through", {{"link", bytesOf ("overwritten")}}, {{link, "link"}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeZip (archive, c.entries, c.files);

        const UniqueTempFolder unpack (tempParent, "test");
        EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder()).failed());
        EXPECT_EQ (unpack.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_TRUE (canary.untouched());
    }
}

TEST_F (ArchiveExtractorTest, EntryCountAndUnpackedSizeAreCapped)
{
    // At most 3 entries and 100 bytes in total, with both limits inclusive.
    const ArchiveExtractor::Limits limits{3, 100};

    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        bool accepted;
    };

    const juce::MemoryBlock sixty (60, true);
    // 60 + 40 + 0 = 100 bytes in three entries just passes, and 60 + 41 = 101 does not. Four empty
    // entries show that the count applies even when there are no bytes.
    const std::vector<Case> cases{
        {"at the limits", {{"a", sixty}, {"b", juce::MemoryBlock (40, true)}, {"c", {}}}, true},
        {"one entry too many", {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}}, false},
        {"one byte too many", {{"a", sixty}, {"b", juce::MemoryBlock (41, true)}}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeZip (archive, c.entries);
        const UniqueTempFolder unpack (tempParent, "test");
        EXPECT_EQ (ArchiveExtractor::extract (archive, unpack.getFolder(), limits).wasOk(), c.accepted);
    }
}

TEST_F (ArchiveExtractorTest, AnEntryLongerThanItsDeclaredSizeIsRefused)
{
    writeZip (archive, {{"big.wav", juce::MemoryBlock (5000, true)}});

    // Lower the declared size in the central directory, as a crafted archive would.
    ASSERT_EQ (declareSize (archive, "big.wav", 10), 1);

    const UniqueTempFolder unpack (tempParent, "test");
    EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder(), {10, 100}).failed());
    // At most one byte over the 100-byte limit may reach the disk. A missing file has size 0 and
    // passes too.
    EXPECT_LE (unpack.getFolder().getChildFile ("big.wav").getSize(), 101);
}

TEST_F (ArchiveExtractorTest, AnEntryStopsAtItsDeclaredSize)
{
    // Covers deflated and stored data, since an entry's length is found differently in each, and a
    // declared size of 0, which must not be taken to mean unknown.
    const struct
    {
        const char* what;
        int compression;
        juce::uint32 declared;
    } cases[] = {
        {"deflated, declaring 10 bytes", 4, 10},
        {"stored, declaring 10 bytes", 0, 10},
        {"deflated, declaring nothing", 4, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeZip (archive, {{"first.txt", bytesOf ("first")}, {"big.wav", juce::MemoryBlock (5000, true)}}, {},
                  c.compression);
        ASSERT_EQ (declareSize (archive, "big.wav", c.declared), 1);

        const UniqueTempFolder unpack (tempParent, "test");
        // Runs with the default limits, far above 5000 bytes, so only the declared size can stop
        // the entry.
        const auto result = ArchiveExtractor::extract (archive, unpack.getFolder());
        EXPECT_EQ (result.getErrorMessage(),
                   "entry big.wav unpacks to more than its declared " + juce::String (c.declared) + " bytes");
        EXPECT_LE (unpack.getFolder().getChildFile ("big.wav").getSize(), (juce::int64)c.declared);
    }
}

TEST_F (ArchiveExtractorTest, AnEntryTheDiskTakesOnlyPartOfFailsTheArchive)
{
    // 12 KB: held in the stream's buffer until the stream closes, where the disk cuts it at
    // 8 KB with no error but a short count.
    juce::MemoryBlock sample (12 * 1024);
    for (size_t i = 0; i < sample.getSize(); ++i)
        sample[i] = (char)(i * 13);
    writeZip (archive, {{"pack.xml", bytesOf ("<PACK/>")}, {"kick.wav", sample}});
    const UniqueTempFolder unpack (tempParent, "short");

    // Declared outside the block so that the disk limit is lifted before the result and the folder
    // are examined.
    juce::Result result = juce::Result::ok();
    {
        const rumblix::test::ScopedFileSizeLimit disk (8 * 1024, false);
        result = ArchiveExtractor::extract (archive, unpack.getFolder());
    }

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("cannot write " +
                                                      unpack.getFolder().getChildFile ("kick.wav").getFullPathName()))
        << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("reached the disk")) << result.getErrorMessage();
    // The cut file must not stay behind, as it could pass for a complete sample. The entry before
    // it remains, so a failed extraction can leave files, and removing them is up to the owner of
    // the folder.
    EXPECT_FALSE (unpack.getFolder().getChildFile ("kick.wav").exists());
    EXPECT_EQ (countBelow (unpack.getFolder()), 1) << "the entry before it, and no temporary file";
}

TEST_F (ArchiveExtractorTest, ArchivesPastTheirCapAreRefusedBeforeAnythingIsWritten)
{
    // 100 MB of zeros: 0.1 MB of archive, over the 64 MB floor and 100 times its size.
    writeBomb (archive, 100 << 20);
    const auto bomb = archive.getSiblingFile ("bomb.zip");
    // Moved aside because the next archive is written to the same path.
    ASSERT_TRUE (archive.moveFileTo (bomb));

    // A central directory declaring the 4 GB of a zip64 entry.
    writeZip (archive, {{"pack.xml", bytesOf ("<PACK/>")}, {"big.wav", bytesOf ("small")}});
    // Both archives are judged by declared sizes alone: nothing close to 4 GB is stored here, and
    // "pack.xml" must not be written even though it comes first.
    ASSERT_EQ (declareSize (archive, "big.wav", 0xffffffff), 1);
    const auto zip64 = archive.getSiblingFile ("zip64.zip");
    ASSERT_TRUE (archive.moveFileTo (zip64));

    for (const auto& file : {bomb, zip64})
    {
        SCOPED_TRACE (file.getFileName());
        const UniqueTempFolder unpack (tempParent, "test");
        const auto result = ArchiveExtractor::extract (file, unpack.getFolder());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("the archive unpacks to more than "))
            << result.getErrorMessage();
        EXPECT_EQ (unpack.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (ArchiveExtractorTest, TheCapFollowsTheArchivesSizeSoThatRealPacksPassAndBombsDoNot)
{
    // The ratio alone: no floor.
    ArchiveExtractor::Limits limits;
    limits.floorBytes = 0;

    // Presets deflate about ten times, samples hardly at all.
    const juce::MemoryBlock preset (BinaryData::defaultpreset_rumx, (size_t)BinaryData::defaultpreset_rumxSize);
    // Random bytes hardly deflate, so the sample brings the overall ratio of the second archive
    // down. The fixed seed keeps its size the same on each run.
    juce::MemoryBlock noise (256 * 1024);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
    std::vector<Entry> presets;
    for (int i = 0; i < 12; ++i)
        presets.push_back ({"Preset " + juce::String (i) + ".rumx", preset});
    auto withSample = presets;
    withSample.push_back ({"sample.wav", noise});

    for (const auto& [what, entries] : {std::pair ("presets", presets), std::pair ("presets and a sample", withSample)})
    {
        SCOPED_TRACE (what);
        writeZip (archive, entries);
        const UniqueTempFolder unpack (tempParent, "test");
        const auto result = ArchiveExtractor::extract (archive, unpack.getFolder(), limits);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    // 1 MB of zeros deflates to far less than a hundredth of its size, so 100 times the archive
    // stays below what it unpacks to. With the default 64 MB floor this bomb would pass.
    writeBomb (archive, 1 << 20);
    const UniqueTempFolder unpack (tempParent, "test");
    EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder(), limits).failed());
    EXPECT_EQ (unpack.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The defaults: the floor, then 100 times the archive, then 1 GB.
    const juce::int64 mb = 1 << 20;
    // Half a megabyte times 100 is 50 MB, so the floor of 64 applies; 5 MB gives 500 MB by the
    // ratio; 20 MB would give 2000 MB and is held at 1024.
    for (const auto& [archiveBytes, cap] : {std::pair (0 * mb, 64 * mb), std::pair (mb / 2, 64 * mb),
                                            std::pair (5 * mb, 500 * mb), std::pair (20 * mb, 1024 * mb)})
        EXPECT_EQ (ArchiveExtractor::capFor (archiveBytes, {}), cap) << archiveBytes;
    // The bundle limits have a higher ceiling, so the same 20 MB archive gets the full 100 times
    // its size.
    EXPECT_EQ (ArchiveExtractor::capFor (20 * mb, ArchiveExtractor::bundleLimits()), 2000 * mb);
}

TEST_F (ArchiveExtractorTest, DeclaredBytesAreWhatTheDirectoryDeclaresWithNothingUnpacked)
{
    writeZip (archive, {{"pack.xml", bytesOf ("<PACK/>")}, {"folder/", {}}, {"big.wav", juce::MemoryBlock (5000, true)}});
    // 7 bytes of manifest, none for the folder entry and 5000 of sample.
    EXPECT_EQ (ArchiveExtractor::declaredBytes (archive), 5007);

    // What the directory says, not what the entry holds: a zip64 entry's 4 GB.
    ASSERT_EQ (declareSize (archive, "big.wav", 0xffffffff), 1);
    // Widened before the addition, because in 32 bits the sum would wrap round to 6.
    EXPECT_EQ (ArchiveExtractor::declaredBytes (archive), (juce::int64)0xffffffff + 7);

    const auto text = scratch.folder.getChildFile ("notes.zip");
    ASSERT_TRUE (text.replaceWithText ("not a zip"));
    // Plain text, a missing file and a folder all declare 0 bytes rather than raising an error.
    for (const auto& file : {text, scratch.folder.getChildFile ("missing.zip"), scratch.folder})
        EXPECT_EQ (ArchiveExtractor::declaredBytes (file), 0) << file.getFileName();
    // Just the two archives: asking for the size unpacked nothing and did not create the missing
    // file.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (ArchiveExtractorTest, EntryNamesBecomeRelativePathsOrAreRefused)
{
    // A backslash counts as a separator, and "." parts and a trailing slash are dropped. Parts
    // made only of two or more dots are refused, even in "a/../b", which would stay inside the
    // folder, while dots within a name such as "a..b.wav" are kept. Leading separators and drive
    // letters are refused too, with or without a slash after the colon.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"a.wav", "a.wav"},
        {"sub/a.wav", "sub/a.wav"},
        {"sub\\a.wav", "sub/a.wav"},
        {"./a.wav", "a.wav"},
        {"dir/", "dir"},
        {"a..b.wav", "a..b.wav"},
        {"..", ""},
        {"...", ""},
        {"a/..../b", ""},
        {"../a", ""},
        {"a/../b", ""},
        {"a\\..\\..\\b", ""},
        {"/etc/passwd", ""},
        {"\\a", ""},
        {"C:/a", ""},
        {"c:a", ""},
        {"", ""},
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (ArchiveExtractor::checkEntryName (name), expected) << name;
}

TEST (UniqueTempFolder, EachOperationGetsItsOwnFolderAndRemovesOnlyThat)
{
    const ScratchFolder scratch;
    const auto neighbour = scratch.folder.getChildFile ("neighbour.txt");
    neighbour.replaceWithText ("stays");

    juce::File first;
    {
        // Both ask for the same name at the same time, and that name would lead to the parent
        // folder if it were used as a path. Each must still get its own folder directly below
        // scratch.
        const UniqueTempFolder a (scratch.folder, "..");
        const UniqueTempFolder b (scratch.folder, "..");
        ASSERT_TRUE (a.isValid() && b.isValid());
        EXPECT_NE (a.getFolder(), b.getFolder());
        EXPECT_EQ (a.getFolder().getParentDirectory(), scratch.folder);
        a.getFolder().getChildFile ("x/y.txt").create();
        // A copy of the path that outlives the folder's owner, so the removal can be checked after
        // the scope has closed.
        first = a.getFolder();
    }

    EXPECT_FALSE (first.exists());
    EXPECT_EQ (neighbour.loadFileAsString(), "stays");
    // Only the neighbour is left: the nested file went with its folder, and nothing else in the
    // parent was touched.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (UniqueTempFolder, LeftoversGoButLiveFoldersLinksAndOtherFoldersStay)
{
    const ScratchFolder scratch, outside;
    const auto parent = scratch.folder.getChildFile ("Temp");
    const auto target = outside.folder.getChildFile ("precious.txt");
    target.replaceWithText ("precious");

    // What a killed import left: a folder of the working shape holding files and a
    // link to a folder outside.
    const auto leftover = parent.getChildFile ("MyPack-0123456789ab");
    leftover.getChildFile ("deep/Bass.rumx").create();
    ASSERT_TRUE (outside.folder.createSymbolicLink (leftover.getChildFile ("deep/out"), true));
    // A link of the working shape, a user's folder and a running operation's folder.
    const auto linked = parent.getChildFile ("Evil-00000000000a");
    ASSERT_TRUE (outside.folder.createSymbolicLink (linked, true));
    const auto usersOwn = parent.getChildFile ("Notes");
    usersOwn.getChildFile ("keep.txt").create();
    // Stays in scope through the sweep, so its folder is in use and has to be passed over.
    const UniqueTempFolder live (parent, "Running");
    ASSERT_TRUE (live.isValid());

    // Only the leftover counts. The link has the right name but is no real folder, "Notes" has the
    // wrong name and the running folder is still owned.
    EXPECT_EQ (UniqueTempFolder::removeLeftovers (parent), 1);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (live.getFolder().isDirectory());
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_TRUE (usersOwn.getChildFile ("keep.txt").existsAsFile());
    // The leftover held a link to this file's folder, so deleting it must remove the link without
    // following it.
    EXPECT_EQ (target.loadFileAsString(), "precious");

    // A parent that is itself a link is never entered.
    const auto outsideLeftover = outside.folder.getChildFile ("Old-0123456789ab");
    ASSERT_TRUE (outsideLeftover.createDirectory().wasOk());
    const auto linkedParent = scratch.folder.getChildFile ("LinkedTemp");
    ASSERT_TRUE (outside.folder.createSymbolicLink (linkedParent, true));
    // The folder behind the link has a valid leftover name, so only the check on the parent keeps
    // it from being removed.
    EXPECT_EQ (UniqueTempFolder::removeLeftovers (linkedParent), 0);
    EXPECT_TRUE (outsideLeftover.isDirectory());

    // The shape is a non-empty name, a hyphen and twelve lower-case hex digits. Hyphens within the
    // name are allowed, so the digits are those after the last one. The refused names lack the
    // hyphen, lack the name, use capitals or have only eleven digits, and ordinary folder names do
    // not match at all.
    for (const auto* name : { "a-0123456789ab", "Rumblix-ZipImport-ffffffffffff" })
        EXPECT_TRUE (UniqueTempFolder::isWorkingFolderName (name)) << name;
    for (const auto* name : { "0123456789ab", "-0123456789ab", "a-0123456789AB", "a-0123456789a", "Import", "Notes" })
        EXPECT_FALSE (UniqueTempFolder::isWorkingFolderName (name)) << name;
}
