/*
 * Checks the sample selector: how its menu is built and numbered, what a chosen id does, and how
 * keys, failed imports and stale menus are handled. Tests fill a temporary library, call
 * reloadList(), then build the menu with rebuildMenu() and act on it by item id. Ids run through
 * the library rows, clear, import, recent samples and favourites, so they hold only for the menu
 * last built. SampleComboBoxTest answers the file chooser itself, while SampleComboBoxImportGui
 * drives JUCE's own dialog.
 */
#include "SampleLibraryFixture.h"

#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/samples/SampleComboBox.h"
#include "ui/samples/SamplePopMenuItem.h"

#include <map>

using rumblix::test::SampleLibraryFixture;

namespace
{
// A copy of the item's values, so it can be read after the menu has gone or been rebuilt.
struct Entry
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
    bool custom;
};

/** Every entry of the menu with an id or a submenu, depth first, as the box steps through them. */
std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> result;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Separators have neither an id nor a submenu and drop out here. A submenu's own entry has
        // id 0 but is kept.
        if (item.itemID != 0 || item.subMenu != nullptr)
            result.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.customComponent != nullptr });
    }
    return result;
}

/** The root menu's own entries: submenus and items (no separators). */
std::vector<Entry> rootEntriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> result;
    // With false the iterator stays on the top level and does not enter the submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            result.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.customComponent != nullptr });
    }
    return result;
}

// Returns the first match or null. The pointer leads into the vector passed in, so that vector
// must be kept in a variable for as long as the result is used.
const Entry* findText (const std::vector<Entry>& entries, const juce::String& text)
{
    for (auto& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}
} // namespace

class SampleComboBoxTest : public SampleLibraryFixture
{
protected:
    // Made on first use, so a test can fill the library before the box exists. Making it does not
    // build the menu: tests call rebuildMenu() or press a key for that.
    SampleComboBox& box()
    {
        if (combo == nullptr)
        {
            combo = std::make_unique<SampleComboBox> (ed(), "Sample Selector");
            combo->setBounds (0, 0, 260, 32);
            // Stands in for the file dialog and answers before it returns, so an import is
            // finished when choose() comes back. An empty array means that the user cancelled.
            combo->chooseFiles = [this] (std::function<void (const juce::Array<juce::File>&)> done)
            {
                ++chooserOpened;
                done (chosenFiles);
            };
            changeCount = 0;
            // Wraps the box's own handler. The init-capture copies it before the assignment
            // replaces it, and without the call to previous() a choice would have no effect.
            // Counting comes first, so a notification raised inside the handler is counted too.
            combo->onChange = [this, previous = combo->onChange]
            {
                ++changeCount;
                previous();
            };
        }
        return *combo;
    }

    // Runs after TearDown() but before the base fixture is destroyed, so the box goes while that
    // part still exists.
    ~SampleComboBoxTest() override { combo.reset(); }

    /** 5 library rows in "Imported" named s1..s5 (ids 1..5 in list order). */
    void addFiveImported()
    {
        for (int i = 1; i <= 5; ++i)
            addSample ("s" + juce::String (i), "Imported");
        reloadList();
    }

    // Chooses as the popup would. The notification is synchronous, so its effects can be checked
    // in the next line.
    void choose (int id)
    {
        box().setSelectedId (id, juce::sendNotificationSync);
    }

    // A preview is loaded by a pool job first and only then appears in previewSample, so a pending
    // job counts as playing too.
    bool previewPlaying() { return samples().previewSample.load() != nullptr || samples().getNumPoolJobs() > 0; }

    std::unique_ptr<SampleComboBox> combo;
    juce::Array<juce::File> chosenFiles;
    int chooserOpened = 0;
    // Change notifications since the box was made. Tests set it to 0 before the step they measure.
    int changeCount = 0;
};

