/*
 * Checks the SafePaths helpers that turn arbitrary text into display names and single path
 * components, and those that decide containment and copy files. The string tests run tables of
 * input and expected text, some with names millions of characters long. The file tests build real
 * folders and symbolic links in a ScratchFolder of their own, then check both the returned bool
 * and what is on disk afterwards. The last one also runs the copy under a file size limit, so that
 * it breaks off part way.
 */
#include "shared/files/SafePaths.h"

#include "support/KilledRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

TEST (SafePaths, NamesBecomeOneLegalComponentOrNothing)
{
    // Each pair is the input and the expected component. Illegal characters are replaced one for
    // one, so the five after "c" give five underscores. Dots survive inside a name but not at its
    // end, which is why "." and ".." come out empty while "../x" keeps its dots: with the
    // separator gone they no longer climb.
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

    // Both separators count on every platform: splitting at "/" alone would return "sub\kick.wav".
    EXPECT_EQ (SafePaths::lastPathComponent ("/Pack/sub\\kick.wav"), "kick.wav");
    EXPECT_EQ (SafePaths::lastPathComponent ("kick.wav"), "kick.wav");
}

TEST (SafePaths, HugeNamesAreCutBeforeTheyAreCleaned)
{
    // 4 MB names: cleaning them character by character before the cut took minutes.
    constexpr int huge = 4 * 1024 * 1024;
    const auto max = SafePaths::maxComponentLength;
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (text, times); };

    // Leading blanks are skipped before the length counts, or the second row would be empty. In
    // the fourth row the "ab" pairs fill max - 2 characters and the two blanks reach max exactly,
    // so trailing blanks and dots have to be stripped after the cut as well.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {repeated ("a/", huge / 2), repeated ("a_", max / 2)},
        {repeated (" ", huge) + "name", "name"},
        {"x" + repeated (".", huge), "x"},
        {repeated ("ab", max / 2 - 1) + "  ..." + repeated ("z", huge), repeated ("ab", max / 2 - 1)},
        {repeated (".", huge), ""},
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (SafePaths::toPathComponent (name), expected) << name.substring (0, 16);

    // A display name has its own limit, maxNameLength, and a name below it comes back unchanged.
    EXPECT_EQ (SafePaths::limitName (repeated ("n", huge)), repeated ("n", SafePaths::maxNameLength));
    EXPECT_EQ (SafePaths::limitName ("Deep Subs"), "Deep Subs");
}

TEST (SafePaths, LineBreaksAndDirectionMarksLeaveNamesAndFolderNames)
{
    // The plain juce::String constructor expects ASCII, so text with multi-byte characters has to
    // go through fromUTF8.
    const auto text = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };
    const auto huge = juce::String::repeatedString (text ("\xe2\x80\xae"), 4 * 1024 * 1024);

    struct Case
    {
        // The input, then what limitName and toPathComponent should make of it.
        juce::String name, shown, component;
    };

    // In the "Kick" row limitName folds each run of blanks and controls into one space and trims
    // the ends, while toPathComponent turns each control into its own "_" and keeps the inner
    // blanks. A literal is split after a hex escape where the next letter could be read as another
    // hex digit, as in "\x9f" "e".
    const Case cases[] = {
        // Already clean: untouched, blanks and all.
        { "Deep Subs", "Deep Subs", "Deep Subs" },
        { "  two  spaces ", "  two  spaces ", "two  spaces" },
        { text ("Gr\xc3\xbc\xc3\x9f" "e \xe6\xb7\xb1"), text ("Gr\xc3\xbc\xc3\x9f" "e \xe6\xb7\xb1"),
          text ("Gr\xc3\xbc\xc3\x9f" "e \xe6\xb7\xb1") },
        // Controls break the line: a space in a name, "_" in a folder name.
        { "Bass\nPack", "Bass Pack", "Bass_Pack" },
        { "\r\n  Kick \t\x01 Drum\x7f\n", "Kick Drum", "__  Kick __ Drum__" },
        { text ("Next\xc2\x85Line\xe2\x80\xa8Sep\xe2\x80\xa9"), "Next Line Sep", "Next_Line_Sep_" },
        // Direction marks are dropped: the text shows in the order it is stored.
        { text ("evil\xe2\x80\xae" "gnp.exe"), "evilgnp.exe", "evilgnp.exe" },
        { text ("\xe2\x80\xaa" "a\xe2\x80\xab" "b\xe2\x80\xac" "c\xe2\x80\xad" "d"), "abcd", "abcd" },
        { text ("\xe2\x81\xa6" "x\xe2\x81\xa7" "y\xe2\x81\xa8" "z\xe2\x81\xa9"), "xyz", "xyz" },
        { text ("l\xe2\x80\x8e" "r\xe2\x80\x8f" "m\xd8\x9c"), "lrm", "lrm" },
        { text ("\xe2\x80\xae\n\xe2\x80\xae"), "", "_" },
        { huge + "name", "", "" }, // only the first characters are looked at
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SafePaths::limitName (c.name), c.shown) << c.name.substring (0, 32);
        EXPECT_EQ (SafePaths::toPathComponent (c.name), c.component) << c.name.substring (0, 32);
    }
}

