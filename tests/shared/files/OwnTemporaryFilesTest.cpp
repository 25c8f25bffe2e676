/*
 * Checks how leftover temporary files are recognised by name and which of them a clean-up deletes.
 * Names made by juce::TemporaryFile must match, while near misses must not. The clean-up test then
 * plants old and fresh files, some behind symbolic links, and counts what removeLeftovers takes,
 * first in one folder and then through the whole tree.
 */
#include "shared/files/OwnTemporaryFiles.h"
#include "support/LeftoverFile.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// These describe the final files, not the temporary ones: a hidden name counts only if the target
// it stands for matches one of them.
const juce::StringArray presetTargets { "*.rumx", "pack.xml" };

juce::File plant (const juce::File& file, bool old)
{
    return rumblix::test::writeLeftover (file, "<PRESET", old);
}
} // namespace

TEST (OwnTemporaryFiles, TheNamesTheWriterGivesAreKnownAndNoOthers)
{
    // The writer's own names, for targets of every kind we save.
    const ScratchFolder scratch;
    // The last target contains "_temp1" itself, so a match has to go by the final marker in the
    // name. The suffix is random, hence 20 tries for each target.
    for (const auto* target : { "Deep.rumx", "Mid.Bass.rumx", "pack.xml", "a_temp1.rumx" })
        for (int i = 0; i < 20; ++i)
        {
            const juce::TemporaryFile temporary (scratch.folder.getChildFile (target),
                                                 juce::TemporaryFile::useHiddenFile);
            EXPECT_TRUE (OwnTemporaryFiles::isTemporaryName (temporary.getFile().getFileName(), presetTargets))
                << temporary.getFile().getFileName();
        }

    // The accepted suffixes have one to eight lower-case hex digits, directly before the target's
    // extension.
    const std::pair<const char*, bool> names[] = {
        { ".Deep_temp3f2a9c01.rumx", true },
        { ".Deep_temp0.rumx", true },
        { ".pack_tempab.xml", true },
        { "Deep_temp3f2a9c01.rumx", false },    // not hidden: a preset someone named so
        { ".Deep_temp3f2a9c011.rumx", false },  // nine digits
        { ".Deep_temp3F2A.rumx", false },       // the writer's digits are lower case
        { ".Deep_tempxyz.rumx", false },
        { ".Deep_temp.rumx", false },
        { "._temp3f.rumx", false },             // no target name
        { ".Deep_temp3f.rumx.bak", false },
        { ".settings_temp3f.xml", false },      // not a target of these wildcards
        { ".Deep.rumx", false },
    };
    for (const auto& [name, temporary] : names)
        EXPECT_EQ (OwnTemporaryFiles::isTemporaryName (name, presetTargets), temporary) << name;
}

TEST (OwnTemporaryFiles, OnlyOldLeftoversOfTheTargetsGoNeverThroughALink)
{
    const ScratchFolder scratch, outside;
    const auto root = scratch.folder;
    const auto leftover = plant (root.getChildFile ("Pack/.Deep_temp3f2a9c01.rumx"), true);
    const auto manifest = plant (root.getChildFile ("Pack/.pack_temp9.xml"), true);
    const auto top = plant (root.getChildFile (".Top_temp1.rumx"), true);
    const juce::File kept[] = {
        plant (root.getChildFile ("Pack/.Deep_temp77.rumx"), false), // a save under way
        plant (root.getChildFile ("Pack/Deep_temp3f2a9c01.rumx"), true),
        plant (root.getChildFile ("Pack/.notes_temp3f.txt"), true),
        plant (root.getChildFile ("Pack/.other_temp3f.xml"), true),
        plant (outside.folder.getChildFile (".Far_temp3f.rumx"), true),
        plant (outside.folder.getChildFile ("target.rumx"), true),
    };
    // The object called on is what the link points to; the argument is the link being made.
    ASSERT_TRUE (outside.folder.createSymbolicLink (root.getChildFile ("Pack/Linked"), true));
    const auto linkedFile = root.getChildFile ("Pack/.Link_temp3f.rumx");
    ASSERT_TRUE (outside.folder.getChildFile ("target.rumx").createSymbolicLink (linkedFile, true));

    // False keeps to the folder itself and takes the two old matches in Pack.
    EXPECT_EQ (OwnTemporaryFiles::removeLeftovers (root.getChildFile ("Pack"), presetTargets, false), 2);
    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (manifest.exists());
    EXPECT_TRUE (top.exists());

    // Pack is already cleared, so only the top file is left to count. Following the Linked folder
    // would add .Far_temp3f.rumx and make it 2.
    EXPECT_EQ (OwnTemporaryFiles::removeLeftovers (root, presetTargets, true), 1);
    EXPECT_FALSE (top.exists());
    for (const auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    // Its name matches, but it is a link, so both the link and the file behind it must stay.
    EXPECT_TRUE (linkedFile.isSymbolicLink());

    // The rule holds even when the link is itself the folder to clean.
    EXPECT_EQ (OwnTemporaryFiles::removeLeftovers (root.getChildFile ("Pack/Linked"), presetTargets, true), 0);
    EXPECT_TRUE (outside.folder.getChildFile (".Far_temp3f.rumx").existsAsFile());
}
