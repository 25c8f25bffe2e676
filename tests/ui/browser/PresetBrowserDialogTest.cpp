/*
 * Drives the preset browser through a real processor and editor and checks the dialog's public
 * members, the preset manager's state and the files on disk. The first fixture builds a standalone
 * dialog over a temporary library and records the action messages it sends. The second goes
 * through the program's main window and adds pack import, where an alert question has to be
 * answered. Both depend on pumping the message loop: loads, filter updates and action messages
 * arrive later, so a check made without a pump would see the old state. In both, the library must
 * be filled before the browser is used, and teardown closes open windows before dropping it.
 */
#include "BrowserLibrary.h"
#include "engine/processor/FileManager.h"
#include "library/PackExporter.h"
#include "library/PackImporter.h"
#include "library/PresetPack.h"
#include "support/GuiFixture.h"
#include "ui/browser/FavouriteButton.h"
#include "ui/browser/PackList.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetButton.h"
#include "ui/browser/PresetListBox.h"
#include "ui/browser/PresetListBoxComponent.h"
#include "ui/browser/PresetListBoxModel.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"

#include <gtest/gtest.h>

namespace
{
// Is itself the dialog's action listener, so a test can compare the exact order of messages the
// dialog sends out. Nothing acts on those messages here; they only collect in the messages array.
struct PresetBrowserDialogTest : public rumblix::test::GuiFixture, public juce::ActionListener
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // Waits for the library's presets to finish loading before building the dialog, so a test
    // starts from settled lists. The fixed size of 1176 x 808 is what the expected rectangles and
    // click positions in the tests are measured against. The returned reference is owned by the
    // fixture and lasts until teardown or the next call.
    PresetBrowserDialog& make (std::initializer_list<BrowserLibrary::PackContents> packs)
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make (packs);
        pumpUntil ([this] { return ! presets().isLoading(); }, 5000);
        browser = std::make_unique<PresetBrowserDialog> (ed());
        browser->addActionListener (this);
        browser->setSize (1176, 808);
        browser->setVisible (true);
        return *browser;
    }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Looks the preset up by name in the filtered packs, so one that is hidden by a filter is not
    // found and nothing is selected. The loops run on after a match: if two packs held the same
    // name, both would be selected in turn and the last would win. The wait lets the load finish,
    // and the pump lets the dialog hear about it.
    void choose (const juce::String& preset)
    {
        auto& m = presets();
        for (size_t p = 0; p < m.filteredPacks.size(); ++p)
            for (size_t i = 0; i < m.filteredPacks[p]->presets.size(); ++i)
                if (m.filteredPacks[p]->presets[i]->getName() == preset)
                    m.selectPreset ((int) p, (int) i, true);
        pumpUntil ([&] { return ! m.isLoading(); }, 5000);
        pump (30);
    }

    // The true makes the editor announce the change as if a user had typed it; without it the
    // search would not be told about the text.
    void type (const juce::String& text)
    {
        browser->searchBar.textEditor.setText (text, true);
        pump (30);
    }

    // The dialog refers to the editor and shows the library's presets, so it goes first, then the
    // library, and the fixture's own editor and processor last.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        browser.reset();
        library.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<BrowserLibrary> library;
    std::unique_ptr<PresetBrowserDialog> browser;
    juce::StringArray messages;
};

// Counts the manager's messages with id 6 and ignores the rest. It registers itself in the
// constructor and unregisters in the destructor, so it must be destroyed while the manager still
// exists; as a local in a test body it is gone before teardown.
struct ListChanges : public orv::MessageListener
{
    explicit ListChanges (PresetManager& m) : manager (m) { manager.addListener (this, false); }
    ~ListChanges() override { manager.removeListener (this); }
    void handleMessage (const orv::Message& message) override { count += message.id == 6 ? 1 : 0; }
    PresetManager& manager;
    int count = 0;
};
} // namespace

