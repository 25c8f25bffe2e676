/*
 * Drives the preset list box through its model, its row components and its row menu, against a
 * small library built for each test. One fixture makes the list on its own and replaces the alert
 * and confirmation windows with hooks. The other uses the browser inside the editor's window,
 * where keyboard focus and key routing count. Loading and action messages both finish on the
 * message loop, so a test acts, pumps until loading has ended, brings the rows up to date and only
 * then reads them.
 */
#include "BrowserLibrary.h"
#include "library/PresetPack.h"
#include "support/GuiFixture.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetListBox.h"
#include "ui/browser/PresetListBoxComponent.h"
#include "ui/browser/PresetListBoxModel.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
struct PresetListBoxTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor* ed() { return dynamic_cast<RumblixAudioProcessorEditor*> (&editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // The order of these steps counts. The library is filled and loaded before the model sees the
    // manager, the list needs the finished model, and the model gets its pointer back to the list
    // only once the list exists.
    void build (std::initializer_list<BrowserLibrary::PackContents> packs)
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make (packs);
        waitForLoad();
        model = std::make_unique<PresetListBoxModel> (ed(), &presets());
        // The hooks stand in for windows that would wait for a user. Only the message is recorded,
        // not the title, and confirm answers at once with the value confirmAnswer has at that
        // moment, so a test can change it between two calls.
        model->showAlert = [this] (const juce::String&, const juce::String& message) { alerts.add (message); };
        model->confirm = [this] (const juce::String&, std::function<void (bool)> answer) { answer (confirmAnswer); };
        list = std::make_unique<PresetListBox> ("preset listbox", model.get(), ed());
        model->listBox = list.get();
        // Ten rows of 41 pixels fit into 420, and the largest library built here has seven rows,
        // so each row a test asks for is on screen and has a component.
        list->setRowHeight (41);
        list->setSize (311, 420);
        list->setVisible (true);
        list->updateContent();
    }

    // Giving up after 5000 is not reported here. A load that never ends shows up in the
    // expectations that follow.
    void waitForLoad() { pumpUntil ([this] { return ! presets().isLoading(); }, 5000); }

    // The list owns its row components and may reuse them when its content is updated, so tests
    // ask for a row by index after refresh(). The list gives null for a row that is not on screen.
    PresetListBoxComponent& row (int index)
    {
        auto* c = dynamic_cast<PresetListBoxComponent*> (list->getComponentForRowNumber (index));
        EXPECT_NE (c, nullptr) << index;
        return *c;
    }

    /** Lets the refilter's action message arrive and the rows follow it. */
    void refresh()
    {
        pump (50);
        list->updateContent();
    }

    // Takes things down in the reverse order of build(). Menus close while their rows still exist,
    // the list goes before the model it points to, and the base class comes last because it holds
    // the processor whose preset manager the others use.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        list.reset();
        model.reset();
        library.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<BrowserLibrary> library;
    std::unique_ptr<PresetListBoxModel> model;
    std::unique_ptr<PresetListBox> list;
    juce::StringArray alerts;
    bool confirmAnswer = true;
};

// Makes one pack for each size, holding that many blank presets. The expected rows work out only
// if createFilteredCopy starts with no presets, although the pack passed in has one.
std::vector<std::shared_ptr<PresetPack>> packsOfSizes (const PresetPack& like, std::initializer_list<int> sizes)
{
    std::vector<std::shared_ptr<PresetPack>> packs;
    for (auto n : sizes)
    {
        auto pack = PresetPack::createFilteredCopy (like);
        for (int i = 0; i < n; ++i)
            pack->presets.push_back (std::make_shared<Preset>());
        packs.push_back (pack);
    }
    return packs;
}
} // namespace

