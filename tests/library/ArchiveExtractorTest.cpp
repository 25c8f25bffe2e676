#include "library/ArchiveExtractor.h"
#include "library/UniqueTempFolder.h"

#include "PackFixtures.h"

using namespace PackFixtures;

namespace
{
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
    return target.getRelativePathFrom (unpackFolder).replaceCharacter ('\\', '/');
}
} // namespace

TEST_F (ArchiveExtractorTest, UnpacksNestedEntriesEmptyFilesAndLaterDuplicatesWin)
{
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
    const UniqueTempFolder probe (tempParent, "test");
    const auto upToCanary = relativeEscape (probe.getFolder(), canary.file);
    const auto upToEscape = relativeEscape (probe.getFolder(), canary.escape);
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
    const ArchiveExtractor::Limits limits{3, 100};

    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        bool accepted;
    };

    const juce::MemoryBlock sixty (60, true);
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
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    int patched = 0;
    for (size_t i = 0; i + 28 < bytes.getSize(); ++i)
        if (juce::ByteOrder::littleEndianInt (data + i) == 0x02014b50)
        {
            data[i + 24] = 10; // the declared size, little-endian at offset 24
            data[i + 26] = 0;
            data[i + 27] = 0;
            data[i + 25] = 0;
            ++patched;
        }
    ASSERT_EQ (patched, 1);
    archive.replaceWithData (bytes.getData(), bytes.getSize());

    const UniqueTempFolder unpack (tempParent, "test");
    EXPECT_TRUE (ArchiveExtractor::extract (archive, unpack.getFolder(), {10, 100}).failed());
    EXPECT_LE (unpack.getFolder().getChildFile ("big.wav").getSize(), 101);
}

TEST_F (ArchiveExtractorTest, EntryNamesBecomeRelativePathsOrAreRefused)
{
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"a.wav", "a.wav"},
        {"sub/a.wav", "sub/a.wav"},
        {"sub\\a.wav", "sub/a.wav"},
        {"./a.wav", "a.wav"},
        {"dir/", "dir"},
        {"a..b.wav", "a..b.wav"},
        {"..", ""},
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
        const UniqueTempFolder a (scratch.folder, "..");
        const UniqueTempFolder b (scratch.folder, "..");
        ASSERT_TRUE (a.isValid() && b.isValid());
        EXPECT_NE (a.getFolder(), b.getFolder());
        EXPECT_EQ (a.getFolder().getParentDirectory(), scratch.folder);
        a.getFolder().getChildFile ("x/y.txt").create();
        first = a.getFolder();
    }

    EXPECT_FALSE (first.exists());
    EXPECT_EQ (neighbour.loadFileAsString(), "stays");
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
    const UniqueTempFolder live (parent, "Running");
    ASSERT_TRUE (live.isValid());

    EXPECT_EQ (UniqueTempFolder::removeLeftovers (parent), 1);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (live.getFolder().isDirectory());
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_TRUE (usersOwn.getChildFile ("keep.txt").existsAsFile());
    EXPECT_EQ (target.loadFileAsString(), "precious");

    // A parent that is itself a link is never entered.
    const auto outsideLeftover = outside.folder.getChildFile ("Old-0123456789ab");
    ASSERT_TRUE (outsideLeftover.createDirectory().wasOk());
    const auto linkedParent = scratch.folder.getChildFile ("LinkedTemp");
    ASSERT_TRUE (outside.folder.createSymbolicLink (linkedParent, true));
    EXPECT_EQ (UniqueTempFolder::removeLeftovers (linkedParent), 0);
    EXPECT_TRUE (outsideLeftover.isDirectory());

    for (const auto* name : { "a-0123456789ab", "Rumblix-ZipImport-ffffffffffff" })
        EXPECT_TRUE (UniqueTempFolder::isWorkingFolderName (name)) << name;
    for (const auto* name : { "0123456789ab", "-0123456789ab", "a-0123456789AB", "a-0123456789a", "Import", "Notes" })
        EXPECT_FALSE (UniqueTempFolder::isWorkingFolderName (name)) << name;
}