TEST_F (SampleComboBoxTest, IdsFollowLibraryRecentAndFavouriteCounts)
{
    // 12 rows over two tags (one file missing), 3 recent, 2 favourites.
    std::vector<orv::SampleDescriptor> rows;
    // The last two arguments say whether the file exists and whether the sample is a favourite:
    // imp0 and imp1 are the two favourites.
    for (int i = 0; i < 8; ++i)
        rows.push_back (addSample ("imp" + juce::String (i), "Imported", true, i < 2));
    // kick3 gets a library row but no file.
    for (int i = 0; i < 4; ++i)
        rows.push_back (addSample ("kick" + juce::String (i), "KickDrums", i != 3));
    reloadList();
    ASSERT_EQ (samples().getNumSamples(), 12);
    // Added oldest first, so the recent list must come out as rows 6, 5, 4.
    for (int i : { 4, 5, 6 })
        samples().addRecentSample (samples().getSample (i));

    // The clear entry is only shown with a sample loaded. Loading through the synth adds nothing
    // to the recent samples, so their count stays 3.
    ASSERT_TRUE (synth().loadSampleByIndex (0));
    auto& b = box();
    b.rebuildMenu();

    // The ranges follow each other without gaps: rows 1..12, clear 13, import 14, recent 15..17,
    // favourites 18..19.
    EXPECT_EQ (b.sampleCount, 12);
    EXPECT_EQ (b.clearItemId, 13);
    EXPECT_EQ (b.importItemId, 14);
    EXPECT_EQ (b.recentStartId, 15);
    EXPECT_EQ (b.recentCount, 3);
    EXPECT_EQ (b.favouriteStartId, 18);
    EXPECT_EQ (b.favouriteCount, 2);

    const auto all = entriesOf (*b.getRootMenu());
    // An id used twice would collapse into one key, so the size of 19 checked below also proves
    // that the ids are distinct. An id that is missing reads as an empty text and fails its
    // comparison.
    std::map<int, juce::String> textById;
    for (auto& e : all)
        if (e.id != 0)
            textById[e.id] = e.text;

    EXPECT_EQ (textById[13], "Clear Current Sample");
    EXPECT_EQ (textById[14], "Import Samples");
    EXPECT_EQ (textById[15], "1.  " + samples().getSample (6).name); // newest first
    EXPECT_EQ (textById[17], "3.  " + samples().getSample (4).name);
    // The trailing space sets a favourite's text apart from the same sample's library entry.
    EXPECT_TRUE (textById[18].endsWith (" ") && textById[19].endsWith (" "));

    // The row is looked up by uuid, because the list need not be in the order of adding. Ids start
    // at 1, indices at 0.
    const int missingId = samples().getIndexForUuid (rows[11].uuid) + 1;
    EXPECT_EQ (textById[missingId], "kick3 - missing!");
    EXPECT_EQ ((int) textById.size(), 19);

    // Root order: recent, favourites, imported, the tags, clear, import.
    const auto root = rootEntriesOf (*b.getRootMenu());
    juce::StringArray names;
    for (auto& e : root)
        names.add (e.text);
    EXPECT_EQ (names.joinIntoString ("|"),
               "Recent Samples|Favorite Samples|Imported Samples|KickDrums|Clear Current Sample|Import Samples");
}

