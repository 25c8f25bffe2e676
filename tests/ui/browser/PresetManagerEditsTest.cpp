// The library edits the browser asks of the preset manager: packs made, deleted and
// re-pictured, presets saved into a pack and deleted, all kept inside "Presets".
#include "BrowserLibrary.h"
#include "library/PresetPack.h"
#include "library/DamagedImages.h"
#include "support/GuiFixture.h"

#include <gtest/gtest.h>

namespace
{
// Each test keeps its BrowserLibrary as a local variable, so the library is gone before the
// fixture's TearDown runs.
struct PresetManagerEditsTest : public rumblix::test::GuiFixture
{
    PresetManager& presets() { return processor().getPresetManager(); }

    /** Everything below the data folder's parent except the Presets tree, by path. */
    static juce::StringArray outsidePresets (const juce::File& dataParent, const juce::File& presetsRoot)
    {
        juce::StringArray paths;
        // Symbolic links are not followed, so the search neither leaves the tree nor runs in
        // circles.
        for (const auto& f : dataParent.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                         juce::File::FollowSymlinks::no))
            if (! f.isAChildOf (presetsRoot) && f != presetsRoot)
                paths.add (f.getFullPathName());
        // Folders are listed in no fixed order. Sorting, with case counted, makes two lists equal
        // whenever they hold the same paths.
        paths.sort (false);
        return paths;
    }
};
} // namespace

// Whether a name is refused or turned into a usable one is left open here. The only thing that
// counts is that nothing appears or changes outside Presets.
TEST_F (PresetManagerEditsTest, HostilePackAndPresetNamesNeverWriteOutsidePresets)
{
    BrowserLibrary library (presets());
    library.make ({ { "Bass Lines", { "Root" } } });
    const auto root = library.root();
    const auto dataFolder = root.getParentDirectory();
    // This file lies beside the data folder, where "../../canary.txt" leads when it is taken as a
    // path from Presets. The scan below does not reach it, so its text is checked on its own.
    const auto canary = dataFolder.getSiblingFile ("canary.txt");
    ASSERT_TRUE (canary.replaceWithText ("keep me"));
    // Taken once the library and the canary are in place, so a later difference can only come from
    // the calls in the loop.
    const auto before = outsidePresets (dataFolder, root);

    const auto pack = library.find ("Bass Lines");
    // The last name has 300 characters, more than the 255 bytes common file systems allow for one
    // name.
    const juce::StringArray hostileNames { "", "..", "../x", "a/b", "*", ".", "\"", "/", "\\", "[", "]", ":", ";", "|",
                                        "=", ",", "../../canary.txt", "/tmp/abs", juce::String::repeatedString ("n", 300) };
    for (const auto& hostile : hostileNames)
    {
        // Cut to 40 characters so that the 300 character name does not flood a failure message.
        SCOPED_TRACE (hostile.substring (0, 40));
        presets().createPack (hostile);
        presets().savePresetInPack (hostile, *pack, true);
        presets().savePreset (hostile, hostile, true);
        // A rename that succeeds in one round takes the old name away. The preset and the pack are
        // therefore looked up anew each time and left alone when they are gone.
        if (auto p = library.preset ("Bass Lines", "Root"))
            presets().renamePreset (*p, hostile);
        if (auto p = library.find ("Bass Lines"))
            presets().renamePack (p, hostile);
    }

    EXPECT_EQ (canary.loadFileAsString(), "keep me");
    EXPECT_EQ (outsidePresets (dataFolder, root), before);
    // The canary lies outside the data folder, so the test removes it itself.
    canary.deleteFile();
}

TEST_F (PresetManagerEditsTest, ANewPackGetsItsFolderAndManifestAndLeavesAnExistingOneAlone)
{
    BrowserLibrary library (presets());
    library.make ({});
    // Action messages are delivered later, on the message loop. The recorder collects them, and
    // the test pumps at the end until the one it needs has come.
    struct Recorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } recorder;
    presets().addActionListener (&recorder);

    ASSERT_TRUE (presets().createPack ("Bass Lines").wasOk());
    const auto folder = library.root().getChildFile ("Bass Lines");
    EXPECT_TRUE (folder.getChildFile ("pack.xml").existsAsFile());
    ASSERT_NE (library.find ("Bass Lines"), nullptr);

    // Again: nothing new, the manifest untouched.
    folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Renamed Inside\" color=\"ff112233\"/>");
    // Success is expected for an existing folder too. The manifest now carries another name and
    // colour, so writing it again would show in the comparison.
    EXPECT_TRUE (presets().createPack ("Bass Lines").wasOk());
    EXPECT_EQ (folder.getChildFile ("pack.xml").loadFileAsString(), "<PACK name=\"Renamed Inside\" color=\"ff112233\"/>");

    // Blanks only give no folder name at all.
    EXPECT_TRUE (presets().createPack ("   ").failed());

    pumpUntil ([&] { return recorder.messages.contains ("PresetManager::createNewPack"); }, 2000);
    EXPECT_TRUE (recorder.messages.contains ("PresetManager::createNewPack"));
    // The recorder is a local variable and must be off the manager's list before it goes out of
    // scope.
    presets().removeActionListener (&recorder);
}

