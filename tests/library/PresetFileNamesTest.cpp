/*
 * Checks how a name typed by the user becomes a preset's file name, which name is shown for a
 * given file, and where the file ends up. The tests are mostly tables of inputs and expected
 * results, and they work on names and paths without creating files. Refusal is expressed by an
 * empty name, or by an empty juce::File once a path is built from it.
 */
#include "engine/processor/FileManager.h"
#include "library/PresetFileNames.h"
#include "library/PresetManager.h"
#include "shared/files/SafePaths.h"

#include <gtest/gtest.h>

namespace
{
// An empty safe name means that the typed name is refused, and the file name is then empty as
// well, with no bare extension.
struct NameCase
{
    juce::String typed;
    juce::String safe;
    juce::String presetFile;
};

const juce::String longName = juce::String::repeatedString ("x", 300);
} // namespace

TEST (PresetFileNames, TypedNamesBecomeSafeNamesOrAreRefused)
{
    // Characters that cannot be used are dropped, then dots and blanks at the ends:
    // "../../etc/passwd" loses its slashes, then its leading dots, and becomes "etcpasswd". An
    // existing extension is recognised in either case and not doubled. ".rumx" loses its dot
    // first, so it counts as a plain name and gets the extension.
    const NameCase cases[] = {
        { "", "", "" },
        { ".", "", "" },
        { "..", "", "" },
        { "???", "", "" },
        { "a/b", "ab", "ab.rumx" },
        { "../../etc/passwd", "etcpasswd", "etcpasswd.rumx" },
        { "C:\\x\\y", "Cxy", "Cxy.rumx" },
        { "Mid.Bass", "Mid.Bass", "Mid.Bass.rumx" },
        { "Bass.rumx", "Bass.rumx", "Bass.rumx" },
        { "Bass.RUMX", "Bass.RUMX", "Bass.RUMX" },
        { ".rumx", "rumx", "rumx.rumx" },
        { "  Deep Sub . ", "Deep Sub", "Deep Sub.rumx" },
        { ".hidden", "hidden", "hidden.rumx" },
        { "line\nbreak\t", "linebreak", "linebreak.rumx" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetFileNames::toSafeName (c.typed), c.safe) << c.typed;
        EXPECT_EQ (PresetFileNames::toPresetFileName (c.typed), c.presetFile) << c.typed;
    }
}

TEST (PresetFileNames, APresetKeepsTheNameItsFileWasNamedAfterAndOtherwiseTakesTheFilesName)
{
    const auto folder = FileManager::getInstance()->presetsFolder.getChildFile ("Pack");
    // Exactly as long as a name may be, so it is still kept, while two more characters are too
    // many.
    const auto fitting = juce::String::repeatedString ("y", SafePaths::maxNameLength);
    const struct
    {
        juce::String given;
        juce::String fileName;
        juce::String shown;
    } cases[] = {
        { "Bass #1", "Bass 1.rumx", "Bass #1" },           // only the file name lost the "#"
        { "  Sub: Deep?  ", "Sub Deep.rumx", "Sub: Deep?" }, // and blanks around it go
        { "Mid.Bass", "Mid.Bass.rumx", "Mid.Bass" },
        { "Bass #1", "Renamed.rumx", "Renamed" },         // a file renamed on disk renames its preset
        { "other", "Deep BASS.rumx", "Deep BASS" },
        { "Lead.rumx", "Lead.rumx", "Lead" },             // the extension is no part of a name
        { "", "Bass.rumx", "Bass" },
        { "Bass\n1", "Bass1.rumx", "Bass1" },            // a name not fit to be shown on one line
        { fitting + "#x", fitting + "x.rumx", fitting + "x" }, // nor one longer than a name may be
        { fitting, fitting + ".rumx", fitting },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetFileNames::presetName (c.given, folder.getChildFile (c.fileName)), c.shown) << c.given;
}