TEST_F (SampleComboBoxTest, TheMenuKeptHoldsNoRowsAndEachEntryFindsItsTagByName)
{
    // Favourites, each under a tag of its own (a folder import per sample), one tag
    // stored twice: only the first of its submenus takes the sample.
    constexpr int count = 120;
    // Padding to three digits makes the order by name equal to the order by number, which the
    // comparison by position needs.
    for (int i = 0; i < count; ++i)
    {
        const auto n = juce::String (i).paddedLeft ('0', 3);
        addSample ("s" + n, "tag" + n, true, true);
    }
    // Adds a second tag of the same name without a sample of its own, so the menu holds 121 tag
    // submenus.
    ASSERT_TRUE (store().addTag ("tag007"));
    reloadList();
    auto& b = box();
    b.rebuildMenu();

    int rows = 0;
    std::vector<std::pair<juce::String, juce::StringArray>> tags;
    for (juce::PopupMenu::MenuItemIterator it (*b.getRootMenu(), true); it.next();)
        rows += it.getItem().customComponent != nullptr ? 1 : 0;
    for (juce::PopupMenu::MenuItemIterator it (*b.getRootMenu(), false); it.next();)
        if (const auto* sub = it.getItem().subMenu.get(); sub != nullptr && it.getItem().text.startsWith ("tag"))
        {
            tags.push_back ({ it.getItem().text, {} });
            // Each tag is kept with the texts of its own entries, so a sample put under a wrong
            // tag shows up.
            for (juce::PopupMenu::MenuItemIterator entry (*sub, false); entry.next();)
                tags.back().second.add (entry.getItem().text);
        }
    EXPECT_EQ (rows, 0) << "rows are made for the menu shown, not for the menu kept";

    ASSERT_EQ ((int) tags.size(), count + 1);
    // t is the position in the menu. It equals i up to 7, then skips the second tag007 at position
    // 8, so sample 8 is expected at position 9.
    for (int i = 0, t = 0; i < count; ++i, ++t)
    {
        const auto n = juce::String (i).paddedLeft ('0', 3);
        ASSERT_EQ (tags[(size_t) t].first, "tag" + n);
        EXPECT_EQ (tags[(size_t) t].second.joinIntoString ("|"), "s" + n);
        if (i == 7)
        {
            EXPECT_TRUE (tags[(size_t) ++t].second.isEmpty()) << "the second tag007";
        }
    }

    // The menu shown: a row for every sample and every favourite, none with its buttons
    // before it is drawn.
    const auto shown = b.getMenuToShow();
    int shownRows = 0, withButtons = 0;
    for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
        if (auto* row = dynamic_cast<SamplePopMenuItem*> (it.getItem().customComponent.get()))
        {
            ++shownRows;
            withButtons += row->favouriteButton != nullptr ? 1 : 0;
        }
    // Each sample is a favourite too, so it has a row under its tag and one under the favourites:
    // 2 * 120 = 240.
    EXPECT_EQ (shownRows, 2 * count);
    EXPECT_EQ (withButtons, 0);
}

TEST_F (SampleComboBoxTest, ASubmenuHoldsAtMostItsBoundAndSaysOnceWhatItLeavesOut)
{
    // Favourite samples in "Imported", two more than a submenu holds; their files exist
    // (empty: the menu only looks for them).
    constexpr int count = SampleComboBox::maxSubmenuEntries + 2;
    // One statement inserts the whole range, which is much quicker than adding samples one by one.
    // The padded numbers make the names sort by number, so the entries left out are the last two.
    sql ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + juce::String (count) + ") "
         "INSERT INTO samples (local_path, hash, uuid, name, primaryTag, is_favorite) "
         "SELECT printf('/Imported/bound-%05d.wav', x), '', 'bound-' || x, printf('s%05d', x), 'Imported', 1 FROM n");
    const auto folder = samplesFolder().getChildFile ("Imported");
    // These names must match the local_path values inserted above, or the entries would be marked
    // as missing and their texts would differ.
    for (int i = 1; i <= count; ++i)
        writtenFiles.add (folder.getChildFile ("bound-" + juce::String (i).paddedLeft ('0', 5) + ".wav"));
    for (auto& file : writtenFiles)
        ASSERT_TRUE (file.create());
    reloadList();

    ::testing::internal::CaptureStderr();
    auto& b = box();
    b.rebuildMenu();
    // The second build is there to show that the report is not repeated.
    b.rebuildMenu();
    // trimEnd() drops the final line break, which would otherwise count as an empty third line.
    const auto report = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

    // Collects texts by submenu name, as two different submenus reach the bound in the same build.
    std::map<juce::String, juce::StringArray> submenus;
    for (juce::PopupMenu::MenuItemIterator it (*b.getRootMenu(), false); it.next();)
        if (const auto* sub = it.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator entry (*sub, false); entry.next();)
                submenus[it.getItem().text].add (entry.getItem().text);

    const auto last = juce::String (SampleComboBox::maxSubmenuEntries).paddedLeft ('0', 5);
    for (const char* name : { "Imported Samples", "Favorite Samples" })
    {
        SCOPED_TRACE (name);
        const auto& entries = submenus[name];
        ASSERT_EQ (entries.size(), SampleComboBox::maxSubmenuEntries);
        // Favourites end in a space and imported samples do not. trimEnd() lets one check serve
        // both.
        EXPECT_EQ (entries[0].trimEnd(), "s00001");
        EXPECT_EQ (entries[entries.size() - 1].trimEnd(), "s" + last);
    }
    EXPECT_EQ (b.favouriteCount, SampleComboBox::maxSubmenuEntries);

    // One line for each, however often the menu is built again.
    ASSERT_EQ (report.size(), 2) << report.joinIntoString ("\n");
    for (const auto& line : report)
        EXPECT_TRUE (line.contains ("\" shows only the first " + juce::String (SampleComboBox::maxSubmenuEntries)
                                    + " of its samples: "))
            << line;
    EXPECT_TRUE (report.joinIntoString ("\n").contains ("\"Favorite Samples\""));
    EXPECT_TRUE (report.joinIntoString ("\n").contains ("\"Imported Samples\""));
}