// A pack with n presets takes n + 1 rows, its header first. A preset of -1 stands for the header,
// and a row past the end gives the number of packs with -1.
TEST_F (PresetListBoxTest, RowsMapToAHeaderThenThePresetsOfEachPack)
{
    build ({ { "Any", { "x" } } });
    const auto& like = *library->find ("Any");

    struct Case
    {
        std::initializer_list<int> sizes;
        int row, pack, preset;
    };
    // With sizes 3 and 1, row 0 is the first header, rows 1 to 3 its presets, row 4 the second
    // header, row 5 its preset, and row 6 lies past the end and gives pack 2. With no packs, row 0
    // is already past the end.
    for (const auto& c : { Case { { 3, 1 }, 0, 0, -1 }, Case { { 3, 1 }, 1, 0, 0 }, Case { { 3, 1 }, 3, 0, 2 },
                           Case { { 3, 1 }, 4, 1, -1 }, Case { { 3, 1 }, 5, 1, 0 }, Case { { 3, 1 }, 6, 2, -1 },
                           Case { { 2, 2 }, 3, 1, -1 }, Case { { 2, 2 }, 4, 1, 0 }, Case { {}, 0, 0, -1 } })
    {
        // No case expects -9, so an output that was never written fails the comparison.
        int pack = -9, preset = -9;
        PresetListBoxModel::rowToPackAndPreset (packsOfSizes (like, c.sizes), c.row, pack, preset);
        EXPECT_EQ (pack, c.pack) << "row " << c.row;
        EXPECT_EQ (preset, c.preset) << "row " << c.row;
    }

    // Two headers and four presets make six rows.
    build ({ { "Deep", { "D1", "D2", "D3" } }, { "Lead", { "L1" } } });
    EXPECT_EQ (model->getNumRows(), 6);
}

TEST_F (PresetListBoxTest, ChoosingARowLoadsItsPresetAndHeadersAreSteppedOver)
{
    // Rows: 0 is the header of Deep, 1 to 3 are D1 to D3, 4 is the header of Lead, 5 and 6 are L1
    // and L2. Row 4 is chosen twice below, once from row 3 and once from row 5, and must lead to a
    // different preset each time.
    build ({ { "Deep", { "D1", "D2", "D3" } }, { "Lead", { "L1", "L2" } } });

    list->selectRow (2);
    waitForLoad();
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "D2");
    // The model remembers both the row and the uuid of the preset it last chose.
    EXPECT_EQ (model->lastSelectedRow, 2);
    EXPECT_EQ (model->lastSelectedUuid, library->preset ("Deep", "D2")->getUuid());

    // Down from the last preset of a pack onto the next header: that pack's first preset.
    list->selectRow (3);
    waitForLoad();
    list->selectRow (4);
    waitForLoad();
    EXPECT_EQ (list->getSelectedRow(), 5);
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "L1");

    // Up from a pack's first preset onto its header: the previous pack's last preset.
    list->selectRow (4);
    waitForLoad();
    EXPECT_EQ (list->getSelectedRow(), 3);
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "D3");

    // Up from row 1 onto the first header: row 1 stays.
    list->selectRow (1);
    waitForLoad();
    list->selectRow (0);
    waitForLoad();
    EXPECT_EQ (list->getSelectedRow(), 1);
}