TEST_F (PresetBrowserDialogTest, LaysOutBothStylesAtTheWindowSize)
{
    auto& b = make ({ { "Deep", { "D1" } } });
    struct Case
    {
        int style;
        juce::Rectangle<int> panel, search, packs, list, fade, presetButton;
    };
    // Both panels are centred: (1176 - 536) / 2 = 320. Style 1 starts lower, at y 104, and its
    // search bar sits 24 px below the panel's top instead of 56. From the search bar down the
    // spacing is shared: packs at +78, list at +86, both ending 21 px above the panel's bottom
    // (699 of 720, 747 of 768). The fade ends exactly on the panel's bottom edge.
    for (const auto& c : { Case { 0, { 320, 0, 536, 720 }, { 344, 56, 488, 30 }, { 344, 134, 156, 565 }, { 536, 142, 311, 557 },
                                  { 328, 644, 520, 76 }, { 328, 8, 520, 40 } },
                           Case { 1, { 320, 104, 536, 664 }, { 344, 128, 488, 30 }, { 344, 206, 156, 541 }, { 536, 214, 311, 533 },
                                  { 328, 692, 520, 76 }, { 233, 21, 711, 62 } } })
    {
        // The same dialog is switched from one style to the other, so the second case also shows
        // that nothing from the first layout is left behind.
        b.setStyle (c.style);
        EXPECT_EQ (b.panelBounds, c.panel) << c.style;
        EXPECT_EQ (b.searchBar.getBounds(), c.search) << c.style;
        EXPECT_EQ (b.packViewport->getBounds(), c.packs) << c.style;
        EXPECT_EQ (b.list->getBounds(), c.list) << c.style;
        EXPECT_EQ (b.bottomFade->getBounds(), c.fade) << c.style;
        EXPECT_EQ (b.presetButton->getBounds(), c.presetButton) << c.style;
        EXPECT_EQ (b.presetButton->style, c.style);
        EXPECT_EQ (b.model->useBlobColours, c.style == 1);
        // The toggle ends where the search bar ends: 732 + 100 = 344 + 488 = 832. Its y follows
        // the search bar, giving 98 in style 0 and 170 in style 1.
        EXPECT_EQ (b.favouritesToggle->getBounds(), juce::Rectangle<int> (732, c.search.getY() + 42, 100, 24));
    }
}

TEST_F (PresetBrowserDialogTest, SearchingFiltersOnceAndClosingDropsTheText)
{
    auto& b = make ({ { "Deep", { "Deep Bass", "Growl", "Sub Bass" } }, { "Lead", { "Saw" } } });
    ListChanges changes (presets());

    // Lower case "bass" has to match "Deep Bass" and "Sub Bass", 2 of the 4 presets. The list then
    // has 3 rows, one header and two presets, because a pack without a match gets no header row
    // either.
    type ("bass");
    EXPECT_EQ (presets().searchText, "bass");
    EXPECT_EQ (b.countLabel->getText(), "2 / 4");
    EXPECT_EQ (b.list->getModel()->getNumRows(), 3);
    EXPECT_TRUE (b.searchBar.clearButton.isVisible());
    const auto afterFirst = changes.count;

    // Setting identical text must not filter again, so the count of list messages stays where the
    // first search left it.
    type ("bass"); // the same text again
    EXPECT_EQ (changes.count, afterFirst);

    // 34 characters plus the 2 inserted would make 36; the field accepts 35, so the last one is
    // cut off.
    b.searchBar.textEditor.setText (juce::String::repeatedString ("b", 34), true);
    b.searchBar.textEditor.insertTextAtCaret ("cd");
    EXPECT_EQ (b.searchBar.textEditor.getText().length(), 35);

    pump (30);

    // The long text matched nothing, so the count returning to "4 / 4" shows that hiding resets
    // the manager's filter as well as the text field.
    b.setVisible (false);
    pump (30);
    EXPECT_TRUE (b.searchBar.textEditor.isEmpty());
    EXPECT_TRUE (presets().searchText.isEmpty());
    EXPECT_EQ (b.countLabel->getText(), "4 / 4");
}

