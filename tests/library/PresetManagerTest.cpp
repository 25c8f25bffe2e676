/*
 * Exercises the preset manager without a processor: scanning the folder into packs, filtering,
 * choosing, saving, renaming, marking favourites and restoring. Most cases start from files
 * written by the helpers, let the manager scan them and compare its lists and indices with the
 * files on disk. Indices refer to the filtered packs, so a scan is followed by an update of the
 * filtered list before anything is chosen. Choices finish on the message loop, which the tests
 * pump. Several cases damage files or replace how the manager opens its output, to see that a
 * failure leaves everything as it was.
 */
#include "LargePictures.h"
#include "PresetLibraryFolder.h"
#include "library/GuardedImageReader.h"
#include "engine/processor/MessageId.h"
#include "library/PresetManager.h"
#include "shared/files/SafePaths.h"
#include "support/LeftoverFile.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// Gives one "pack/preset" entry per preset in list order, such as "Deep/Pad". A pack without
// presets adds nothing, so its presence has to be checked in another way.
juce::StringArray listed (const std::vector<std::shared_ptr<PresetPack>>& packs)
{
    juce::StringArray names;
    for (const auto& pack : packs)
        for (const auto& preset : pack->presets)
            names.add (pack->name + "/" + preset->getName());
    return names;
}

/** A library of three packs without an engine: the manager finds, filters, selects,
    marks and renames; applying reaches no owner. */
class PresetManagerLibrary : public ::testing::Test
{
protected:
    // The files carry the name "other" and the pack "elsewhere" in their root, so the names the
    // tests expect can only come from file and folder. The second argument of makePack is the name
    // in the manifest.
    void SetUp() override
    {
        const auto deep = library.makePack ("Deep", "Deep");
        PresetLibraryFolder::writePreset (deep, "Deep BASS.rumx", "d1");
        // Starred, and first in the pack by natural order, which makes "d2" the current preset
        // after initialise().
        PresetLibraryFolder::writePreset (deep, "Bassline.rumx", "d2", true);
        PresetLibraryFolder::writePreset (deep, "Pad.rumx", "d3");
        const auto lead = library.makePack ("Lead", "Lead");
        PresetLibraryFolder::writePreset (lead, "Saw.rumx", "l1", true);
        library.makePack ("Empty", "Empty");
    }

    // Kept apart from SetUp so that a test can add or damage files before the first scan. An
    // ASSERT that fails here leaves only this helper, not the test.
    void initialise()
    {
        manager.initialise();
        ASSERT_NE (manager.getCurrentPreset(), nullptr);
    }

    void waitForLoad()
    {
        EXPECT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! manager.isLoading(); }));
    }

    // Declared before the manager, so the folder is emptied before the manager exists and again
    // only after it has been destroyed.
    PresetLibraryFolder library;
    PresetManager manager;
};
} // namespace

// Two orders are in play: presets within a pack sort naturally, so 2 comes before 10, while packs
// sort by plain character codes.
TEST (PresetManager, ScanVisitsFoldersNaturallyAndSortsPacksByCharacterCodes)
{
    PresetLibraryFolder library;
    const auto p10 = library.makePack ("Pack 10", "Pack 10");
    const auto p2 = library.makePack ("Pack 2", "Pack 2");
    const auto lower = library.makePack ("lower", "lower");
    const auto upper = library.makePack ("Upper", "Upper");
    for (const auto& folder : { p10, p2, lower, upper })
        PresetLibraryFolder::writePreset (folder, "A.rumx", folder.getFileName());

    // Natural order ignores case and compares numbers by value, which gives 2, 3, 10. Plain
    // character order would give "Bass 10", "Bass 2", "bass 3".
    for (const auto* name : { "Bass 10.rumx", "bass 3.rumx", "Bass 2.rumx" })
        PresetLibraryFolder::writePreset (p2, name, name);
    const auto nested = library.makePack ("Pack 2/Inner", "Inner");
    PresetLibraryFolder::writePreset (nested, "Deeper.rumx", "n1");
    // A folder without a manifest that lies in no pack is not listed, and neither is the preset in
    // it.
    library.root().getChildFile ("No Manifest").createDirectory();
    PresetLibraryFolder::writePreset (library.root().getChildFile ("No Manifest"), "Lost.rumx", "x1");
    library.makePack ("Empty", "Empty");

    PresetManager manager;
    manager.scanPresetFolder();
    manager.updateFilteredList();

    juce::StringArray packs;
    for (const auto& pack : manager.allPacks)
        packs.add (pack->name);
    // "Pack 10" comes before "Pack 2" because "1" is less than "2", and "lower" comes last because
    // capitals have smaller codes than small letters.
    EXPECT_EQ (packs.joinIntoString (","), "Empty,Inner,Pack 10,Pack 2,Upper,lower");

    juce::StringArray pack2;
    // Index 3 follows from the order above: Empty, Inner, Pack 10, Pack 2.
    for (const auto& preset : manager.allPacks[3]->presets)
        pack2.add (preset->getName());
    EXPECT_EQ (pack2.joinIntoString (","), "A,Bass 2,bass 3,Bass 10,Deeper"); // the nested pack's too

    // "Deeper" appears twice, under its own pack and under the one around it. "Empty" holds no
    // presets and so adds nothing.
    EXPECT_EQ (listed (manager.filteredPacks).joinIntoString (","),
               "Inner/Deeper,Pack 10/A,Pack 2/A,Pack 2/Bass 2,Pack 2/bass 3,Pack 2/Bass 10,Pack 2/Deeper,Upper/A,lower/A");
}

