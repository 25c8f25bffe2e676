#include "shared/files/SafePaths.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

TEST (SafePaths, NamesBecomeOneLegalComponentOrNothing)
{
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"Deep Subs", "Deep Subs"},
        {"Vol.2", "Vol.2"},
        {"  padded  ", "padded"},
        {"AC/DC", "AC_DC"},
        {"..\\..\\x", ".._.._x"},
        {"../x", ".._x"},
        {"a:b*c?\"<>|", "a_b_c_____"},
        {juce::String ("tab\there"), "tab_here"},
        {"trailing dots...", "trailing dots"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"...", ""},
        {"   ", ""},
        {juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", SafePaths::maxComponentLength)},
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (SafePaths::toPathComponent (name), expected) << name;

    EXPECT_EQ (SafePaths::lastPathComponent ("/Pack/sub\\kick.wav"), "kick.wav");
    EXPECT_EQ (SafePaths::lastPathComponent ("kick.wav"), "kick.wav");
}

TEST (SafePaths, HugeNamesAreCutBeforeTheyAreCleaned)
{
    // 4 MB names: cleaning them character by character before the cut took minutes.
    constexpr int huge = 4 * 1024 * 1024;
    const auto max = SafePaths::maxComponentLength;
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (text, times); };

    const std::vector<std::pair<juce::String, juce::String>> cases{
        {repeated ("a/", huge / 2), repeated ("a_", max / 2)},
        {repeated (" ", huge) + "name", "name"},
        {"x" + repeated (".", huge), "x"},
        {repeated ("ab", max / 2 - 1) + "  ..." + repeated ("z", huge), repeated ("ab", max / 2 - 1)},
        {repeated (".", huge), ""},
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (SafePaths::toPathComponent (name), expected) << name.substring (0, 16);

    EXPECT_EQ (SafePaths::limitName (repeated ("n", huge)), repeated ("n", SafePaths::maxNameLength));
    EXPECT_EQ (SafePaths::limitName ("Deep Subs"), "Deep Subs");
}

TEST (SafePaths, ContainmentRefusesOutsidersAndSymbolicLinks)
{
    const ScratchFolder scratch;
    const auto inside = scratch.folder.getChildFile ("in");
    const auto outside = scratch.folder.getChildFile ("out");
    inside.createDirectory();
    outside.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (inside.getChildFile ("link"), true));

    EXPECT_TRUE (SafePaths::isInside (inside.getChildFile ("a/b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (inside, inside));
    EXPECT_FALSE (SafePaths::isInside (inside.getChildFile ("../out/b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (outside.getChildFile ("b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (inside.getChildFile ("link/b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (inside.getChildFile ("link"), inside));
}

TEST (SafePaths, CopyingAFolderTakesRegularFilesAndNeverFollowsLinks)
{
    const ScratchFolder scratch;
    const auto source = scratch.folder.getChildFile ("source");
    const auto target = scratch.folder.getChildFile ("target");
    const auto secret = scratch.folder.getChildFile ("secret.txt");
    secret.replaceWithText ("secret");

    source.getChildFile ("Lib/data.bin").create();
    source.getChildFile ("Lib/data.bin").replaceWithText ("data");
    source.getChildFile ("top.txt").replaceWithText ("top");
    ASSERT_TRUE (secret.createSymbolicLink (source.getChildFile ("Lib/leak.txt"), true));
    ASSERT_TRUE (scratch.folder.createSymbolicLink (source.getChildFile ("up"), true));

    target.getChildFile ("kept.txt").create();
    ASSERT_TRUE (SafePaths::copyRegularFiles (source, target));

    EXPECT_EQ (target.getChildFile ("Lib/data.bin").loadFileAsString(), "data");
    EXPECT_EQ (target.getChildFile ("top.txt").loadFileAsString(), "top");
    EXPECT_TRUE (target.getChildFile ("kept.txt").existsAsFile());
    EXPECT_FALSE (target.getChildFile ("Lib/leak.txt").exists());
    EXPECT_FALSE (target.getChildFile ("up").exists());

    // A link placed in the target is not written through.
    ASSERT_TRUE (target.getChildFile ("top.txt").deleteFile());
    ASSERT_TRUE (secret.createSymbolicLink (target.getChildFile ("top.txt"), true));
    EXPECT_FALSE (SafePaths::copyRegularFiles (source, target));
    EXPECT_EQ (secret.loadFileAsString(), "secret");
}