TEST_F (PresetManagerEditsTest, SavingIntoAPackUsesItsFolderAndKeepsOneFileAndUuid)
{
    BrowserLibrary library (presets());
    library.make ({ { "Bass Lines", {} } });
    // The manifest's name need not be the folder's: the folder counts.
    const auto folder = library.root().getChildFile ("Bass Lines");
    // Taken as a path, this name would lead from Presets to a folder two levels up, so a save that
    // went by the name would miss the pack's folder.
    folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"../../Elsewhere\"/>");
    // The manifest was changed behind the manager's back. The pack is found under its new name
    // only after this scan.
    presets().scanPresetFolder();
    const auto pack = library.find ("../../Elsewhere");
    ASSERT_NE (pack, nullptr);

    ASSERT_TRUE (presets().savePresetInPack ("Wobble", *pack, false).wasOk());
    const auto uuid = presets().getCurrentPreset()->getUuid();
    // The last argument is false both times. The second save still succeeds on the file the first
    // one wrote, and it keeps that file's uuid.
    ASSERT_TRUE (presets().savePresetInPack ("Wobble", *library.find ("../../Elsewhere"), false).wasOk());
    EXPECT_EQ (presets().getCurrentPreset()->getUuid(), uuid);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 1);
    EXPECT_TRUE (folder.getChildFile ("Wobble.rumx").existsAsFile());
}

TEST_F (PresetManagerEditsTest, DeletingAPackTrashesOnlyARealFolderInsidePresets)
{
    BrowserLibrary library (presets());
    library.make ({ { "Keep", { "K1" } }, { "Gone", { "G1", "G2" } } });
    // Both packs are selected, to show that deleting one takes out its own name and leaves the
    // other.
    presets().selectedPackNames = { "Gone", "Keep" };

    juce::Array<juce::File> trashed;
    // A folder next to Presets plays the trash, so a test can look at what was moved. Further down
    // it also serves as a folder outside Presets.
    const auto trash = library.root().getParentDirectory().getChildFile ("TestTrash");
    trash.createDirectory();
    // The hook returns whether the move worked. True means the folder is already gone from
    // Presets.
    presets().moveFolderToTrash = [&] (const juce::File& f)
    {
        trashed.add (f);
        return f.moveFileTo (trash.getChildFile (f.getFileName()));
    };

    ASSERT_TRUE (presets().deletePack (library.find ("Gone")).wasOk());
    EXPECT_FALSE (library.root().getChildFile ("Gone").exists());
    EXPECT_TRUE (trash.getChildFile ("Gone").getChildFile ("G1.rumx").existsAsFile()); // recoverable
    EXPECT_EQ (presets().selectedPackNames, std::vector<juce::String> { "Keep" });
    EXPECT_EQ (library.find ("Gone"), nullptr);

    // No trash: deleted; a pack pointing outside or at Presets itself: refused.
    presets().moveFolderToTrash = [] (const juce::File&) { return false; };
    const auto keep = library.find ("Keep");
    // The pack is made by hand because a scan of Presets would not list it. Its folder is then
    // pointed first at the trash, then at Presets itself, whose deletion would take the whole
    // library along.
    auto outside = std::make_shared<PresetPack> (trash, false);
    outside->folder = trash;
    EXPECT_TRUE (presets().deletePack (outside).failed());
    outside->folder = library.root();
    EXPECT_TRUE (presets().deletePack (outside).failed());
    // The failed results alone do not show that the folders survived, so both are checked on disk.
    EXPECT_TRUE (trash.getChildFile ("Gone").isDirectory());
    EXPECT_TRUE (library.root().isDirectory());

    ASSERT_TRUE (presets().deletePack (keep).wasOk());
    EXPECT_FALSE (library.root().getChildFile ("Keep").exists());
    trash.deleteRecursively();
}