TEST_F (SampleComboBoxTest, AnEmptyLibraryShowsDisabledSubmenusAndOnlyImport)
{
    // Gives the menu a tag without samples, which must appear as a disabled submenu and not
    // vanish.
    store().ensureTag ("Bass");
    reloadList();
    synth().clearSample();

    auto& b = box();
    b.rebuildMenu();

    const auto root = rootEntriesOf (*b.getRootMenu());
    // Recent, favourites, imported, Bass and import. The clear entry is absent, as nothing is
    // loaded.
    ASSERT_EQ (root.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (root[(size_t) i].enabled) << root[(size_t) i].text;
    EXPECT_EQ (root[3].text, "Bass");
    EXPECT_EQ (root[4].text, "Import Samples");
    // The clear id stays reserved even when the entry is not shown: with no rows it is 1, and
    // import follows with 2. Import would otherwise change its id with the loaded state.
    EXPECT_EQ (root[4].id, 2);
    EXPECT_EQ (b.clearItemId, 1);
    EXPECT_EQ (findText (root, "Clear Current Sample"), nullptr);
}

TEST_F (SampleComboBoxTest, TheCurrentSampleIsMarkedAndItsSubmenuTickedEvenAfterClearing)
{
    addSample ("a", "Imported");
    const auto bass = addSample ("b", "Bass");
    addSample ("c", "Bass");
    addSample ("d", "Pads");
    reloadList();
    synth().loadSampleByUuid (bass.uuid, -1, false);
    ASSERT_EQ (loadedUuid(), bass.uuid);

    // Runs once with the sample loaded and once after clearing. Only the clear entry may differ,
    // while the mark and the tick stay on the sample chosen last.
    auto check = [&] (bool expectClear)
    {
        box().rebuildMenu();
        const auto root = rootEntriesOf (*box().getRootMenu());
        EXPECT_FALSE (findText (root, "Imported Samples")->ticked);
        EXPECT_TRUE (findText (root, "Bass")->ticked);
        EXPECT_FALSE (findText (root, "Pads")->ticked);
        EXPECT_EQ (findText (root, "Clear Current Sample") != nullptr, expectClear);

        // "b" is no favourite, so exactly one row may be marked.
        int marked = 0;
        // Rows exist only in the menu to show. The kept menu has none to look at.
        const auto shown = box().getMenuToShow();
        for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
            if (auto* row = dynamic_cast<SamplePopMenuItem*> (it.getItem().customComponent.get()))
                if (row->isCurrentSample)
                {
                    ++marked;
                    EXPECT_EQ (row->sample.uuid, bass.uuid);
                }
        EXPECT_EQ (marked, 1);
    };

    check (true);
    synth().clearSample();
    check (false);
}

TEST_F (SampleComboBoxTest, ChoicesActByTheirIdRange)
{
    // The last argument is the MIDI note as text, here a valid one.
    const auto fav = addSample ("fav", "Imported", true, true, "48");
    addSample ("two", "Imported");
    const auto recent = addSample ("recent", "Imported", true, false, "not a note");
    reloadList();
    samples().addRecentSample (recent);
    auto& b = box();
    // With three samples and one recent, clear is 4, import 5, the recent sample 6 and the
    // favourite 7.
    b.rebuildMenu();
    ASSERT_EQ (b.favouriteCount, 1);

    // Id 2 stands for index 1. A menu choice also enters the sample among the recent ones, which
    // loading through the synth alone does not.
    choose (2); // library row 2
    EXPECT_EQ (loadedUuid(), samples().getSample (1).uuid);
    EXPECT_EQ (store().getRecentSamples().front().uuid, samples().getSample (1).uuid) << "recorded as used";

    choose (b.clearItemId);
    EXPECT_EQ (loadedUuid(), "");

    // The favourite range must lead back to the same library sample, not to a row at the same
    // position.
    choose (b.favouriteStartId);
    EXPECT_EQ (loadedUuid(), fav.uuid);
    EXPECT_EQ (samples().currentSample->descriptor.uuid, fav.uuid);

    ASSERT_EQ (b.recentCount, 1) << "ids are those of the menu built before the choices";
    choose (b.recentStartId);
    EXPECT_EQ (loadedUuid(), recent.uuid);
    // A midiNote that is no note keeps the file's own root note instead of note 0.
    EXPECT_NE (samples().currentSample->descriptor.midiNote, "0");

    // Nothing selected (an id the menu does not hold) counts as clearing.
    b.setSelectedId (b.favouriteStartId + b.favouriteCount + 7, juce::sendNotificationSync);
    // The id chosen was 7 + 1 + 7 = 15, far past the last entry, so the box had no selection when
    // its handler ran.
    EXPECT_EQ (loadedUuid(), "");
}

TEST_F (SampleComboBoxTest, AFailedChoiceRestoresExactlyThePreviousEntry)
{
    // The last favourite has the highest id, above the item count minus one.
    addSample ("x", "Imported", true, true);
    const auto gone = addSample ("y", "Imported", true, true);
    reloadList();
    auto& b = box();
    b.rebuildMenu();

    // With two samples and no recent ones, clear is 3, import 4 and the favourites 5 and 6. The
    // last id is thus greater than a position in the list could be.
    const int lastFavourite = b.favouriteStartId + b.favouriteCount - 1;
    choose (lastFavourite);
    EXPECT_EQ (b.lastSelectedId, lastFavourite);

    chosenFiles = {}; // the import chooser is cancelled
    // Drops the notification of the favourite chosen just before.
    changeCount = 0;
    choose (b.importItemId);
    EXPECT_EQ (chooserOpened, 1);
    EXPECT_EQ (b.getSelectedId(), lastFavourite);
    // The old entry is put back without a notification. A second one would load the favourite
    // again.
    EXPECT_EQ (changeCount, 1) << "only the import choice itself notified";

    // A chooser that answers later, after the change notification, restores as well.
    std::function<void (const juce::Array<juce::File>&)> pending;
    // Keeps the callback instead of calling it, as a real dialog does that stays open after the
    // function has returned.
    b.chooseFiles = [&] (std::function<void (const juce::Array<juce::File>&)> done) { pending = std::move (done); };
    b.setSelectedId (b.importItemId, juce::sendNotificationAsync);
    // The asynchronous notification arrives through the message loop, so the chooser is asked only
    // once the loop has run.
    ASSERT_TRUE (pumpUntil ([&] { return pending != nullptr; }));
    // Answers with no files, which is a cancel.
    pending ({});
    EXPECT_EQ (b.getSelectedId(), lastFavourite);
    EXPECT_EQ (b.lastSelectedId, lastFavourite);
    juce::ignoreUnused (gone);
}

TEST_F (SampleComboBoxTest, HostileImportedFilesChangeNothing)
{
    addFiveImported();
    // Index 2 is the sample behind id 3, so loading and choosing agree, and both can be compared
    // after each failed import.
    ASSERT_TRUE (synth().loadSampleByIndex (2));
    const auto loaded = loadedUuid();
    auto& b = box();
    b.rebuildMenu();
    choose (3);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("hostile", {});
    folder.createDirectory();
    // The name alone must not be enough: the extension is right, but the content is no audio.
    auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("just some words, no audio");
    auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    auto truncated = folder.getChildFile ("truncated.wav");
    {
        auto good = writeWav (folder.getChildFile ("good.wav"));
        juce::MemoryBlock data;
        good.loadFileAsData (data);
        // 30 bytes are fewer than the 44 of a plain WAV header, so the file begins like a WAV but
        // breaks off before its audio.
        truncated.replaceWithData (data.getData(), 30);
        good.deleteFile();
    }
    // A folder whose name ends in .wav, then a link to that folder.
    auto sub = folder.getChildFile ("folder.wav");
    sub.createDirectory();
    auto link = folder.getChildFile ("link.wav");
    sub.createSymbolicLink (link, true);
    auto mp3 = folder.getChildFile ("song.mp3");
    mp3.replaceWithText ("ID3");

    // Counted through all subfolders, so a copy left behind by a failed import is noticed wherever
    // it lies.
    const auto filesBefore = samplesFolder().findChildFiles (juce::File::findFiles, true).size();
    for (auto& file : { text, empty, truncated, sub, link, mp3 })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        chosenFiles = { file };
        choose (b.importItemId);
        // The import entry must not stay selected, or choosing it again would be no change.
        EXPECT_EQ (b.getSelectedId(), 3);
        EXPECT_EQ (samples().getNumSamples(), 5);
        EXPECT_EQ (samplesFolder().findChildFiles (juce::File::findFiles, true).size(), filesBefore);
        EXPECT_EQ (loadedUuid(), loaded);
    }
    folder.deleteRecursively();
}