TEST_F (PresetManagerLibrary, ASaveKilledPartWayLeavesNothingListedAndItsOldLeftoversGoAtStart)
{
    // A save writes ".<name>_temp<hex>.rumx" beside its target first; cut short, the
    // hidden file stays, sorted before every preset of its pack.
    using rumblix::test::writeLeftover;
    const auto deep = library.root().getChildFile ("Deep");
    const juce::String cutShort = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PRESET name=\"Aaa\" uuid=\"t1\">";
    // The last argument makes the file old. Of the hidden temporary files only old ones are
    // removed at start; a recent one stays on disk but is not listed.
    const auto old = writeLeftover (deep.getChildFile (".Aaa_temp3f2a9c01.rumx"), cutShort, true);
    const auto young = writeLeftover (deep.getChildFile (".Aaa_temp5e.rumx"), cutShort, false);
    const auto manifest = writeLeftover (deep.getChildFile (".pack_temp1c.xml"), "<PACK na", true);
    // Looks like a temporary name but lacks the leading dot, so it has to be kept and listed like
    // any other preset.
    const auto named = PresetLibraryFolder::writePreset (deep, "Aaa_temp3f.rumx", "n1"); // a user's own name

    initialise();
    EXPECT_FALSE (old.exists());
    EXPECT_FALSE (manifest.exists());
    EXPECT_TRUE (young.existsAsFile()); // may be another instance's save under way
    EXPECT_EQ (listed (manager.allPacks).joinIntoString (","),
               "Deep/Aaa_temp3f,Deep/Bassline,Deep/Deep BASS,Deep/Pad,Lead/Saw");
    // "Aaa_temp3f" sorts before "Bassline" and so becomes current in place of "d2". Had a leftover
    // been listed, it would stand here instead.
    EXPECT_EQ (manager.getCurrentPreset()->getUuid(), "n1");
    EXPECT_EQ (manager.getCurrentPreset()->presetFile, named);
}

// The three filters narrow one another: a preset has to be in a selected pack, be a favourite if
// that is asked for, and match the search.
TEST_F (PresetManagerLibrary, FiltersCombinePackSelectionFavouritesAndSearch)
{
    manager.scanPresetFolder();

    struct Case
    {
        // An empty selection means no restriction by pack. Names have to match exactly, so "lead"
        // selects nothing although "Lead" exists.
        std::vector<juce::String> selected;
        bool favourites;
        // Searched without regard to case, so "bass" finds both "Bassline" and "Deep BASS". The
        // letter "a" occurs in all four names.
        juce::String search;
        juce::String expected;
    } cases[] = {
        { {}, false, "", "Deep/Bassline,Deep/Deep BASS,Deep/Pad,Lead/Saw" },
        { { "Lead" }, false, "", "Lead/Saw" },
        { { "lead" }, false, "", "" },
        { { "Empty" }, false, "", "" },
        { {}, true, "", "Deep/Bassline,Lead/Saw" },
        { {}, false, "bass", "Deep/Bassline,Deep/Deep BASS" },
        { {}, true, "bass", "Deep/Bassline" },
        { { "Deep", "Lead" }, false, "a", "Deep/Bassline,Deep/Deep BASS,Deep/Pad,Lead/Saw" },
        { { "Lead" }, false, "bass", "" },
    };

    for (const auto& c : cases)
    {
        manager.selectedPackNames = c.selected;
        manager.showFavouritesOnly = c.favourites;
        manager.searchText = c.search;
        manager.updateFilteredList();
        EXPECT_EQ (listed (manager.filteredPacks).joinIntoString (","), c.expected) << c.search;
    }

    manager.selectedPackNames = { "Deep", "Lead" };
    manager.deselectPack ("Deep");
    // Deselecting a name that isn't selected changes nothing, so "Lead" remains.
    manager.deselectPack ("Nothing");
    EXPECT_EQ (manager.selectedPackNames, std::vector<juce::String> { "Lead" });
}

TEST_F (PresetManagerLibrary, StartsWithTheFirstListedPresetAndLosesItsIndicesWhenFilteredOut)
{
    initialise();
    EXPECT_EQ (manager.getCurrentPreset()->getUuid(), "d2");
    EXPECT_EQ (manager.getCurrentPreset()->presetFile, library.root().getChildFile ("Deep/Bassline.rumx"));
    EXPECT_EQ (manager.currentPack->name, "Deep");
    // The preset loaded at start is counted, so later tests begin at 1 and not at 0.
    EXPECT_EQ (manager.presetsApplied.load(), 1);
    EXPECT_FALSE (manager.isLoading());

    // Only "Lead/Saw" matches, so the current preset has no place in the filtered list. Its
    // current and pending indices become -1, and code that uses them as positions has to allow for
    // that.
    manager.searchText = "saw";
    manager.updateFilteredList();
    EXPECT_EQ (manager.currentPackIndex.load(), -1);
    EXPECT_EQ (manager.currentPresetIndex.load(), -1);
    EXPECT_EQ (manager.pendingPackIndex.load(), -1);
    EXPECT_EQ (manager.pendingPresetIndex.load(), -1);

    // With the search cleared the current preset is found again at (0, 0) without being loaded a
    // second time.
    manager.searchText = {};
    manager.updateFilteredList();
    EXPECT_EQ (manager.currentPackIndex.load(), 0);
    EXPECT_EQ (manager.currentPresetIndex.load(), 0);
    EXPECT_EQ (PresetManager::getPresetName (nullptr), "no preset loaded");
}

// A manager always needs a current preset after its start, even with nothing listed, so it falls
// back to the default one, whose state is complete enough to be applied.
TEST (PresetManager, WithoutPresetsTheDefaultPresetIsCurrent)
{
    PresetLibraryFolder library;
    library.makePack ("Empty", "Empty");
    PresetManager manager;
    manager.initialise();
    ASSERT_NE (manager.getCurrentPreset(), nullptr);
    EXPECT_EQ (manager.getCurrentPresetName(), "New Preset");
    EXPECT_TRUE (Preset::isApplicable (manager.getCurrentPreset()->state));
    EXPECT_TRUE (manager.filteredPacks.empty());
}

TEST_F (PresetManagerLibrary, SteppingWrapsAcrossPacksAndLoadsWithoutAudio)
{
    initialise();
    // One step, then the wait, since a step made during a running load would be dropped. No audio
    // runs, so no fade has to end first.
    const auto uuidAfter = [this] (bool forward) {
        manager.stepPreset (forward);
        waitForLoad();
        return manager.getCurrentPreset()->getUuid();
    };

    // Deep: Bassline d2, Deep BASS d1, Pad d3; Lead: Saw l1.
    EXPECT_EQ (uuidAfter (true), "d1");
    EXPECT_EQ (uuidAfter (true), "d3");
    EXPECT_EQ (uuidAfter (true), "l1");
    // The step from the last preset of the last pack wraps to the first one, and the step back
    // wraps the other way. "Empty" is never visited, having no presets.
    EXPECT_EQ (uuidAfter (true), "d2");
    EXPECT_EQ (uuidAfter (false), "l1");
    EXPECT_EQ (manager.currentPackIndex.load(), 1);
    EXPECT_EQ (manager.currentPresetIndex.load(), 0);
    // One load at start and five steps make six.
    EXPECT_EQ (manager.presetsApplied.load(), 6);

    // One listed preset: stepping chooses it again and nothing happens.
    manager.selectedPackNames = { "Lead" };
    manager.updateFilteredList();
    // With a single entry, forward and back both lead to the current preset. Choosing that starts
    // no load, so the counter stays at six.
    EXPECT_EQ (uuidAfter (true), "l1");
    EXPECT_EQ (uuidAfter (false), "l1");
    EXPECT_EQ (manager.presetsApplied.load(), 6);
}