TEST_F (PresetManagerEditsTest, DeletingAPresetRemovesOnlyItsPresetFile)
{
    BrowserLibrary library (presets());
    library.make ({ { "Pack", { "One", "Two" } } });
    // The shared pointer keeps the preset alive after the manager has dropped it, so its file can
    // still be asked for below.
    const auto one = library.preset ("Pack", "One");
    ASSERT_NE (one, nullptr);
    ASSERT_TRUE (presets().deletePreset (*one).wasOk());
    EXPECT_FALSE (one->presetFile.exists());
    EXPECT_EQ (library.preset ("Pack", "One"), nullptr);
    EXPECT_NE (library.preset ("Pack", "Two"), nullptr);

    // Never a folder, never a file that is not a preset or lies outside.
    Preset fake;
    for (const auto& target : { library.root().getChildFile ("Pack"), library.root().getChildFile ("Pack/pack.xml"),
                                library.root().getParentDirectory().getChildFile ("settings.xml"), juce::File() })
    {
        fake.presetFile = target;
        EXPECT_TRUE (presets().deletePreset (fake).failed()) << target.getFullPathName();
    }
    EXPECT_TRUE (library.root().getChildFile ("Pack/pack.xml").existsAsFile());
}

TEST_F (PresetManagerEditsTest, APackPictureReplacesBothPicturesAndSetsTheColour)
{
    BrowserLibrary library (presets());
    library.make ({ { "Pics", { "P" } } });
    const auto folder = library.root().getChildFile ("Pics");
    // An older JPEG would otherwise win over the new picture.
    folder.getChildFile ("pack_square.jpg").replaceWithText ("not really");

    const auto temp = juce::File::createTempFile (".png");
    // Writes a dark grey picture with a single coloured pixel at its right edge, in the second
    // line or, for a picture one pixel high, in the first: (299, 1) for 300 by 100, (39, 0) for 40
    // by 1. Since the rest is grey, the pack colour expected below can only come from that pixel.
    auto writePicture = [&] (juce::Colour corner, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::darkgrey);
        image.setPixelAt (w - 1, juce::jmin (1, h - 1), corner);
        juce::FileOutputStream out (temp);
        // JUCE opens an existing file for appending. Without going back to the start and cutting
        // the file off, the second picture would land behind the first and the first would be read
        // again.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    };

    writePicture (juce::Colour (0xff3366cc), 300, 100);
    ASSERT_TRUE (presets().setPackImage (library.find ("Pics"), temp).wasOk());
    EXPECT_FALSE (folder.getChildFile ("pack_square.jpg").exists());
    auto pack = library.find ("Pics");
    EXPECT_EQ (pack->squarePicture.width, 300);
    // The colour is kept as eight hex digits, alpha first.
    EXPECT_EQ (pack->state["color"].toString(), "ff3366cc");

    // Replaced again at once (same path): the new picture is read, not a cached one;
    // a picture one pixel high still gives its colour.
    writePicture (juce::Colour (0xffcc3366), 40, 1);
    ASSERT_TRUE (presets().setPackImage (library.find ("Pics"), temp).wasOk());
    pack = library.find ("Pics");
    EXPECT_EQ (pack->squarePicture.height, 1);
    EXPECT_EQ (pack->state["color"].toString(), "ffcc3366");

    // Not a picture: nothing changes.
    temp.replaceWithText ("text");
    EXPECT_TRUE (presets().setPackImage (library.find ("Pics"), temp).failed());
    EXPECT_EQ (library.find ("Pics")->state["color"].toString(), "ffcc3366");
    temp.deleteFile();
}

TEST_F (PresetManagerEditsTest, ADamagedOrOversizedPictureIsRefusedAndThePackKeepsItsOwn)
{
    BrowserLibrary library (presets());
    library.make ({ { "Kept", { "P" } } });
    const auto folder = library.root().getChildFile ("Kept");
    const auto temp = juce::File::createTempFile (".png");

    const std::pair<const char*, juce::MemoryBlock> pictures[] = {
        { "truncated", DamagedImages::truncatedPng() },
        { "huge png", DamagedImages::pngClaiming (100000, 100000) },
        { "huge jpeg", DamagedImages::jpegClaiming (65000, 65000) },
    };
    for (const auto& [what, bytes] : pictures)
    {
        DamagedImages::write (temp, bytes);
        const auto result = presets().setPackImage (library.find ("Kept"), temp);
        // The same message is expected for each of the three pictures.
        EXPECT_EQ (result.getErrorMessage(), "The picture could not be read") << what;
        EXPECT_FALSE (folder.getChildFile ("pack_square.png").exists()) << what;
        // The pack had no picture of its own, so it must still have the default one after each
        // attempt.
        EXPECT_TRUE (library.find ("Kept")->squarePicture.isDefault()) << what;
    }
    temp.deleteFile();
}