TEST_F (SampleComboBoxTest, AChosenFileIsImportedAndLoaded)
{
    addFiveImported();
    auto& b = box();
    b.rebuildMenu();
    const auto source = writeWav (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("chosen", ".wav"));
    // The same route as a cancelled import, but with one real file in the answer.
    chosenFiles = { source };
    choose (b.importItemId);
    // Five samples were there before, so the import adds exactly one.
    EXPECT_EQ (samples().getNumSamples(), 6);
    EXPECT_EQ (loadedUuid(), samples().currentSample->descriptor.uuid);
    // Compares without the extension, whether or not the sample's name carries one. A name without
    // a dot stays whole.
    EXPECT_EQ (samples().currentSample->descriptor.name.upToLastOccurrenceOf (".", false, false),
               source.getFileNameWithoutExtension());
}

TEST_F (SampleComboBoxTest, ArrowKeysStepOnlyInsideTheLibraryAndPreviewWhenAllowed)
{
    addFiveImported();
    auto& settings = processor().getSettingsManager().state;
    // The setting is changed for each case and put back at the end.
    const auto previous = settings.getProperty (SettingsIDs::playSamplePreviews);
    auto& b = box();
    b.rebuildMenu();

    struct Case
    {
        int startId;
        juce::KeyPress key;
        bool previews;
        int expectedId; // 0: nothing happens
    };
    // The edges are ids 1 and 5. One step below 5 would be id 6, the clear entry, which an arrow
    // must not reach. Left and right act like up and down, and with shift held an arrow does
    // nothing.
    const Case cases[] = {
        { 1, juce::KeyPress (juce::KeyPress::upKey), true, 0 },
        { 1, juce::KeyPress (juce::KeyPress::leftKey), true, 0 },
        { 5, juce::KeyPress (juce::KeyPress::downKey), true, 0 },
        { 3, juce::KeyPress (juce::KeyPress::downKey), true, 4 },
        { 3, juce::KeyPress (juce::KeyPress::upKey), true, 2 },
        { 3, juce::KeyPress (juce::KeyPress::rightKey), false, 4 },
        { 3, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), true, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription().toStdString() + " from " + std::to_string (c.startId));
        settings.setProperty (SettingsIDs::playSamplePreviews, c.previews ? 1 : 0, nullptr);
        synth().clearSample();
        // The preview is stopped twice: a job still running at the first stop could set its sample
        // afterwards, so the second stop follows once the pool is empty.
        samples().stopPreview();
        pumpUntil ([&] { return samples().getNumPoolJobs() == 0; });
        samples().stopPreview();
        // Without a notification, or the starting sample would be loaded and the case could not
        // tell whether the key did it.
        b.setSelectedId (c.startId, juce::dontSendNotification);

        // A plain arrow counts as used even at the edge, where nothing moves. With a modifier the
        // return value is left open.
        EXPECT_TRUE (b.keyPressed (c.key) || c.key.getModifiers().isAnyModifierKeyDown());
        // Gives the step's messages time to arrive, and in the cases without a step gives a wrong
        // one time to show.
        pump (30);

        if (c.expectedId == 0)
        {
            EXPECT_EQ (b.getSelectedId(), c.startId);
            EXPECT_EQ (loadedUuid(), "");
            EXPECT_FALSE (previewPlaying());
        }
        else
        {
            EXPECT_EQ (b.getSelectedId(), c.expectedId);
            EXPECT_EQ (loadedUuid(), samples().getSample (c.expectedId - 1).uuid);
            if (c.previews)
                EXPECT_TRUE (pumpUntil ([&] { return samples().previewSample.load() != nullptr; }));
            else
                EXPECT_FALSE (previewPlaying());
        }
        // The flag marks a step made by key. It must be down again even if there was no step, or a
        // later choice by mouse would be treated as one.
        EXPECT_FALSE (b.keyboardStep);
    }

    // Ends the last case's preview in the same two steps, so nothing plays on into the tear-down.
    samples().stopPreview();
    pumpUntil ([&] { return samples().getNumPoolJobs() == 0; });
    samples().stopPreview();
    settings.setProperty (SettingsIDs::playSamplePreviews, previous, nullptr);
}