TEST_F (PresetBrowserDialogTest, TheSelectionFollowsTheCurrentPresetThroughFilters)
{
    // Headers count as rows: "Deep" is 0, D1 1, D2 2, "Lead" 3, L1 4 and L2 5.
    auto& b = make ({ { "Deep", { "D1", "D2" } }, { "Lead", { "L1", "L2" } } });
    choose ("L2");
    EXPECT_EQ (b.list->getSelectedRow(), 5);

    // Only "Lead" shown: its rows move up.
    presets().selectedPackNames = { "Lead" };
    // Changing the set of pack names has no effect by itself here; this call applies it to the
    // list. With "Deep" gone, the header "Lead" becomes row 0 and L2 row 2.
    presets().updateFilteredList();
    pump (50);
    EXPECT_EQ (b.list->getSelectedRow(), 2);
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "L2"); // nothing loaded again

    // Filtered out: no row selected.
    presets().selectedPackNames = { "Deep" };
    presets().updateFilteredList();
    pump (50);
    EXPECT_EQ (b.list->getSelectedRow(), -1);

    // The favourites filter.
    presets().selectedPackNames.clear();
    // The pack filter is cleared without a refresh, and the click on the toggle brings the list up
    // to date. The label's second number stays the whole library, so one favourite reads "1 / 4".
    presets().setPresetFavorited (library->preset ("Lead", "L1").get(), true);
    b.favouritesToggle->triggerClick();
    pump (50);
    EXPECT_TRUE (presets().showFavouritesOnly);
    EXPECT_EQ (b.countLabel->getText(), "1 / 4");
}

TEST_F (PresetBrowserDialogTest, ShowingScrollsTheSelectedRowIntoView)
{
    // Two headers and twenty presets make 22 rows of 41 px, 902 px in all, which is more than the
    // list shows at once.
    auto& b = make ({ { "A", { "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10" } },
                      { "B", { "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10" } } });
    // With no row selected there is nothing to scroll to, so showing the dialog is expected to
    // return the list from 200 to the top.
    b.list->deselectAllRows();
    b.list->getViewport()->setViewPosition (0, 200);
    b.actionListenerCallback ("show preset dialog");
    EXPECT_EQ (b.list->getViewport()->getViewPositionY(), 0);

    choose ("b9");
    const auto row = b.list->getSelectedRow();
    // Header "A" is row 0, a1 to a10 are 1 to 10, header "B" is 11 and b1 is 12, which puts b9 on
    // row 20.
    EXPECT_EQ (row, 20);
    b.actionListenerCallback ("show preset dialog");
    const auto visible = b.list->getViewport()->getViewHeight();
    // A row below the view is scrolled just far enough to touch the bottom edge: row 20 ends at 41
    // x 21 = 861, and the view must end there too. That leaves b10, the last 41 px, hidden, which
    // is why the fade still reports more presets.
    EXPECT_EQ (b.list->getViewport()->getViewPositionY(), 41 * (row + 1) - visible);

    // The presets continue below, the two packs fit: one arrow.
    EXPECT_TRUE (b.bottomFade->presetsContinue);
    EXPECT_FALSE (b.bottomFade->packsContinue);
    // The viewport limits the position to the end of its content, so any large number means the
    // very bottom.
    b.list->getViewport()->setViewPosition (0, 100000);
    pump (30);
    EXPECT_FALSE (b.bottomFade->presetsContinue);

    // Already fully visible: stays.
    const auto before = b.list->getViewport()->getViewPositionY();
    b.actionListenerCallback ("show preset dialog");
    EXPECT_EQ (b.list->getViewport()->getViewPositionY(), before);
}

TEST_F (PresetBrowserDialogTest, ANewPackGetsItsFolderAndATile)
{
    auto& b = make ({ { "Deep", { "D1" } } });
    // Opens the dialog's own overlay and submits it in code, so no mouse or keyboard input is
    // involved. The pump gives the new pack time to reach the list of tiles, which then holds
    // "Deep" and "Bass Lines".
    b.showNewPackDialog();
    EXPECT_TRUE (b.newPackDialog.isVisible());
    b.newPackDialog.nameField->setText ("Bass Lines", true);
    b.newPackDialog.submit();
    pump (60);
    EXPECT_TRUE (library->root().getChildFile ("Bass Lines/pack.xml").existsAsFile());
    EXPECT_EQ (b.packList->rows.size(), 2u);
    EXPECT_FALSE (b.newPackDialog.isVisible());

    // Blanks pass the dialog but make no folder: the dialog says so and stays.
    b.showNewPackDialog();
    b.newPackDialog.nameField->setText ("   ", true);
    b.newPackDialog.submit();
    // Checked without a pump: the refusal must be visible as soon as submit returns.
    EXPECT_TRUE (b.newPackDialog.isVisible());
    EXPECT_TRUE (b.newPackDialog.messageLine.isVisible());
}