TEST (SafePaths, ContainmentRefusesOutsidersAndSymbolicLinks)
{
    const ScratchFolder scratch;
    const auto inside = scratch.folder.getChildFile ("in");
    const auto outside = scratch.folder.getChildFile ("out");
    inside.createDirectory();
    outside.createDirectory();
    // Makes "in/link" point at the folder "out". Asserted, because without the link the last two
    // checks would test ordinary paths.
    ASSERT_TRUE (outside.createSymbolicLink (inside.getChildFile ("link"), true));

    // Neither "a" nor "b.wav" exists, so a path can be checked before anything is created there.
    EXPECT_TRUE (SafePaths::isInside (inside.getChildFile ("a/b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (inside, inside));
    // getChildFile resolves the "..", so the path arrives as a plain sibling of the folder.
    EXPECT_FALSE (SafePaths::isInside (inside.getChildFile ("../out/b.wav"), inside));
    EXPECT_FALSE (SafePaths::isInside (outside.getChildFile ("b.wav"), inside));
    // By its text this path lies inside; only looking at the link on the way shows that it leads
    // out.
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

    // create() also makes the missing "Lib" and "source" folders, which replaceWithText would not.
    source.getChildFile ("Lib/data.bin").create();
    source.getChildFile ("Lib/data.bin").replaceWithText ("data");
    source.getChildFile ("top.txt").replaceWithText ("top");
    ASSERT_TRUE (secret.createSymbolicLink (source.getChildFile ("Lib/leak.txt"), true));
    // This link points at the folder that holds the source itself, so a copy that followed it
    // would go round through "up/source/up" again and again.
    ASSERT_TRUE (scratch.folder.createSymbolicLink (source.getChildFile ("up"), true));

    // Gives the target a file the source lacks, to show that copying merges into a folder and does
    // not clear it.
    target.getChildFile ("kept.txt").create();
    // Skipped links do not count as a failure: the result is still true.
    ASSERT_TRUE (SafePaths::copyRegularFiles (source, target));

    EXPECT_EQ (target.getChildFile ("Lib/data.bin").loadFileAsString(), "data");
    EXPECT_EQ (target.getChildFile ("top.txt").loadFileAsString(), "top");
    EXPECT_TRUE (target.getChildFile ("kept.txt").existsAsFile());
    EXPECT_FALSE (target.getChildFile ("Lib/leak.txt").exists());
    EXPECT_FALSE (target.getChildFile ("up").exists());

    // A link placed in the target is not written through.
    ASSERT_TRUE (target.getChildFile ("top.txt").deleteFile());
    // The link takes the name of a regular source file, so the copy has to meet it. It must report
    // failure and leave the linked file's text alone.
    ASSERT_TRUE (secret.createSymbolicLink (target.getChildFile ("top.txt"), true));
    EXPECT_FALSE (SafePaths::copyRegularFiles (source, target));
    EXPECT_EQ (secret.loadFileAsString(), "secret");
}

TEST (SafePaths, ACopyTheDiskTakesOnlyPartOfFailsAndKeepsWhatWasThere)
{
    using Mode = CompleteFileWriter::Mode;
    const ScratchFolder scratch;
    const auto source = scratch.folder.getChildFile ("kick.wav");
    const auto target = scratch.folder.getChildFile ("Samples/kick.wav");
    target.getParentDirectory().createDirectory();

    // 100 KB: copied in whole 16 KB pieces and a last short one, which is the one the
    // disk cuts at 98 KB, with no error but a short count.
    juce::MemoryBlock audio (100 * 1024);
    // 7 and 256 share no factor, so the bytes run through all 256 values before they repeat.
    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = (char) (i * 7);
    ASSERT_TRUE (source.replaceWithData (audio.getData(), audio.getSize()));

    const struct
    {
        const char* what;
        Mode mode;
        // At 98 KB, six pieces of 16 KB take 96 KB and only 2 KB of the last 4 KB fit.
        rlim_t room;
        bool copied;
    } cases[] = {
        { "a replacing copy with room for it", Mode::replace, RLIM_INFINITY, true },
        { "a replacing copy the disk cuts short", Mode::replace, 98 * 1024, false },
        { "a new copy the disk cuts short", Mode::createNew, 98 * 1024, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears what the row before left behind; a createNew row has to start without a target.
        target.deleteFile();
        if (c.mode == Mode::replace)
        {
            ASSERT_TRUE (target.replaceWithText ("the earlier sample"));
        }

        juce::String problem;
        // Declared outside the block so that the limit's scope has ended before the checks read
        // files or print.
        bool copied = false;
        {
            const rumblix::test::ScopedFileSizeLimit disk (c.room, false);
            copied = SafePaths::copyRegularFile (source, target, SafePaths::maxCopyBytes, problem, c.mode);
        }

        EXPECT_EQ (copied, c.copied) << problem;
        if (c.copied)
        {
            EXPECT_TRUE (target.hasIdenticalContentTo (source));
        }
        else
        {
            EXPECT_TRUE (problem.contains ("reached the disk")) << problem;
            EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String ("no file"),
                       c.mode == Mode::replace ? "the earlier sample" : "no file");
        }
        // findFiles counts hidden files too, so a leftover temporary under any name raises the
        // number above the target's own 0 or 1.
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"),
                   target.exists() ? 1 : 0)
            << "no temporary file is left";
    }
}