TEST_F (SampleComboBoxTest, DeleteAndBackspaceClearTheSampler)
{
    addFiveImported();
    auto& b = box();
    b.rebuildMenu();
    for (auto code : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        // Loaded anew for each key, as the key before has cleared it.
        ASSERT_TRUE (synth().loadSampleByIndex (1));
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (code)));
        EXPECT_EQ (loadedUuid(), "");
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (code))) << "also with nothing loaded";
    }
}

TEST_F (SampleComboBoxTest, RootNoteTextsOutsideMidiKeepTheSamplesOwnNote)
{
    // The whole text must be a number from 0 to 127. Spaces around it are ignored, but "12x" and
    // "3.5" are refused instead of being read as 12 and 3. -1 means that no note is given, which
    // keeps it apart from the valid note 0.
    const std::pair<const char*, int> cases[] = { { "60", 60 }, { "0", 0 },   { "127", 127 }, { " 38 ", 38 },
                                                   { "", -1 },   { "abc", -1 }, { "128", -1 },  { "-3", -1 },
                                                   { "12x", -1 }, { "3.5", -1 } };
    for (auto& [text, note] : cases)
        EXPECT_EQ (SampleComboBox::rootNoteFromText (text), note) << "\"" << text << "\"";
}

TEST_F (SampleComboBoxTest, ARecentIndexBeyondTheListDoesNothing)
{
    addFiveImported();
    samples().addRecentSample (samples().getSample (0));
    ASSERT_TRUE (synth().loadSampleByIndex (3));
    const auto loaded = loadedUuid();

    // With one recent sample only index 0 exists: 1 is just past the end and -1 is before the
    // start.
    box().loadRecentSample (1);
    box().loadRecentSample (-1);
    EXPECT_EQ (loadedUuid(), loaded);

    box().loadRecentSample (0);
    EXPECT_EQ (loadedUuid(), samples().getSample (0).uuid);
}