TEST_F (PresetBrowserDialogTest, ClicksOutsideThePanelCloseAndTheButtonsReachTheirActions)
{
    auto& b = make ({ { "Deep", { "D1" } } });
    // The panel spans x 320 to 856, so (400, 700) lies on it and must send nothing, while (100,
    // 400) lies to its left and must ask for closing. The pump before the first check matters, as
    // a message still waiting would otherwise be missed.
    b.mouseDown (eventFor (b, juce::Point<float> (400.0f, 700.0f)));
    pump (20);
    EXPECT_TRUE (messages.isEmpty());
    b.mouseDown (eventFor (b, juce::Point<float> (100.0f, 400.0f)));
    pump (20);
    EXPECT_EQ (messages, juce::StringArray ("hide preset browser"));

    messages.clear();
    b.presetButton->triggerClick();
    pump (20);
    // Passes the menu's result straight to the button instead of clicking an item. The check is on
    // order too: the browser has to be told to hide before the save dialog is asked for.
    b.presetButton->handleMenuResult (1);
    pump (20);
    EXPECT_EQ (messages, juce::StringArray ("hide preset browser", "show saveas dialog"));

    int imports = 0;
    // Replacing the callback keeps the real import from starting and leaves just a counter to
    // check.
    b.startPackImport = [&] { ++imports; };
    b.importPackButton->triggerClick();
    pump (20);
    EXPECT_EQ (imports, 1);
}

TEST_F (PresetBrowserDialogTest, SnapshotsOfBothStylesAndTheDropOverlay)
{
    auto& b = make ({ { "Deep", { "Deep Bass", "Growl", "Sub Bass" } }, { "Lead", { "Saw", "Square" } } });
    choose ("Growl");
    const auto normal = snapshot (b, "PresetBrowserDialog_style0");
    // The panel covers 536 x 720 = 385920 pixels, so the limit asks for roughly a quarter of it in
    // the plain background colour, leaving room for text, rows and tiles.
    EXPECT_GT (countPixelsNear (normal.getClippedImage (b.panelBounds), ThemePalette::panelBackground, 6), 100000);

    juce::ValueTree environment ("ENVIRONMENT");
    environment.setProperty ("backgroundColor", "ff402060", nullptr);
    environment.setProperty ("foregroundColor", "ffffb0e0", nullptr);
    // The notification is called by hand with a tree that belongs to nobody. It names just the
    // background as changed, yet the foreground in the same tree must end up as the preset
    // button's tint.
    b.valueTreePropertyChanged (environment, "backgroundColor");
    b.setStyle (1);
    const auto macro = snapshot (b, "PresetBrowserDialog_style1");
    const auto panelColour = PresetBrowserDialog::blobPanelColour (juce::Colour (0xff402060));
    // The source colour's brightest channel is 0x60, or 96 / 255 = 0.376; the panel colour derived
    // from it has to come out at 0.3.
    EXPECT_NEAR (panelColour.getBrightness(), 0.3f, 0.01f);
    EXPECT_GT (countPixelsNear (macro.getClippedImage (b.panelBounds), panelColour, 6), 100000);
    EXPECT_EQ (b.presetButton->tintColour, juce::Colour (0xffffb0e0));

    // Back to style 0 first, because the comparison below uses that style's panel background. The
    // overlay must then draw over 100 differing pixels in the 400 x 84 area at the panel's centre.
    b.setStyle (0);
    b.setDropOverlayShown (true);
    const auto overlay = snapshot (b, "PresetBrowserDialog_drop");
    EXPECT_GT (countPixelsUnlike (overlay.getClippedImage (b.panelBounds.withSizeKeepingCentre (400, 84)),
                                  ThemePalette::panelBackground),
               100);
}