// Whatever is wrong with the chosen file, the load has to end, and the current preset and its
// position have to be as before the choice.
TEST_F (PresetManagerLibrary, ABrokenOrVanishedChoiceKeepsTheCurrentPresetAndEndsTheLoad)
{
    initialise();
    struct Case
    {
        const char* what;
        // Applied after the scan, so the manager still lists the preset and finds the damage only
        // when it reads the file.
        std::function<void (const juce::File&)> damage;
    } cases[] = {
        { "garbage", [] (const juce::File& f) { f.replaceWithText ("garbage"); } },
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
        { "other root", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?>\n<PACK/>\n"); } },
        { "no params", [] (const juce::File& f) { f.replaceWithText ("<PRESET uuid=\"l1\"/>"); } },
    };

    for (const auto& c : cases)
    {
        // Written anew for each case, because the one before has spoiled or deleted it; the scan
        // then lists the intact file.
        PresetLibraryFolder::writePreset (library.root().getChildFile ("Lead"), "Saw.rumx", "l1", true);
        manager.scanPresetFolder();
        manager.updateFilteredList();
        const auto applied = manager.presetsApplied.load();

        c.damage (library.root().getChildFile ("Lead/Saw.rumx"));
        manager.selectPreset (1, 0, true);
        waitForLoad();
        EXPECT_EQ (manager.getCurrentPreset()->getUuid(), "d2") << c.what;
        // A refused load counts as well, so waiting for the counter to rise tells that a load
        // ended, not that it succeeded.
        EXPECT_EQ (manager.presetsApplied.load(), applied + 1) << c.what;
        // The choice had pointed at pack 1. The indices have to return to "Bassline", or the
        // browser would mark a preset that isn't loaded.
        EXPECT_EQ (manager.currentPackIndex.load(), 0) << c.what;
        EXPECT_EQ (manager.currentPresetIndex.load(), 0) << c.what;
        EXPECT_FALSE (manager.selectionPending.load()) << c.what;
    }
}

TEST_F (PresetManagerLibrary, AChoiceMadeDuringALoadIsDroppedAndTheCurrentPresetAgainChangesNothing)
{
    initialise();
    const auto applied = manager.presetsApplied.load();
    manager.selectPreset (0, 0, false); // the current preset
    EXPECT_FALSE (manager.isLoading());

    // Claims the load by hand, which keeps the manager busy for as long as the test needs without
    // relying on timing.
    ASSERT_TRUE (manager.beginPresetLoad());
    manager.selectPreset (1, 0, false);
    EXPECT_EQ (manager.getCurrentPreset()->getUuid(), "d2");
    // Releases the claim. It counts as one finished load although nothing was applied.
    manager.endPresetLoad();
    EXPECT_EQ (manager.presetsApplied.load(), applied + 1);
    // The dropped choice must not turn up late either, so the loop gets time to run anything that
    // was queued after all.
    PresetLibraryFolder::pump();
    EXPECT_EQ (manager.getCurrentPreset()->getUuid(), "d2");
}

// A choice made with audio running waits for a fade that only audio can finish. If audio stops
// first, that choice would wait for ever, so the next click has to replace it.
TEST_F (PresetManagerLibrary, AfterAudioStopsDuringAFadeTheLastClickWins)
{
    initialise();
    bool audioRuns = true;
    // Taken by reference, so the test turns audio on and off through the variable without setting
    // a new check.
    manager.setAudioRunningCheck ([&audioRuns] { return audioRuns; });

    // Deep: Bassline d2 (current), Deep BASS d1, Pad d3; Lead: Saw l1.
    struct Case
    {
        const char* what;
        int pack, preset;
        bool deferred;
        // The uuid current at the end. "d2" stands for the case in which the click returns to the
        // current preset and no load takes place.
        const char* expected;
    } cases[] = {
        { "another pack's preset", 1, 0, true, "l1" },
        { "another preset of the pack", 0, 2, true, "d3" },
        { "a direct choice", 1, 0, false, "l1" },
        { "the current preset: nothing loads", 0, 0, true, "d2" },
    };

    for (const auto& c : cases)
    {
        audioRuns = false;
        // Audio is off, so this returns to the first preset at once, or does nothing if it is
        // current already.
        manager.selectPreset (0, 0, false); // back to Bassline
        waitForLoad();
        ASSERT_EQ (manager.getCurrentPreset()->getUuid(), "d2") << c.what;

        // Chosen while audio runs: the choice waits for the fade-out.
        audioRuns = true;
        // Nothing renders in this fixture, so the fade never advances and the choice stays pending
        // until the next click.
        manager.selectPreset (0, 1, true);
        ASSERT_TRUE (manager.selectionPending.load()) << c.what;
        // Ignored while the first choice waits: the pending preset index stays 1, where "Lead/Saw"
        // would have made it 0.
        manager.selectPreset (1, 0, true); // the fade is about to take the first choice
        EXPECT_EQ (manager.pendingPresetIndex.load(), 1) << c.what;

        // Audio stops before the fade has ended: the next click is the one loaded.
        audioRuns = false;
        const auto applied = manager.presetsApplied.load();
        manager.selectPreset (c.pack, c.preset, c.deferred);
        waitForLoad();
        PresetLibraryFolder::pump();
        EXPECT_EQ (manager.getCurrentPreset()->getUuid(), c.expected) << c.what;
        EXPECT_FALSE (manager.selectionPending.load()) << c.what;
        // In the last case the pending choice is given up without a replacement: the counter
        // doesn't move, and all indices point to (0, 0) again.
        const bool loads = juce::String (c.expected) != "d2";
        EXPECT_EQ (manager.presetsApplied.load(), applied + (loads ? 1 : 0)) << c.what;
        EXPECT_EQ (manager.currentPackIndex.load(), loads ? c.pack : 0) << c.what;
        EXPECT_EQ (manager.currentPresetIndex.load(), loads ? c.preset : 0) << c.what;
        EXPECT_EQ (manager.pendingPresetIndex.load(), manager.currentPresetIndex.load()) << c.what;
        // The pack pointer has to name the same pack as the index, since both are kept side by
        // side.
        EXPECT_EQ (manager.currentPack, manager.filteredPacks[(size_t) manager.currentPackIndex.load()]) << c.what;
    }
}

TEST_F (PresetManagerLibrary, FavouritesReachTheFileTheCurrentPresetAndTheFilter)
{
    initialise();
    auto pad = manager.findPresetByUuid ("d3");
    ASSERT_NE (pad, nullptr);

    EXPECT_TRUE (manager.setPresetFavorited (pad.get(), true).wasOk());
    // Read afresh from disk, so this checks the file and not the object in the library.
    EXPECT_TRUE (Preset (library.root().getChildFile ("Deep/Pad.rumx")).isFavorited());
    EXPECT_TRUE (manager.getCurrentPreset()->isFavorited()); // d2 was a favourite already, untouched

    // The object passed is the current preset, not the listed one. The manager finds the library
    // entry by uuid, so either will do.
    EXPECT_TRUE (manager.setPresetFavorited (manager.getCurrentPreset().get(), false).wasOk());
    EXPECT_FALSE (manager.getCurrentPreset()->isFavorited());
    EXPECT_FALSE (Preset (library.root().getChildFile ("Deep/Bassline.rumx")).isFavorited());

    manager.showFavouritesOnly = true;
    manager.updateFilteredList();
    // "Pad" has joined, "Bassline" has left and "Saw" was starred from the start.
    EXPECT_EQ (listed (manager.filteredPacks).joinIntoString (","), "Deep/Pad,Lead/Saw");

    // A uuid that the library doesn't hold leaves no file to write to, so the call fails, as it
    // does for null.
    Preset stranger;
    stranger.state.setProperty ("uuid", "nobody", nullptr);
    EXPECT_TRUE (manager.setPresetFavorited (&stranger, true).failed());
    EXPECT_TRUE (manager.setPresetFavorited (nullptr, true).failed());
}

TEST_F (PresetManagerLibrary, ARescanGivesTheCurrentPresetTheStarItsFileHasNow)
{
    initialise(); // Deep/Bassline ("d2"), a favourite
    const auto deep = library.root().getChildFile ("Deep");

    struct Case
    {
        // The cases build on one another. The second leaves the current preset starred, and the
        // third expects that star to survive.
        const char* what;
        juce::String uuid;
        // The star is taken from the file only if its uuid is still that of the current preset.
        // With the uuid "stranger" the file is unstarred, yet the star shown stays true.
        bool favouriteInFile, shown;
    };
    for (const auto& c : { Case { "unstarred in its file", "d2", false, false },
                           Case { "starred in its file", "d2", true, true },
                           Case { "replaced by another preset", "stranger", false, true } })
    {
        SCOPED_TRACE (c.what);
        PresetLibraryFolder::writePreset (deep, "Bassline.rumx", c.uuid, c.favouriteInFile);
        manager.scanPresetFolder();
        EXPECT_EQ (manager.getCurrentPreset()->isFavorited(), c.shown);
    }
}

// The name goes into the manifest as typed, the folder gets a safe form of it, and the selection
// and the current preset's path have to follow.
TEST_F (PresetManagerLibrary, RenamingAPackMovesItsFolderAndNeverTakesAnotherOne)
{
    initialise();
    juce::StringArray actions;
    struct Recorder : juce::ActionListener
    {
        juce::StringArray& seen;
        explicit Recorder (juce::StringArray& s) : seen (s) {}
        void actionListenerCallback (const juce::String& message) override { seen.add (message); }
    } recorder (actions);
    manager.addActionListener (&recorder);

    const auto leadText = library.root().getChildFile ("Lead/pack.xml").loadFileAsString();
    auto deep = manager.allPacks[0];
    ASSERT_EQ (deep->name, "Deep");
    // "Lead" belongs to another pack; the other three give no usable folder name. After each
    // refusal the manifest must still be in its old folder.
    for (const auto* refused : { "Lead", "", "..", "???" })
    {
        EXPECT_TRUE (manager.renamePack (deep, refused).failed()) << refused;
        EXPECT_TRUE (library.root().getChildFile ("Deep/pack.xml").existsAsFile()) << refused;
    }
    EXPECT_EQ (library.root().getChildFile ("Lead/pack.xml").loadFileAsString(), leadText);
    EXPECT_TRUE (manager.selectedPackNames.empty());

    ASSERT_TRUE (manager.renamePack (deep, "Sub/Zero").wasOk());
    // The slash can't be part of a folder name, so the folder is "SubZero" while the manifest and
    // the browser show "Sub/Zero".
    const auto moved = library.root().getChildFile ("SubZero");
    EXPECT_FALSE (library.root().getChildFile ("Deep").exists());
    EXPECT_EQ (juce::parseXML (moved.getChildFile ("pack.xml"))->getStringAttribute ("name"), "Sub/Zero");
    // The selection was empty before. Afterwards it holds the renamed pack, so the filtered list
    // shows that pack alone.
    EXPECT_EQ (manager.selectedPackNames, std::vector<juce::String> { "Sub/Zero" });
    EXPECT_EQ (listed (manager.filteredPacks).joinIntoString (","), "Sub/Zero/Bassline,Sub/Zero/Deep BASS,Sub/Zero/Pad");
    EXPECT_EQ (manager.getCurrentPreset()->presetFile, moved.getChildFile ("Bassline.rumx"));
    // A preset's pack is the name of its folder here, not the name in the manifest.
    EXPECT_EQ (manager.getCurrentPreset()->getPack(), "SubZero");

    // A pack that is not selected leaves the selection as it was.
    ASSERT_EQ (manager.allPacks[0]->name, "Empty");
    ASSERT_TRUE (manager.renamePack (manager.allPacks[0], "Empty Two").wasOk());
    EXPECT_EQ (manager.selectedPackNames, std::vector<juce::String> { "Sub/Zero" });

    // Action messages are delivered later through the message loop, so the recorder sees them only
    // after pumping.
    PresetLibraryFolder::pumpUntil ([&] { return actions.contains ("PresetManager::renamedPack"); });
    EXPECT_TRUE (actions.contains ("PresetManager::renamedPack"));
    EXPECT_TRUE (actions.contains ("PresetManager::updateFilteredList"));
    manager.removeActionListener (&recorder);
}

// A rename changes two things, the manifest and the folder. If either step fails, both must be as
// before, along with the pack's name, the selection and the current preset's path.
TEST_F (PresetManagerLibrary, APackRenameThatCannotBeCompletedLeavesFolderAndManifestAsTheyWere)
{
    // A Linux device that accepts being opened and then fails writes as a full disk does; the test
    // is skipped where it doesn't exist.
    const juce::File fullDisk ("/dev/full");
    if (! fullDisk.exists())
        GTEST_SKIP() << "needs /dev/full";

    const auto damaged = library.makePack ("Damaged", "Damaged");
    // The unfinished tag leaves the manifest unreadable, so the pack is listed with an empty name.
    // Its presets remain usable.
    damaged.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Damaged\"");
    PresetLibraryFolder::writePreset (damaged, "Kept.rumx", "k1");
    initialise();

    // Searches by folder, because the damaged pack has no name to search for. An empty pointer
    // means not found.
    const auto packIn = [this] (const juce::String& folder)
    {
        for (const auto& pack : manager.allPacks)
            if (pack->folder == library.root().getChildFile (folder))
                return pack;
        return std::shared_ptr<PresetPack>();
    };

    const struct
    {
        const char* what;
        const char* folder;
        std::function<void()> arrange;
        juce::String report; // how the one line starts
    } cases[] = {
        { "the manifest on a full disk", "Deep",
          [this, fullDisk]
          {
              // The temporary file gets a few bytes, as a filling disk leaves, then every write fails.
              manager.openStream = [fullDisk] (const juce::File& file)
              {
                  file.replaceWithText ("<PA");
                  return std::make_unique<juce::FileOutputStream> (fullDisk);
              };
          },
          "Rumblix: save failed: Could not write the pack's manifest: " },
        { "a manifest that does not read", "Damaged", [] {},
          "Rumblix: save failed: Could not write the pack's manifest: it could not be read (an unfinished tag)" },
        { "a folder another instance moved meanwhile", "Lead",
          [this] { library.root().getChildFile ("Lead").moveFileTo (library.root().getChildFile ("Lead Elsewhere")); },
          "Rumblix: save failed: Could not move the pack folder " + library.root().getFullPathName() + "/Lead to " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto pack = packIn (c.folder);
        ASSERT_NE (pack, nullptr);
        const auto oldName = pack->name;
        c.arrange();
        // In the last case the pack's own folder no longer exists, so the manifest is looked for
        // where it was moved to.
        const auto folder = pack->folder.exists() ? pack->folder : library.root().getChildFile ("Lead Elsewhere");
        const auto manifestText = folder.getChildFile ("pack.xml").loadFileAsString();
        const auto current = manager.getCurrentPreset()->presetFile;

        testing::internal::CaptureStderr();
        const auto result = manager.renamePack (pack, "Moved Pack");
        const juce::String report (testing::internal::GetCapturedStderr());
        // The replaced stream belongs to the first case only; the others have to fail for their
        // own reasons.
        manager.openStream = nullptr;

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (report.startsWith (c.report)) << report;
        // The first line break is also the last character, so the report is exactly one line.
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
        // The promise that the pack keeps its folder is expected only where that folder is still
        // in place, which excludes the moved one.
        if (folder == pack->folder)
        {
            EXPECT_TRUE (report.endsWith ("; the pack keeps its name and its folder " + folder.getFullPathName() + "\n"))
                << report;
        }

        EXPECT_FALSE (library.root().getChildFile ("Moved Pack").exists());
        EXPECT_EQ (folder.getChildFile ("pack.xml").loadFileAsString(), manifestText);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file stays";
        EXPECT_EQ (pack->name, oldName);
        EXPECT_EQ (pack->getName(), oldName);
        EXPECT_TRUE (manager.selectedPackNames.empty());
        EXPECT_EQ (manager.getCurrentPreset()->presetFile, current);
    }

    // What the next start sees: every pack under its own name with its presets.
    manager.scanPresetFolder();
    manager.updateFilteredList();
    // The damaged pack's empty name sorts first and gives "/Kept". "Lead" keeps its name although
    // its folder is now "Lead Elsewhere", since the name comes from the manifest.
    EXPECT_EQ (listed (manager.allPacks).joinIntoString (","),
               "/Kept,Deep/Bassline,Deep/Deep BASS,Deep/Pad,Lead/Saw");
}

TEST_F (PresetManagerLibrary, RenamingAPresetKeepsTheCurrentPresetOnItsFile)
{
    initialise();
    // This is the library's entry for the preset that is also current. Renaming it has to carry
    // the current preset's path along.
    auto current = manager.findPresetByUuid ("d2");
    // "Pad" is taken within the pack and ".." is no file name. Both refusals come before the
    // rename that works, which still starts from the old file.
    EXPECT_TRUE (manager.renamePreset (*current, "Pad").failed());
    EXPECT_TRUE (manager.renamePreset (*current, "..").failed());
    ASSERT_TRUE (manager.renamePreset (*current, "Mid.Bass").wasOk());
    EXPECT_EQ (manager.getCurrentPreset()->presetFile, library.root().getChildFile ("Deep/Mid.Bass.rumx"));
    EXPECT_EQ (manager.findPresetByUuid ("d2")->getName(), "Mid.Bass");
    EXPECT_TRUE (library.root().getChildFile ("Deep/Pad.rumx").existsAsFile());
}

TEST_F (PresetManagerLibrary, APresetKeepsItsNameAsTypedAndOnlyItsFileNameIsMadeSafe)
{
    initialise();
    const auto deep = library.root().getChildFile ("Deep");
    // The "#" is left out of the file name, giving "Bass 1.rumx", while the root of the file
    // stores "Bass #1".
    ASSERT_TRUE (manager.savePresetInPack ("Bass #1", *manager.allPacks[0], false).wasOk());

    const auto saved = deep.getChildFile ("Bass 1.rumx");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (manager.getCurrentPresetName(), "Bass #1");
    const auto uuid = manager.getCurrentPreset()->getUuid();
    EXPECT_EQ (manager.findPresetByUuid (uuid)->getName(), "Bass #1");
    EXPECT_EQ (Preset::readTree (saved)["name"].toString(), "Bass #1");

    // Saved again under the same name it stays the same preset.
    ASSERT_TRUE (manager.savePresetInPack ("Bass #1", *manager.allPacks[0], false).wasOk());
    EXPECT_EQ (manager.getCurrentPreset()->getUuid(), uuid);

    // Renamed, likewise; moved on disk, it takes the file's name.
    ASSERT_TRUE (manager.renamePreset (*manager.findPresetByUuid (uuid), "Bass @2").wasOk());
    EXPECT_FALSE (saved.exists());
    EXPECT_EQ (manager.findPresetByUuid (uuid)->presetFile, deep.getChildFile ("Bass 2.rumx"));
    EXPECT_EQ (manager.findPresetByUuid (uuid)->getName(), "Bass @2");
    EXPECT_EQ (manager.getCurrentPresetName(), "Bass @2");

    ASSERT_TRUE (deep.getChildFile ("Bass 2.rumx").moveFileTo (deep.getChildFile ("Moved.rumx")));
    manager.scanPresetFolder();
    // The stored name "Bass @2" belongs to "Bass 2.rumx" and no longer fits "Moved.rumx", so the
    // file name wins.
    EXPECT_EQ (manager.findPresetByUuid (uuid)->getName(), "Moved");
}

// The listed objects hold root attributes only, which keeps a large library small in memory.
// Anything that needs the contents has to go back to the file.
TEST_F (PresetManagerLibrary, TheLibraryKeepsEachPresetsRootOnlyAndLoadsAndRenamesFromTheFile)
{
    const auto saw = library.root().getChildFile ("Lead/Saw.rumx");
    // Replaces the file from SetUp before the first scan, now with one parameter that can be
    // looked for after loading and after renaming.
    PresetLibraryFolder::writePreset (saw.getParentDirectory(), saw.getFileName(), "l1", true,
                                      "<PARAM id=\"p\" value=\"0.5\"/>");
    initialise();
    for (const auto& pack : manager.allPacks)
        for (const auto& preset : pack->presets)
        {
            EXPECT_TRUE (preset->isReadable()) << preset->getName();
            EXPECT_EQ (preset->state.getNumChildren(), 0) << preset->getName();
        }
    const auto listedSaw = manager.findPresetByUuid ("l1");
    ASSERT_NE (listedSaw, nullptr);
    // The root says "other" and "elsewhere", so name and pack are taken from the file and its
    // folder.
    EXPECT_EQ (listedSaw->getName(), "Saw");
    EXPECT_EQ (listedSaw->getPack(), "Lead");
    EXPECT_TRUE (listedSaw->isFavorited());

    // Chosen, the preset is read whole from its file.
    manager.selectPreset (1, 0, true);
    waitForLoad();
    const auto params = manager.getCurrentPreset()->state.getChildWithName ("PARAMS");
    EXPECT_EQ ((double) params.getChildWithProperty ("id", "p")["value"], 0.5);

    // Renamed, its file keeps all it held.
    ASSERT_TRUE (manager.renamePreset (*listedSaw, "Square").wasOk());
    const auto renamed = Preset::readTree (library.root().getChildFile ("Lead/Square.rumx"));
    EXPECT_EQ (renamed["name"].toString(), "Square");
    EXPECT_EQ (renamed["uuid"].toString(), "l1");
    EXPECT_TRUE (renamed.getChildWithName ("PARAMS").getChildWithProperty ("id", "p").isValid());
    EXPECT_TRUE (renamed.getChildWithName ("SYNTH").isValid());
}

TEST_F (PresetManagerLibrary, TheLibraryKeepsOnlyWhatItListsOfEachPresetEachCutToTheLengthOfAName)
{
    // Files just under the size cap through one long root attribute: an unlisted one,
    // or one the library lists.
    const auto deep = library.root().getChildFile ("Deep");
    // Leaves 4096 bytes below the limit for the rest of the file, so the files are very large yet
    // still accepted.
    const auto longText = juce::String::repeatedString ("x", (int) Preset::maxFileBytes - 4096);
    // Writes an ordinary preset and swaps one piece of its text for the long one. "Notes.rumx"
    // gets an extra attribute, the other two get an oversized uuid or name.
    const auto write = [&] (const char* fileName, const juce::String& from, const juce::String& to)
    {
        const auto file = PresetLibraryFolder::writePreset (deep, fileName, "u-long", true);
        file.replaceWithText (file.loadFileAsString().replace (from, to));
        ASSERT_LT (file.getSize(), Preset::maxFileBytes);
    };
    write ("Notes.rumx", "<PRESET ", "<PRESET notes=\"" + longText + "\" ");
    write ("Long Uuid.rumx", "u-long", longText);
    write ("Long Name.rumx", "name=\"other\"", "name=\"" + longText + "\"");

    initialise();
    int seen = 0;
    for (const auto& pack : manager.allPacks)
        for (const auto& preset : pack->presets)
        {
            SCOPED_TRACE (preset->getName());
            ++seen;
            EXPECT_TRUE (preset->isReadable());
            for (int i = 0; i < preset->state.getNumProperties(); ++i)
            {
                const auto key = preset->state.getPropertyName (i);
                EXPECT_TRUE (juce::StringArray ({ "name", "uuid", "pack", "favorited" }).contains (key.toString()))
                    << key.toString();
                // Applies to the listed attributes too: a long uuid or name is cut, otherwise one
                // file could keep megabytes in the library.
                EXPECT_LE (preset->state[key].toString().length(), SafePaths::maxNameLength) << key.toString();
            }
        }
    // Four presets from SetUp and the three written here. The count also shows that the loops
    // above had something to check.
    EXPECT_EQ (seen, 7);
    const auto starred = manager.findPresetByUuid ("u-long");
    ASSERT_NE (starred, nullptr);
    EXPECT_TRUE (starred->isFavorited());
    // A cut uuid is found by its cut form, so a search has to use the shortened text.
    const auto cutUuid = manager.findPresetByUuid (longText.substring (0, SafePaths::maxNameLength));
    ASSERT_NE (cutUuid, nullptr);
    EXPECT_EQ (cutUuid->getName(), "Long Uuid");

    // What is not listed stays in the file, read with the preset when it is chosen.
    const auto whole = Preset::readTree (deep.getChildFile ("Notes.rumx"));
    EXPECT_EQ (whole["notes"].toString().length(), longText.length());
}

TEST_F (PresetManagerLibrary, ABlobStoredInAPackReplacesTheEarlierOne)
{
    initialise();
    // Stores the same kind of element twice with different values. One child must remain in the
    // manifest, and it must hold round 1.
    for (int round = 0; round < 2; ++round)
    {
        juce::ValueTree blob ("BLOB_CONFIG");
        blob.appendChild (juce::ValueTree ("GEOMETRY"), nullptr);
        blob.setProperty ("round", round, nullptr);
        EXPECT_TRUE (manager.saveBlobConfigToPack ("Deep", blob));
    }

    const auto manifest = juce::parseXML (library.root().getChildFile ("Deep/pack.xml"));
    ASSERT_NE (manifest, nullptr);
    EXPECT_EQ (manifest->getNumChildElements(), 1);
    EXPECT_EQ (manifest->getChildByName ("BLOB_CONFIG")->getIntAttribute ("round"), 1);
    // "Deep" is the pack of the current preset, so the stored tree is available from the manager
    // at once as well as from the file.
    EXPECT_EQ ((int) manager.getCurrentPackBlobConfig()["round"], 1);

    EXPECT_FALSE (manager.saveBlobConfigToPack ("Nobody", juce::ValueTree ("BLOB_CONFIG")));
    // An invalid tree is refused and must not erase what is stored, as the last check confirms.
    EXPECT_FALSE (manager.saveBlobConfigToPack ("Deep", {}));
    EXPECT_TRUE (manager.getCurrentPackBlobConfig().isValid());
}

// The default preset isn't part of the library, so it has no position of its own and the browser
// stays where it was.
TEST_F (PresetManagerLibrary, TheDefaultPresetKeepsTheBrowserPositionOfThePreviousChoice)
{
    initialise();
    manager.selectPreset (1, 0, true); // Lead/Saw, loaded at once without audio
    waitForLoad();
    ASSERT_EQ (manager.currentPackIndex.load(), 1);

    ASSERT_TRUE (manager.loadDefaultPreset());
    // The first call has claimed the load and is applied only when the loop runs, so a second one
    // before that is turned away.
    EXPECT_FALSE (manager.loadDefaultPreset()); // a load runs already
    waitForLoad();
    EXPECT_EQ (manager.getCurrentPresetName(), "New Preset");
    EXPECT_EQ (manager.currentPackIndex.load(), 1);
    EXPECT_EQ (manager.currentPresetIndex.load(), 0);
}

// For a preset found in the library by its uuid, the file decides about favourite, path and pack;
// the restored state supplies the rest.
TEST_F (PresetManagerLibrary, ARestoredStateOfALibraryPresetTakesItsFileFlagAndPack)
{
    initialise();
    auto tree = Preset::readTree (manager.findPresetByUuid ("l1")->presetFile);
    // Contradicts the file on purpose: "Saw" is starred there, and the star has to win over this
    // older flag.
    tree.setProperty ("favorited", false, nullptr);

    ASSERT_TRUE (manager.restoreState (tree));
    waitForLoad();
    EXPECT_TRUE (manager.getCurrentPreset()->isFavorited());
    EXPECT_EQ (manager.getCurrentPreset()->presetFile, library.root().getChildFile ("Lead/Saw.rumx"));
    EXPECT_EQ (manager.currentPack->name, "Lead");
    EXPECT_EQ (manager.currentPackIndex.load(), 1);

    // The first tree has the right type but no contents, the second has the wrong type. Both are
    // turned down before a load begins.
    EXPECT_FALSE (manager.restoreState (juce::ValueTree ("PRESET"))); // nothing to apply
    EXPECT_FALSE (manager.restoreState (juce::ValueTree ("PACK")));
    EXPECT_FALSE (manager.isLoading());
}

TEST_F (PresetManagerLibrary, ARestoredStateWithHugeNamesKeepsThemToTheLengthOfAFileName)
{
    initialise();
    // Over four million characters, as a host could hand back in a stored state.
    const auto huge = juce::String::repeatedString ("n", 4 * 1024 * 1024);
    auto tree = Preset::readTree (manager.findPresetByUuid ("l1")->presetFile);
    // The uuid must be unknown, since otherwise name and pack would come from the library file and
    // the long ones wouldn't be used.
    tree.setProperty ("uuid", "not in the library", nullptr);
    tree.setProperty ("name", huge, nullptr);
    tree.setProperty ("pack", huge, nullptr);

    ASSERT_TRUE (manager.restoreState (tree));
    waitForLoad();
    EXPECT_EQ (manager.getCurrentPresetName(), huge.substring (0, SafePaths::maxNameLength));
    EXPECT_EQ (manager.getCurrentPreset()->getPack(), huge.substring (0, SafePaths::maxNameLength));
}

TEST_F (PresetManagerLibrary, AFavouriteThatCannotBeStoredIsTakenBackAndReported)
{
    initialise();
    // The current preset and the listed one are two objects with the same uuid. A failed change
    // has to be undone in both.
    const auto current = manager.getCurrentPreset();
    ASSERT_EQ (current->getUuid(), "d2");
    const auto listed = manager.findPresetByUuid ("d2");
    ASSERT_TRUE (listed->isFavorited() && current->isFavorited());

    // A file that no longer reads as a preset is never rewritten: the write fails.
    const auto file = library.root().getChildFile ("Deep/Bassline.rumx");
    // Still carries the right uuid but can't be parsed. Writing the flag would mean replacing the
    // contents, so the file has to stay as it is.
    file.replaceWithText ("<PRESET uuid=\"d2\"><PARAMS>");

    testing::internal::CaptureStderr();
    EXPECT_TRUE (manager.setPresetFavorited (current.get(), false).failed());
    const juce::String report (testing::internal::GetCapturedStderr());

    EXPECT_TRUE (listed->isFavorited());
    EXPECT_TRUE (current->isFavorited());
    EXPECT_EQ (file.loadFileAsString(), "<PRESET uuid=\"d2\"><PARAMS>");
    // One line with the full path and the reason, compared as a whole, so any further output would
    // fail the test.
    EXPECT_EQ (report, "Rumblix: did not store the favourite of " + file.getFullPathName()
                           + ": the file could not be written\n");
}

TEST (PresetManager, AScanDecodesNoPackPicture)
{
    // Packs whose pictures are each 4096 x 4096 pixels: a scan (the render tool's and
    // the processor's alone) holds their files, not their pixels.
    PresetLibraryFolder library;
    // Six pictures in all. At four bytes per pixel each would take 4096 x 4096 x 4 bytes, or 64
    // MiB, once decoded.
    for (const auto* name : { "Big 1", "Big 2", "Big 3" })
    {
        const auto folder = library.makePack (name, name);
        LargePictures::write (folder.getChildFile ("pack_square.png"));
        LargePictures::write (folder.getChildFile ("pack_rectangle.png"));
        PresetLibraryFolder::writePreset (folder, "A.rumx", name);
    }

    // The counter is shared by the whole test run, so only its change since this point means
    // anything.
    const auto decodedBefore = GuardedImageReader::getNumDecoded();
    PresetManager manager;
    manager.scanPresetFolder();
    manager.updateFilteredList();
    manager.scanPresetFolder();

    ASSERT_EQ (manager.allPacks.size(), 3u);
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore);
}