TEST_F (SampleComboBoxTest, MenuIsBuiltWhenFirstNeededThenOnlyMarkedStaleUntilThePopupOpens)
{
    auto& b = box();
    EXPECT_FALSE (b.menuBuilt);
    // A refresh only sets the out-of-date flag.
    b.refreshMenu();
    EXPECT_FALSE (b.menuBuilt) << "a box out of view may never show its menu";
    EXPECT_TRUE (b.menuOutOfDate);

    // The arrows step through the menu: the first one builds it.
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (b.menuBuilt);
    EXPECT_FALSE (b.menuOutOfDate);
    // The library is empty, so the key has nothing to step to, but the menu is built all the same.
    EXPECT_EQ (b.sampleCount, 0);

    addFiveImported();
    b.refreshMenu();
    EXPECT_TRUE (b.menuOutOfDate);
    // Renumbering at once would change the meaning of the ids in a popup that is still open.
    EXPECT_EQ (b.sampleCount, 0) << "ids stay those of the menu shown";

    // The text is all that the box has to go by, since the old menu held no entry for this sample.
    b.setText ("s2", juce::dontSendNotification);
    b.rebuildMenu();
    EXPECT_FALSE (b.menuOutOfDate);
    EXPECT_EQ (b.sampleCount, 5);
    EXPECT_EQ (b.getSelectedId(), 2) << "the remembered text selects its library entry again";
}