TEST_F (PresetListBoxTest, RowsLayOutTheirStarAndTitleAndMarkTheCurrentPreset)
{
    build ({ { "Deep", { "D1", "D2" } } });
    list->selectRow (1);
    waitForLoad();
    refresh();

    // These references are taken after refresh(), once the rows know which preset is current.
    auto& header = row (0);
    auto& current = row (1);
    auto& other = row (2);
    EXPECT_EQ (header.rowKind, 0);
    EXPECT_FALSE (header.favouriteButton->isVisible());
    // Header and preset titles both end at x = 261: 41 + 220 for the header, 12 + 249 for a
    // preset. That leaves 8 pixels before the star at 269, which ends at 295, 16 short of the
    // row's 311.
    EXPECT_EQ (header.titleLabel->getBounds(), juce::Rectangle<int> (41, 12, 220, 17));
    EXPECT_EQ (current.favouriteButton->getBounds(), juce::Rectangle<int> (269, 8, 26, 26));
    EXPECT_EQ (current.titleLabel->getBounds(), juce::Rectangle<int> (12, 12, 249, 17));
    EXPECT_TRUE (current.isCurrent);
    EXPECT_FALSE (other.isCurrent);
    EXPECT_EQ (current.titleLabel->findColour (juce::Label::textColourId), ThemePalette::textPrimary);
    EXPECT_EQ (other.titleLabel->findColour (juce::Label::textColourId), ThemePalette::textSecondary);

    // The current row: filled background and a 4 px bar in the pack colour.
    const auto image = render (current);
    // Setting both alphas to 1 leaves only red, green and blue to compare. The point at x = 2 lies
    // inside the 4 pixel bar, x = 100 well to its right.
    EXPECT_EQ (image.getPixelAt (2, 20).withAlpha (1.0f), library->find ("Deep")->colour.withAlpha (1.0f));
    EXPECT_EQ (image.getPixelAt (100, 20).withAlpha (1.0f), ThemePalette::innerPanelBackground);
    // Another preset's row paints no background of its own, so the list's background shows
    // through.
    EXPECT_EQ (render (other).getPixelAt (100, 20).getAlpha(), 0);

    // The macro-page look tints the highlight from the blob colour.
    EXPECT_NEAR (PresetListBoxComponent::blobHighlight (juce::Colour (0xff000000)).getBrightness(), 0.22f, 0.01f);
    EXPECT_NEAR (PresetListBoxComponent::blobHighlight (juce::Colour (0xffff0000)).getSaturation(), 0.3f, 0.01f);

    // The three rows are drawn below each other on the panel colour, since an unselected row is
    // transparent. This sheet is written out for looking at and is not compared here.
    juce::Image sheet (juce::Image::ARGB, 311, 41 * 3, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (ThemePalette::panelBackground);
        for (int i = 0; i < 3; ++i)
            g.drawImageAt (render (row (i)), 0, 41 * i);
    }
    writeSnapshot (sheet, "PresetListBox_rows");
}

TEST_F (PresetListBoxTest, TheStarTogglesTheFavouriteWithoutChoosingTheRow)
{
    build ({ { "Deep", { "D1", "D2" } } });
    list->selectRow (1);
    waitForLoad();
    refresh();

    // Row 1 is selected and row 2 gets the click, so a click that passed through the star to the
    // row would change both the selection and the loaded preset.
    auto& r = row (2);
    click (*r.favouriteButton);
    const auto d2 = library->preset ("Deep", "D2");
    ASSERT_NE (d2, nullptr);
    EXPECT_TRUE (d2->isFavorited());
    // A second Preset made from the file shows that the mark was stored on disk, not just set on
    // the preset in memory.
    EXPECT_TRUE (Preset (d2->presetFile).isFavorited());
    EXPECT_EQ (list->getSelectedRow(), 1);
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "D1");
}

TEST_F (PresetListBoxTest, TypedNamesFollowTheNameRuleAndNeverOverwriteAnotherPreset)
{
    build ({ { "Deep", { "D1", "D2" } } });
    list->selectRow (1);
    waitForLoad();
    refresh();
    const auto folder = library->root().getChildFile ("Deep");
    const auto d2Text = folder.getChildFile ("D2.rumx").loadFileAsString();

    // Each name breaks the rule in another way: empty, a dot, a slash, a step up the folders, a
    // wildcard, a semicolon. The title must show the old name again after each one.
    for (const juce::String bad : { "", "a.b", "a/b", "../x", "x*", "semi;colon" })
    {
        row (1).renameTo (bad);
        EXPECT_EQ (row (1).titleLabel->getText(), "D1") << bad;
    }
    EXPECT_TRUE (alerts.isEmpty()); // silently restored

    // Another preset's name: refused and said so; both files as they were.
    row (1).renameTo ("D2");
    refresh();
    // One alert in total, because the refused names before it added none.
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_TRUE (folder.getChildFile ("D1.rumx").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("D2.rumx").loadFileAsString(), d2Text);

    // A good name moves the file; the current preset follows.
    const auto uuid = presets().getCurrentPreset()->getUuid();
    row (1).renameTo ("Deep Bass");
    refresh();
    EXPECT_FALSE (folder.getChildFile ("D1.rumx").exists());
    EXPECT_TRUE (folder.getChildFile ("Deep Bass.rumx").existsAsFile());
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "Deep Bass");
    EXPECT_EQ (presets().getCurrentPreset()->getUuid(), uuid);
    // D2 and Deep Bass. A third file would mean that the rename had left a copy behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 2);
}