namespace
{
/** The program's window with its browser and top bar; the library holds "Test Pack",
    which is exported as an archive first. Importing that archive again puts the
    library's question, answered with a click on one of its buttons. */
struct PresetBrowserDialogImport : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }
    MainWindow& window() { return ed().getMainWindow(); }
    PresetBrowserDialog& browser() { return *window().presetBrowser; }
    orv::PresetButton& topBar() { return *window().topBar->presetButton; }

    // The archive is exported before a test stars anything, so it holds unstarred presets; the
    // tests rely on that difference. A failed ASSERT or a skip in here keeps the test body from
    // running, but googletest still calls TearDown.
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display";

        library = std::make_unique<BrowserLibrary> (presets());
        library->make ({ { "Test Pack", { "Alpha", "Beta" } } });
        waitForLoad();
        exit (ed()); // puts the editor in a window

        // Replaces the alert windows with a list of titles; the message text is dropped. Without
        // this, import and export would each open a window that nobody closes.
        auto record = [this] (const juce::String& title, const juce::String&) { alerts.add (title); };
        processor().getPackImporter().showAlert = record;
        processor().getPackExporter().showAlert = record;
        ASSERT_TRUE (archive.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (processor().getPackExporter().exportPackTo ("Test Pack", archive), PackExporter::exported);
    }

    // Also runs after a skipped SetUp, so it must cope with a library that was never made. A
    // question left open by a failed test is cancelled first, and the limit of 10 keeps a window
    // that will not close from hanging the run. The sample folders of both packs lie outside the
    // temporary library and are deleted by name.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int i = 0; i < 10 && question() != nullptr; ++i)
        {
            question()->exitModalState (0); // cancels
            pump (20);
        }
        library.reset();
        for (const auto* name : { "Test Pack", "Test Pack 2" })
            FileManager::getInstance()->samplesFolder.getChildFile (name).deleteRecursively();
        archive.getParentDirectory().deleteRecursively();
        GuiFixture::TearDown();
    }

    void waitForLoad() { pumpUntil ([this] { return ! presets().isLoading(); }, 5000); }

    // Goes through the window's message handler, as the rest of the program does. It waits for the
    // slide to end so that clicks land on components at rest, then has the list read its rows
    // again so that row() finds current components.
    void showBrowser (bool shown)
    {
        window().actionListenerCallback (shown ? "show preset dialog" : "hide preset browser");
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
        pump (50);
        browser().list->updateContent();
    }

    /** The library's question about an existing pack, while it is shown. */
    static juce::AlertWindow* question()
    {
        // Alert windows are top-level components, so the desktop's list is searched and the title
        // tells this one apart from others. Null means it is not shown, which callers use both to
        // wait for it and to wait for its end.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                alert != nullptr && alert->getName().contains ("is already in your library"))
                return alert;
        return nullptr;
    }

    // The alerts are cleared first, so afterwards they hold the titles of this import alone. The
    // question is looked up afresh on every poll, because the window may be deleted once its
    // button is clicked. A failing ASSERT leaves just this helper, not the calling test.
    void importAnswering (const juce::String& button)
    {
        alerts.clear();
        processor().getPackImporter().importPackFile (archive);
        ASSERT_TRUE (pumpUntil ([] { return question() != nullptr; }, 5000)) << "the question";
        auto* chosen = buttonNamed (*question(), button);
        ASSERT_NE (chosen, nullptr) << button;
        click (*chosen);
        ASSERT_TRUE (pumpUntil ([] { return question() == nullptr; }, 5000));
        pump (50);
        browser().list->updateContent();
    }

    /** The browser's row of a preset: each pack's header, then its presets. */
    PresetListBoxComponent& row (const juce::String& pack, const juce::String& name)
    {
        // Mirrors the list's numbering, with one step for a header and one for each preset. Pack
        // and preset name are both compared, since a kept copy has the same preset names as the
        // original. The list has components just for rows on screen, so a row scrolled out of view
        // is reported as a failure.
        int index = 0;
        for (const auto& p : presets().filteredPacks)
        {
            ++index;
            for (const auto& preset : p->presets)
            {
                if (p->name == pack && preset->getName() == name)
                    if (auto* c = dynamic_cast<PresetListBoxComponent*> (browser().list->getComponentForRowNumber (index)))
                        return *c;
                ++index;
            }
        }
        ADD_FAILURE() << "no row for " << pack << " / " << name;
        return *dynamic_cast<PresetListBoxComponent*> (browser().list->getComponentForRowNumber (0));
    }

    juce::File fileOf (const juce::String& pack, const juce::String& name) const
    {
        return library->root().getChildFile (pack).getChildFile (name + ".rumx");
    }

    /** Every file of the pack with its bytes. */
    juce::String contentsOf (const juce::String& pack) const
    {
        // Sorted because the order of a directory search is not fixed. Two results are equal only
        // if no file was added, removed, renamed or changed in between.
        juce::StringArray contents;
        for (const auto& file : library->root().getChildFile (pack).findChildFiles (juce::File::findFiles, true))
            contents.add (file.getFileName() + "=" + file.loadFileAsString());
        contents.sort (false);
        return contents.joinIntoString ("\n");
    }

    std::unique_ptr<BrowserLibrary> library;
    // The folder name is merely chosen here, not created; SetUp does that. Having a folder of its
    // own lets teardown delete it recursively.
    const juce::File archive = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("rumblix-browser-import", {}, false)
                                   .getChildFile ("Test Pack.rumxpack");
    juce::StringArray alerts;
};
} // namespace