TEST (PresetFileNames, LongNamesAreCutToAFileSystemNameWithRoomForTheExtension)
{
    // The limit is in bytes, so the second name matters: 300 letters of two bytes each make 600
    // bytes.
    for (const auto& typed : { longName, juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300) })
    {
        const auto file = PresetFileNames::toPresetFileName (typed);
        EXPECT_FALSE (file.isEmpty());
        // The 5 is the length of ".rumx", which is added on top of the limit.
        EXPECT_LE ((int) file.getNumBytesAsUTF8(), PresetFileNames::maxNameBytes + 5);
        // What is left must be a true beginning of the typed name, which would fail if the cut
        // fell in the middle of a two-byte letter.
        EXPECT_TRUE (typed.startsWith (file.dropLastCharacters (5)));
    }
}

TEST (PresetFileNames, PresetFilesStayInsideThePresetsFolder)
{
    const auto root = FileManager::getInstance()->presetsFolder;
    // Each name is tried both as preset and as pack, which gives 8 * 8 = 64 pairs.
    const juce::StringArray names { "..", "a/b", "", "Mid.Bass", "../x", longName, "/abs", "~" };
    for (const auto& preset : names)
        for (const auto& pack : names)
        {
            const auto file = PresetManager::getPresetFile (preset, pack);
            if (file != juce::File())
            {
                EXPECT_TRUE (file.isAChildOf (root)) << preset << " / " << pack;
                // Being somewhere below the root is not enough: the file must sit exactly two
                // levels down, in a pack folder directly under the presets folder.
                EXPECT_EQ (file.getParentDirectory().getParentDirectory(), root) << preset << " / " << pack;
            }
        }

    EXPECT_EQ (PresetManager::getPresetFile ("Mid.Bass", "Deep Subs"),
               root.getChildFile ("Deep Subs").getChildFile ("Mid.Bass.rumx"));
    EXPECT_EQ (PresetManager::getPresetFile ("default.rumx", "My Subs"),
               root.getChildFile ("My Subs").getChildFile ("default.rumx"));
    // One unusable name, whether preset or pack, refuses the whole path.
    EXPECT_EQ (PresetManager::getPresetFile ("..", "Pack"), juce::File());
    EXPECT_EQ (PresetManager::getPresetFile ("Bass", ".."), juce::File());
    EXPECT_EQ (PresetManager::getPresetFile ("", "Pack"), juce::File());
}

TEST (PresetFileNames, NamesThatDifferOnlyInHowAccentsAreEncodedCompareEqualDecomposed)
{
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    // Each pair spells the same text twice, first with ready-made accented letters, then with
    // plain letters followed by combining marks, so the bytes differ.
    const std::pair<const char*, const char*> alike[] = {
        { "Caf\xc3\xa9", "Cafe\xcc\x81" },                           // é
        { "\xc3\x85ngstr\xc3\xb6m", "A\xcc\x8angstro\xcc\x88m" },       // Å, ö
        { "\xc3\x87" "a", "C\xcc\xa7" "a" },                         // Ç
        { "\xc5\xbdlu\xc5\xa5", "Z\xcc\x8clut\xcc\x8c" },               // Ž, ť
        { "\xc5\x91\xc3\xbf", "o\xcc\x8by\xcc\x88" },                   // ő, ÿ
    };
    for (const auto& [composed, decomposed] : alike)
    {
        EXPECT_EQ (PresetFileNames::decomposed (utf8 (composed)), utf8 (decomposed)) << composed;
        // Text that is already decomposed must pass unchanged, so that both spellings meet in the
        // same form.
        EXPECT_EQ (PresetFileNames::decomposed (utf8 (decomposed)), utf8 (decomposed)) << decomposed;
    }

    // Letters without a decomposition, other scripts and other accents stay apart.
    for (const auto* text : { "Bass 2", "\xc3\x86\xc3\x98\xc3\x9f\xc4\x91\xc5\x82", "\xd0\x91\xd0\xb0\xd1\x81", "" })
        EXPECT_EQ (PresetFileNames::decomposed (utf8 (text)), utf8 (text)) << text;
    EXPECT_NE (PresetFileNames::decomposed (utf8 ("\xc3\xa9")), PresetFileNames::decomposed (utf8 ("\xc3\xa8"))); // é, è
}