TEST_F (PresetListBoxTest, DeletingAsksFirstAndRemovesTheRow)
{
    build ({ { "Deep", { "D1", "D2" } } });
    refresh();
    // The file is copied out now, since the preset can no longer be looked up once it is deleted.
    const auto file = library->preset ("Deep", "D2")->presetFile;

    confirmAnswer = false;
    // Menu result 2 is the delete entry. The same call is made twice, and only the answer from the
    // confirm hook differs.
    row (2).handleMenuResult (2);
    refresh();
    EXPECT_TRUE (file.existsAsFile());

    confirmAnswer = true;
    row (2).handleMenuResult (2);
    refresh();
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (model->getNumRows(), 2);

    // Header rows ignore clicks of every kind.
    auto& header = row (0);
    header.mouseDown (eventFor (header, {}, Mods (Mods::rightButtonModifier)));
    pump (20);
    // dismissAllActiveMenus returns true when it closed a menu, so false shows that none had
    // opened. The pump before it gives a late menu time to appear.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);
}

TEST_F (PresetListBoxTest, ALeftClickChoosesARowAndOnlyTheRightButtonOpensItsMenu)
{
    build ({ { "Deep", { "D1", "D2", "D3" } } });
    refresh();

    // The point (60, 20) lies left of the star, which begins at x = 269, so the click is meant for
    // the row itself.
    click (row (2), juce::Point<float> (60.0f, 20.0f));
    waitForLoad();
    EXPECT_EQ (list->getSelectedRow(), 2);
    EXPECT_EQ (presets().getCurrentPreset()->getName(), "D2");

    // Ctrl is the command key here, not a popup click: it chooses like a plain click.
    click (row (3), juce::Point<float> (60.0f, 20.0f), Mods (Mods::ctrlModifier));
    waitForLoad();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    click (row (1), juce::Point<float> (60.0f, 20.0f), {}, Mods::rightButtonModifier);
    pump (30);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Row 3 was chosen by the click before, and opening a menu on row 1 must not move the
    // selection there.
    EXPECT_NE (list->getSelectedRow(), 1);
}

namespace
{
/** The browser as the program shows it, in the editor's window; keys go in through
    the window as a user types them. */
struct PresetListBoxRenameGui : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
        // An in-place editor left open keeps its label modal, blocking later tests.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // The result arrives through the message loop, so without the pump the loop would meet
            // the same modal component again.
            modal->exitModalState (0);
            pump (20);
        }
        library.reset();
        GuiFixture::TearDown();
    }

    // The modifiers are also set globally, because code that handles a key may ask for the current
    // modifiers instead of those in the key press. They are cleared before pumping so that they do
    // not stick to later keys.
    void type (const juce::KeyPress& keyPress)
    {
        juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
        ed().getPeer()->handleKeyPress (keyPress);
        juce::ModifierKeys::currentModifiers = {};
        pump (10);
    }

    std::unique_ptr<BrowserLibrary> library;
};
} // namespace