TEST_F (SampleComboBoxTest, TheSameNameSelectsTheFirstInMenuOrder)
{
    addSample ("twin", "Imported");
    addSample ("twin", "Imported");
    reloadList();
    auto& b = box();
    b.setText ("twin", juce::dontSendNotification);
    b.rebuildMenu();
    // Both entries have the same text and ids 1 and 2. The search by text ends at the first.
    EXPECT_EQ (b.getSelectedId(), 1);
    EXPECT_EQ (b.getText(), "twin");
}

TEST_F (SampleComboBoxTest, ABoxThatNeverBuiltItsMenuShowsTheErrorText)
{
    // No rebuildMenu() here: the box must be left as it was made.
    auto& b = box();
    EXPECT_EQ (b.getTextWhenNoChoicesAvailable(), "ERROR : No options available!");
    EXPECT_EQ (b.getNumItems(), 0);
}

/** The import entry's real file chooser (JUCE's own dialog, as without a system one). */
class SampleComboBoxImportGui : public SampleLibraryFixture
{
protected:
    // An open dialog still refers to the box. It is closed with 0, the cancel result, and the loop
    // runs so that its callback arrives before the box is destroyed.
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            pump (20);
        }
        combo.reset();
        pump (20);
        SampleLibraryFixture::TearDown();
    }

    std::unique_ptr<SampleComboBox> combo;
};

TEST_F (SampleComboBoxImportGui, APathTypedIntoTheFileFieldIsImportedAndLoaded)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a system file dialog would open";

    emptyLibrary();
    reloadList();
    // The space in the name checks that the typed path is taken as one file and not split.
    const auto source = writeWav (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("typed path", ".wav"));
    // Made directly and not by box(), so its chooser is the real one.
    combo = std::make_unique<SampleComboBox> (ed(), "Sample Selector");
    combo->setBounds (0, 0, 260, 32);
    combo->rebuildMenu();
    combo->setSelectedId (combo->importItemId, juce::sendNotificationSync);

    juce::Component* dialog = nullptr;
    // The dialog opens without blocking, so it is waited for. The condition also stores it for the
    // steps below.
    ASSERT_TRUE (pumpUntil ([&dialog] { return (dialog = juce::Component::getCurrentlyModalComponent()) != nullptr; }, 3000));
    auto* field = fileField (*dialog);
    ASSERT_NE (field, nullptr);
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);

    // Typed as a user types: a click into the field, then one key press per character.
    click (*field);
    pump (20);
    // The window passes key presses to the component in focus, so without focus the typing would
    // go elsewhere.
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    // Keys go in through the window's peer, the way that real key presses come, so shortcuts and
    // focus handling take part.
    for (auto character : source.getFullPathName())
        peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
    EXPECT_EQ (field->getText(), source.getFullPathName());
    // Return makes the dialog take over the typed path, after which the open button must be
    // enabled.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pump (20);

    auto* open = buttonNamed (*dialog, "Open");
    ASSERT_NE (open, nullptr);
    EXPECT_TRUE (open->isEnabled());
    click (*open);
    // The library was emptied first, so a count of 1 can only be the typed file. Loading follows
    // the import, so both are waited for.
    ASSERT_TRUE (pumpUntil ([this] { return samples().getNumSamples() == 1 && loadedUuid().isNotEmpty(); }, 5000));
    EXPECT_EQ (samples().currentSample->descriptor.name.upToLastOccurrenceOf (".", false, false),
               source.getFileNameWithoutExtension());
}