// A preset is listed by each pack around it, so reading it once per pack would mean four reads for
// the innermost ones here.
TEST (PresetManager, AScanReadsEachPresetOnceHoweverManyPacksHoldIt)
{
    // Four packs nested one inside another, two presets each, and a folder without a
    // manifest between the second and the third: the outermost pack holds all eight.
    PresetLibraryFolder library;
    juce::String path;
    juce::Array<juce::File> folders;
    for (int level = 1; level <= 4; ++level)
    {
        // From level 3 on the path contains "Plain", for example "Level 1/Level 2/Plain/Level 3/".
        // It has no manifest, and the packs below it still have to be found.
        path += (level == 3 ? "Plain/" : "") + juce::String ("Level ") + juce::String (level) + "/";
        const auto folder = library.makePack (path, "Level " + juce::String (level));
        PresetLibraryFolder::writePreset (folder, "Bass " + juce::String (level) + ".rumx", "b" + juce::String (level));
        PresetLibraryFolder::writePreset (folder, "Lead " + juce::String (level) + ".rumx", "l" + juce::String (level));
        folders.add (folder);
    }
    folders.add (folders[1].getChildFile ("Plain"));

    // Every open of a file in those folders, as the kernel sees it.
    const int watcher = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watcher, 0);
    // A watch covers one folder and not those inside it, so each gets its own. They are added
    // after the files were written, which keeps those opens out of the count.
    for (const auto& folder : folders)
        ASSERT_GE (::inotify_add_watch (watcher, folder.getFullPathName().toRawUTF8(), IN_OPEN), 0);

    PresetManager manager;
    manager.scanPresetFolder();

    std::map<juce::String, int> opens;
    alignas (inotify_event) char buffer[16384];
    // Continues until read returns no more bytes: on an empty queue it gives -1, which ends the
    // loop.
    for (ssize_t got; (got = ::read (watcher, buffer, sizeof (buffer))) > 0;)
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
            // The name length is 0 for events on the watched folder itself, which have no name to
            // read. Manifests are opened too, so only presets are counted.
            if (event->len > 0 && juce::String (event->name).endsWith (".rumx"))
                ++opens[event->name];
            // Events differ in size: a fixed header is followed by a name field of "len" bytes,
            // and the next event begins after both.
            at += (ssize_t) sizeof (inotify_event) + event->len;
        }
    ::close (watcher);

    ASSERT_EQ (opens.size(), 8u);
    for (const auto& [file, count] : opens)
        EXPECT_EQ (count, 1) << file;

    juce::StringArray lists;
    for (const auto& pack : manager.allPacks)
    {
        juce::StringArray names;
        for (const auto& preset : pack->presets)
            names.add (preset->getName());
        lists.add (pack->name + ": " + names.joinIntoString (","));
    }
    // Each pack lists its own two presets and those of all packs below it, in one natural order:
    // the outermost has eight, the innermost two.
    EXPECT_EQ (lists.joinIntoString ("; "), "Level 1: Bass 1,Bass 2,Bass 3,Bass 4,Lead 1,Lead 2,Lead 3,Lead 4; "
                                            "Level 2: Bass 2,Bass 3,Bass 4,Lead 2,Lead 3,Lead 4; "
                                            "Level 3: Bass 3,Bass 4,Lead 3,Lead 4; "
                                            "Level 4: Bass 4,Lead 4");
    // The pack of a preset is the one whose folder it lies in, however many outer packs list it as
    // well.
    EXPECT_EQ (manager.allPacks[3]->presets[0]->getPack(), "Level 4");
}