TEST_F (PresetListBoxRenameGui, RenameFromTheRowMenuTypesIntoTheTitleAndNeverIntoShortcuts)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    library = std::make_unique<BrowserLibrary> (presets());
    library->make ({ { "Deep", { "D1", "D2" } } });
    pumpUntil ([this] { return ! presets().isLoading(); }, 5000);
    auto& window = ed().getMainWindow();
    exit (ed()); // puts the editor in a window
    // The browser is opened by the same action message the window listens for, and only after it
    // is window.presetBrowser used.
    window.actionListenerCallback ("show preset dialog");
    auto& browser = *window.presetBrowser;
    browser.list->selectRow (1);
    pumpUntil ([this] { return ! presets().isLoading(); }, 5000);
    pump (50);
    browser.list->updateContent();
    ASSERT_EQ (presets().getCurrentPresetName(), "D1");
    // Read before any key is typed, to show later that Ctrl and = left the zoom alone.
    const float zoom = ed().getZoom();

    auto* row = dynamic_cast<PresetListBoxComponent*> (browser.list->getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    auto* peer = ed().getPeer();
    ASSERT_NE (peer, nullptr);

    // The window remembers the component that had the focus when the window last lost
    // it (here a star), and hands the focus to it again when the window gets it back,
    // as it does when the menu's window goes.
    row->favouriteButton->grabKeyboardFocus();
    peer->handleFocusLoss();
    peer->handleFocusGain();
    ASSERT_TRUE (row->favouriteButton->hasKeyboardFocus (false));
    click (*row, juce::Point<float> (60.0f, 20.0f), {}, Mods::rightButtonModifier);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000)) << "the row menu";
    // The name tells the menu apart from another modal component, such as a label being edited.
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent()->getName(), "menu");
    hover (window, juce::Point<float> (20.0f, 400.0f)); // off the menu: no row highlighted
    pump (100);
    // With no item highlighted, Down goes to the first one and Return picks it. JUCE hands the
    // window's keys to the menu while the menu is modal.
    type (juce::KeyPress (juce::KeyPress::downKey));
    type (juce::KeyPress (juce::KeyPress::returnKey)); // "Rename Preset"
    ASSERT_TRUE (pumpUntil ([row] { return row->titleLabel->getCurrentTextEditor() != nullptr; }, 2000));
    // The window gets the focus back a second time, now with the field open. If it handed the
    // focus to the star again, the field would lose it and close.
    peer->handleFocusGain();
    pump (50);
    auto* field = row->titleLabel->getCurrentTextEditor();
    ASSERT_NE (field, nullptr) << "the field stays open";
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the title takes the keys";

    // Shift+N, Shift+S and the zoom keys are text here.
    for (const auto& [character, mods] : { std::pair<char, int> { 'N', Mods::shiftModifier }, { 'e', 0 }, { 'w', 0 },
                                           { 'S', Mods::shiftModifier }, { '=', Mods::ctrlModifier } })
        type (juce::KeyPress (character, Mods (mods), (juce::juce_wchar) character));
    // Gives a load started by mistake time to finish, so that it would show in the preset's name.
    pumpUntil ([this] { return ! presets().isLoading(); }, 500);
    EXPECT_EQ (presets().getCurrentPresetName(), "D1") << "Shift+N did not load the default preset";
    EXPECT_EQ (window.getSaveAsDialog()->isVisible(), false) << "Shift+S did not open the save dialog";
    EXPECT_EQ (ed().getZoom(), zoom);
    EXPECT_TRUE (field->getText().startsWith ("NewS")) << field->getText();

    // Return ends the edit with the typed name, which becomes the preset's.
    field->setText ("New Sub", false);
    // setText sends no change message, so it is Return that ends the edit and starts the rename.
    type (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([this] { return presets().getCurrentPresetName() == "New Sub"; }, 2000);
    EXPECT_EQ (presets().getCurrentPresetName(), "New Sub");
    EXPECT_TRUE (library->root().getChildFile ("Deep").getChildFile ("New Sub.rumx").existsAsFile());
}
