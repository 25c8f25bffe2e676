/*
 * Checks how a Preset gets its name and pack from its place on disk, how it treats content that
 * cannot be read, and what setting the favourite flag or renaming leaves behind. The fixture gives
 * each test a library folder with one pack, in which the test writes its files. Where a change has
 * to reach the disk, the file is parsed again or a second Preset is built on it, because the first
 * object would also report a change held in memory alone.
 */
#include "PresetLibraryFolder.h"
#include "library/Preset.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>

namespace
{
class PresetTest : public ::testing::Test
{
protected:
    PresetLibraryFolder library;
    // Initialised through library, which therefore has to stay declared above it.
    juce::File pack = library.makePack ("Deep Subs", "Deep Subs");
};
} // namespace

TEST_F (PresetTest, NameAndPackFollowThePlaceOnDisk)
{
    const auto vol2 = library.makePack ("Vol.2", "Volume Two");
    struct Case
    {
        juce::File file;
        // The preset name loses just its ".rumx", so "Mid.Bass.rumx" gives "Mid.Bass". The pack
        // name ends at the dot, so "Vol.2" gives "Vol", and "Volume Two" plays no part.
        juce::String name, packName;
    } cases[] = { { PresetLibraryFolder::writePreset (pack, "Bass.rumx", "u1"), "Bass", "Deep Subs" },
                  { PresetLibraryFolder::writePreset (vol2, "Mid.Bass.rumx", "u2"), "Mid.Bass", "Vol" } };

    for (const auto& c : cases)
    {
        const Preset preset (c.file);
        EXPECT_TRUE (preset.isReadable());
        EXPECT_EQ (preset.getName(), c.name);
        EXPECT_EQ (preset.getPack(), c.packName);
        EXPECT_TRUE (Preset::isApplicable (preset.state));
    }
}

TEST_F (PresetTest, UnreadableOrHostileFilesLeaveAnEmptyPresetThatCannotBeApplied)
{
    const auto complete = PresetLibraryFolder::writePreset (pack, "Good.rumx", "u1").loadFileAsString();
    // Opened 100000 times and never closed, which would exhaust the stack of a reader that
    // recurses without a depth limit.
    const auto deep = rumblix::test::repeat ("<a>", 100000);

    const std::pair<const char*, juce::String> texts[] = {
        { "empty", "" },
        { "not xml", "this is not a preset" },
        { "cut off", complete.substring (0, complete.length() / 2) },
        { "other root", "<?xml version=\"1.0\"?>\n<PACK name=\"x\"/>\n" },
        { "nested deeply", "<PRESET uuid=\"u\">" + deep },
        { "far more elements than a preset holds",
          complete.replace ("<PARAMS>", "<PARAMS>" + rumblix::test::repeat ("<PARAM/>", 120000)) },
        { "binary", juce::String::fromUTF8 ("\x01\x02\xff\xfe<\0", 6) },
    };

    for (const auto& [what, text] : texts)
    {
        // The file is named after its case, so the name check below shows that an unreadable
        // preset still takes its name from the path.
        const auto file = pack.getChildFile (juce::String (what) + ".rumx");
        file.replaceWithText (text);
        ASSERT_LE (file.getSize(), Preset::maxFileBytes) << what; // refused for what it holds, not its size
        const Preset preset (file);
        EXPECT_FALSE (preset.isReadable()) << what;
        EXPECT_FALSE (Preset::isApplicable (preset.state)) << what;
        EXPECT_EQ (preset.getUuid(), "") << what;
        EXPECT_EQ (preset.getName(), juce::String (what)) << what;
        EXPECT_FALSE (preset.isFavorited()) << what;
    }

    // Building a Preset on a path without a file reports it unreadable and must not create the
    // file.
    const Preset missing (pack.getChildFile ("Missing.rumx"));
    EXPECT_FALSE (missing.isReadable());
    EXPECT_EQ (missing.getName(), "Missing");
    EXPECT_FALSE (pack.getChildFile ("Missing.rumx").exists());
}

TEST_F (PresetTest, ACommentOrInstructionAfterTheRootIsRead)
{
    for (const auto* after : { "<!-- tweaked by hand -->\r\n", "<?editor line=\"3\"?>" })
    {
        // Written again in each pass, before the text that is to follow the root is appended.
        const auto file = PresetLibraryFolder::writePreset (pack, "Bass.rumx", "u1");
        file.appendText (after);
        const Preset preset (file);
        EXPECT_TRUE (preset.isReadable()) << after << preset.getReadProblem();
        EXPECT_EQ (preset.getUuid(), "u1") << after;
        EXPECT_TRUE (Preset::isApplicable (preset.state)) << after;
    }
}