TEST (PresetManager, AScanListsAtMostItsBoundsOfPacksAndPresetsTheFirstByNameAndSaysWhatItLeavesOut)
{
    // Five packs of three presets, against bounds of three packs and four presets, then
    // against one of each: the presets of packs left out are not counted.
    PresetLibraryFolder library;
    // Written out of order, so "the first by name" can't be met by the order of creation.
    for (const auto* pack : { "E", "A", "C", "B", "D" })
        for (int i = 1; i <= 3; ++i)
            PresetLibraryFolder::writePreset (library.makePack (pack, pack), juce::String (pack) + juce::String (i) + ".rumx",
                                              juce::String (pack) + juce::String (i));

    struct Case
    {
        // The rows go in pairs with the same bounds and list, because one scan reports two lines:
        // the first row holds the line about packs, the second the line about presets.
        int packs, presets;
        const char* listed;
        const char* report;
    } cases[] = {
        { 3, 4, "A: A1,A2,A3; B: B1; C: ", "it holds 5 packs: only the first 3 by name are listed, 2 are left out" },
        { 3, 4, "A: A1,A2,A3; B: B1; C: ", "it holds 9 presets: only the first 4 by name are listed, 5 are left out" },
        { 1, 1, "A: A1", "it holds 5 packs: only the first 1 by name are listed, 4 are left out" },
        { 1, 1, "A: A1", "it holds 3 presets: only the first 1 by name are listed, 2 are left out" },
    };
    for (size_t c = 0; c < std::size (cases); c += 2)
    {
        PresetManager manager;
        // Both bounds are set before the first scan, on a new manager, so that neither lists nor
        // reports from the other pair of rows carry over.
        manager.packBound = cases[c].packs;
        manager.presetBound = cases[c].presets;
        testing::internal::CaptureStderr();
        manager.scanPresetFolder();
        manager.scanPresetFolder(); // once, however often it is met
        const juce::String report (testing::internal::GetCapturedStderr());

        juce::StringArray lists;
        for (const auto& pack : manager.allPacks)
        {
            juce::StringArray names;
            for (const auto& preset : pack->presets)
                names.add (preset->presetFile.getFileNameWithoutExtension());
            lists.add (pack->name + ": " + names.joinIntoString (","));
        }
        EXPECT_EQ (lists.joinIntoString ("; "), cases[c].listed);
        const auto lines = juce::StringArray::fromLines (report.trimEnd());
        ASSERT_EQ (lines.size(), 2) << report;
        for (size_t k = 0; k < 2; ++k)
            EXPECT_TRUE (lines[(int) k].startsWith ("Rumblix: listed only part of " + library.root().getFullPathName() + ": "
                                                    + cases[c + k].report))
                << lines[(int) k];
    }
    // Five packs of three make 15: the bounds limit the list and never the files.
    EXPECT_EQ (library.root().findChildFiles (juce::File::findFiles, true, "*.rumx").size(), 15) << "nothing goes";
}
