#include "engine/processor/FileManager.h"
#include "library/PresetFileNames.h"
#include "library/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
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

TEST (PresetFileNames, LongNamesAreCutToAFileSystemNameWithRoomForTheExtension)
{
    for (const auto& typed : { longName, juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300) })
    {
        const auto file = PresetFileNames::toPresetFileName (typed);
        EXPECT_FALSE (file.isEmpty());
        EXPECT_LE ((int) file.getNumBytesAsUTF8(), PresetFileNames::maxNameBytes + 5);
        EXPECT_TRUE (typed.startsWith (file.dropLastCharacters (5)));
    }
}

TEST (PresetFileNames, PresetFilesStayInsideThePresetsFolder)
{
    const auto root = FileManager::getInstance()->presetsFolder;
    const juce::StringArray names { "..", "a/b", "", "Mid.Bass", "../x", longName, "/abs", "~" };
    for (const auto& preset : names)
        for (const auto& pack : names)
        {
            const auto file = PresetManager::getPresetFile (preset, pack);
            if (file != juce::File())
            {
                EXPECT_TRUE (file.isAChildOf (root)) << preset << " / " << pack;
                EXPECT_EQ (file.getParentDirectory().getParentDirectory(), root) << preset << " / " << pack;
            }
        }

    EXPECT_EQ (PresetManager::getPresetFile ("Mid.Bass", "Deep Subs"),
               root.getChildFile ("Deep Subs").getChildFile ("Mid.Bass.rumx"));
    EXPECT_EQ (PresetManager::getPresetFile ("default.rumx", "My Subs"),
               root.getChildFile ("My Subs").getChildFile ("default.rumx"));
    EXPECT_EQ (PresetManager::getPresetFile ("..", "Pack"), juce::File());
    EXPECT_EQ (PresetManager::getPresetFile ("Bass", ".."), juce::File());
    EXPECT_EQ (PresetManager::getPresetFile ("", "Pack"), juce::File());
}