TEST_F (PresetTest, FavouriteFlagIsWrittenAloneIntoTheFile)
{
    const auto file = pack.getChildFile ("Bass.rumx");
    // Has no favorited attribute, which reads as not a favourite. Its name differs from the file
    // name, so a save that wrote the whole object would show up as "Bass".
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<PRESET name=\"Other\" uuid=\"u1\" pack=\"P\"><PARAMS/></PRESET>\n");

    Preset preset (file);
    EXPECT_FALSE (preset.isFavorited());
    EXPECT_TRUE (preset.setFavorited (true));
    EXPECT_TRUE (preset.isFavorited());

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("favorited"), "1");
    EXPECT_EQ (written->getStringAttribute ("name"), "Other"); // the in-memory name is not written
    EXPECT_TRUE (Preset (file).isFavorited());
}

TEST_F (PresetTest, FavouriteOfAGoneOrDamagedFileWritesNothing)
{
    const auto gone = PresetLibraryFolder::writePreset (pack, "Gone.rumx", "u1");
    Preset deleted (gone);
    gone.deleteFile();
    // The flag changes in memory although there is no file to write to, and the file must not come
    // back because of it.
    deleted.setFavorited (true);
    EXPECT_TRUE (deleted.isFavorited());
    EXPECT_FALSE (gone.exists());

    const auto damagedFile = PresetLibraryFolder::writePreset (pack, "Damaged.rumx", "u2");
    Preset damaged (damagedFile);
    // The damage happens after the preset was read, so setFavorited has to look at the file's
    // present content to refuse. The text must stay as it is, byte for byte.
    damagedFile.replaceWithText ("<PRESET uuid=\"u2\"><PARAMS>");
    EXPECT_FALSE (damaged.setFavorited (true));
    EXPECT_EQ (damagedFile.loadFileAsString(), "<PRESET uuid=\"u2\"><PARAMS>");

    // A preset without a file has nothing to save, so setting the flag succeeds in memory.
    Preset inMemory;
    EXPECT_TRUE (inMemory.setFavorited (true));
    EXPECT_TRUE (inMemory.isFavorited());
}

TEST_F (PresetTest, RenameMovesTheFileAndNeverOverwritesAnotherPreset)
{
    const auto other = PresetLibraryFolder::writePreset (pack, "Other.rumx", "u2");
    const auto otherText = other.loadFileAsString();
    Preset preset (PresetLibraryFolder::writePreset (pack, "Bass.rumx", "u1"));

    ASSERT_TRUE (preset.rename ("Mid.Bass"));
    EXPECT_EQ (preset.presetFile, pack.getChildFile ("Mid.Bass.rumx"));
    EXPECT_FALSE (pack.getChildFile ("Bass.rumx").exists());
    EXPECT_EQ (Preset (preset.presetFile).getUuid(), "u1");
    EXPECT_EQ (preset.getName(), "Mid.Bass");

    // Covers the name of an existing preset, an empty name, the two directory names and a name
    // made of question marks. After each refusal the path and the name must both be the old ones.
    for (const auto* refused : { "Other", "", "..", ".", "???" })
    {
        EXPECT_FALSE (preset.rename (refused)) << refused;
        EXPECT_EQ (preset.presetFile, pack.getChildFile ("Mid.Bass.rumx")) << refused;
        EXPECT_EQ (preset.getName(), "Mid.Bass") << refused;
    }
    EXPECT_EQ (other.loadFileAsString(), otherText);

    ASSERT_TRUE (preset.rename ("a/b"));
    EXPECT_EQ (preset.presetFile, pack.getChildFile ("ab.rumx"));
    // 300 characters exceed what common file systems take as a file name, so the rename has to
    // shorten the name to succeed, and the file must stay in its pack.
    ASSERT_TRUE (preset.rename (juce::String::repeatedString ("y", 300)));
    EXPECT_EQ (preset.presetFile.getParentDirectory(), pack);
    EXPECT_EQ (Preset (preset.presetFile).getUuid(), "u1");
    // Just "Other.rumx" and the renamed preset: no earlier name was left behind as a copy.
    EXPECT_EQ (pack.findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 2);
}