TEST_F (PresetBrowserDialogImport, AKeptCopyIsStarredAndLoadedOnItsOwn)
{
    showBrowser (true);
    click (*row ("Test Pack", "Alpha").favouriteButton); // the user's pack differs from the archive now
    ASSERT_TRUE (Preset (fileOf ("Test Pack", "Alpha")).isFavorited());
    // Taken after the star was stored, so the later comparisons also prove that the original keeps
    // its star while the copy is changed.
    const auto original = contentsOf ("Test Pack");

    importAnswering ("Keep Both");
    ASSERT_EQ (alerts, juce::StringArray (" \"Test Pack 2\" Pack Imported!"));

    // The star of a copy's row marks that copy only.
    click (*row ("Test Pack 2", "Beta").favouriteButton);
    EXPECT_TRUE (Preset (fileOf ("Test Pack 2", "Beta")).isFavorited());
    EXPECT_TRUE (row ("Test Pack 2", "Beta").favouriteButton->getToggleState());
    EXPECT_EQ (contentsOf ("Test Pack"), original);

    // Chosen, the copy is the one current row and the top bar names its pack.
    click (row ("Test Pack 2", "Alpha"), juce::Point<float> (60.0f, 20.0f));
    waitForLoad();
    pump (50);
    browser().list->updateContent();
    EXPECT_TRUE (row ("Test Pack 2", "Alpha").isCurrent);
    EXPECT_FALSE (row ("Test Pack", "Alpha").isCurrent);
    EXPECT_EQ (browser().presetButton->packName, "Test Pack 2");

    showBrowser (false);
    EXPECT_EQ (topBar().packName, "Test Pack 2");
    // The original "Alpha" is starred and the copy is not, so an unlit star proves that the top
    // bar looks at the copy and not at a preset of the same name.
    EXPECT_FALSE (topBar().favouriteButton->getToggleState());
    click (*topBar().favouriteButton);
    EXPECT_TRUE (Preset (fileOf ("Test Pack 2", "Alpha")).isFavorited());
    EXPECT_TRUE (topBar().favouriteButton->getToggleState());
    EXPECT_EQ (contentsOf ("Test Pack"), original);
    tick (1.0); // the star's fade
    snapshot (ed(), "PresetBrowserDialog_keptCopyStarred");
}

TEST_F (PresetBrowserDialogImport, AfterReplaceTheTopBarsStarShowsWhatTheFileSays)
{
    showBrowser (true);
    click (row ("Test Pack", "Alpha"), juce::Point<float> (60.0f, 20.0f));
    waitForLoad();
    showBrowser (false);
    // The star is stored through the top bar, not through the list, so it exists in the library's
    // file but not in the exported archive.
    click (*topBar().favouriteButton);
    ASSERT_TRUE (Preset (fileOf ("Test Pack", "Alpha")).isFavorited());
    ASSERT_TRUE (topBar().favouriteButton->getToggleState());

    importAnswering ("Replace");
    ASSERT_EQ (alerts, juce::StringArray (" \"Test Pack\" Pack Imported!"));
    // Replacing brings back the archive's unstarred file. The preset is still the current one, so
    // the top bar must drop its star without the preset being chosen again.
    EXPECT_FALSE (Preset (fileOf ("Test Pack", "Alpha")).isFavorited());
    EXPECT_FALSE (topBar().favouriteButton->getToggleState());
    EXPECT_EQ (topBar().packName, "Test Pack");
}
