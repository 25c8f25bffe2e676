/*
 * Exercises one sample row of the popup menu, first on its own inside a painted holder and later
 * inside a real menu. Samples go into the store, the list is reloaded, and a row is built from a
 * descriptor; the checks then read the database, the drawn pixels or the live components. Clicks
 * and menu commands are carried out by the message loop, so the tests pump it before they look at
 * a result. The tests that open a real menu are skipped without a display.
 */
#include "SampleLibraryFixture.h"

#include "library/SqlRecordSet.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/samples/MinimalComboBoxLAFWithCustomSelectionArea.h"
#include "ui/samples/SampleComboBox.h"
#include "ui/samples/SamplePopMenuItem.h"

using rumblix::test::SampleLibraryFixture;

class SamplePopMenuItemTest : public SampleLibraryFixture
{
protected:
    SamplePopMenuItemTest()
    {
        // The pixel checks look for samplerChannel, so the ordinary text colour has to be a
        // different one, or a plain row would count as a current one.
        lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::samplerChannel);
        lookAndFeel.setColour (juce::PopupMenu::textColourId, ThemePalette::textSecondary);
        holder.setLookAndFeel (&lookAndFeel);
        holder.setOpaque (true);
    }

    ~SamplePopMenuItemTest() override
    {
        // The rows leave the holder first, so that taking the look and feel away reaches the
        // holder alone.
        rows.clear();
        holder.setLookAndFeel (nullptr);
    }

    // The fixture owns the row, and the reference stays valid when later rows are added, because
    // the vector moves only the pointers. Each row gets the same bounds at the origin, so a test
    // that draws several must take the previous one out of the holder.
    SamplePopMenuItem& makeRow (const orv::SampleDescriptor& d, int width = 260)
    {
        rows.push_back (std::make_unique<SamplePopMenuItem> (ed(), d.name, d));
        auto& row = *rows.back();
        holder.addAndMakeVisible (row);
        row.setBounds (0, 0, width, 30);
        holder.setSize (width, 30);
        // This first paint is needed before a test touches favouriteButton or previewButton: a row
        // that was never drawn has not made its buttons yet.
        render (holder); // shown once, as a menu shows it
        return row;
    }

    // Reads one field straight from the database, past the list in memory. A missing row gives an
    // empty string and an SQL NULL gives "NULL", so a comparison with "0" also proves that the row
    // exists. The column name is pasted into the statement, so pass only literal names; the uuid
    // is bound.
    juce::String column (const juce::String& uuid, const juce::String& name)
    {
        juce::String result;
        store().database.run ("SELECT " + name + " FROM samples WHERE uuid = ?", { SqlValue::of (uuid, 2) },
                              [&] (int, const char* const* texts, const char* const*)
                              { result = texts[0] != nullptr ? texts[0] : "NULL"; });
        return result;
    }

    // Fills its whole area, which setOpaque (true) promises, and gives the pixel counts a known
    // background.
    struct Holder : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::popupBackground); }
    };

    // Members are destroyed in reverse order: the rows before their parent, and the look and feel
    // last, after the components that use it.
    MinimalComboBoxLAFWithCustomSelectionArea lookAndFeel;
    Holder holder;
    std::vector<std::unique_ptr<SamplePopMenuItem>> rows;
};

// The rename goes past the list and the row, which both still hold "kick". A star that saved its
// whole descriptor would write that old name back.
TEST_F (SamplePopMenuItemTest, TheStarStoresOnlyTheFavouriteFlagOfItsRow)
{
    const auto d = addSample ("kick", "Imported");
    reloadList();
    auto& row = makeRow (samples().getSample (0));
    EXPECT_FALSE (row.favouriteButton->getToggleState());

    // The row was renamed after the menu was built: the star must not undo that.
    ASSERT_TRUE (store().database.run ("UPDATE samples SET name = 'renamed' WHERE uuid = ?", { SqlValue::of (d.uuid, 2) }, {})
                     .succeeded());

    row.favouriteButton->triggerClick();
    // triggerClick only posts the click, so the database changes once the message loop has run.
    pumpUntil ([&] { return column (d.uuid, "is_favorite") == "1"; }, 2000);
    EXPECT_EQ (column (d.uuid, "is_favorite"), "1");
    EXPECT_EQ (column (d.uuid, "name"), "renamed");
    // The UPDATE above did not touch the list in memory, so the new name can appear here only
    // through a reload from the database.
    EXPECT_EQ (samples().getSample (0).name, "renamed") << "the library list was reloaded";

    row.favouriteButton->triggerClick();
    pumpUntil ([&] { return column (d.uuid, "is_favorite") == "0"; }, 2000);
    EXPECT_EQ (column (d.uuid, "is_favorite"), "0");
}

TEST_F (SamplePopMenuItemTest, AFavouriteShowsItsStarAtOnceWithoutATimer)
{
    // Thousands of favourite rows fading their stars in at once kept the message thread
    // busy with their timers.
    addSample ("fav", "Imported", true, true);
    reloadList();
    auto& row = makeRow (samples().getSample (0));

    EXPECT_FALSE (row.favouriteButton->isTimerRunning());
    // The star's square in a row 260 px wide. No tick comes before this render, so a star that
    // faded in would still be missing here.
    const auto star = render (holder).getClippedImage ({ 235, 5, 20, 20 });
    EXPECT_GT (countPixelsNear (star, ThemePalette::samplerChannel, 60), 5) << "the star is filled from the start";
}

// The stored row carries the same uuid as the first call, so a plain update by uuid would find it.
// The refusal has to come from storeFavourite itself.
TEST_F (SamplePopMenuItemTest, AnEmptyUuidTouchesNoRow)
{
    orv::SampleDescriptor blank;
    blank.uuid = "";
    blank.local_path = "/Imported/blank.wav";
    ASSERT_TRUE (store().addSample (blank));

    EXPECT_FALSE (SamplePopMenuItem::storeFavourite ("", true));
    EXPECT_EQ (column ("", "is_favorite"), "0");
    // Here no row matches, and that too is reported as a failure.
    EXPECT_FALSE (SamplePopMenuItem::storeFavourite ("no-such-uuid", true));
}

TEST_F (SamplePopMenuItemTest, PressesNearTheEdgesAreNotChoices)
{
    auto& row = makeRow (addSample ("edge", "Imported"), 260);
    int reported = 0;
    row.onButtonAreaPress = [&] { ++reported; };

    // The button areas are 32 px wide at each end: x below 32, and x from 260 - 32 = 228 on. The
    // pairs 31/32 and 227/228 pin both borders to the pixel.
    const std::pair<float, bool> cases[] = { { 2.0f, true },    { 15.0f, true },  { 31.0f, true }, { 32.0f, false },
                                             { 130.0f, false }, { 227.0f, false }, { 228.0f, true }, { 250.0f, true } };
    for (auto& [x, isButtonArea] : cases)
    {
        reported = 0;
        row.mouseDown (eventFor (row, juce::Point<float> (x, 15.0f)));
        EXPECT_EQ (reported, isButtonArea ? 1 : 0) << "x = " << x;
    }

    // A press on the star arrives with the star as its component.
    reported = 0;
    row.mouseDown (eventFor (*row.favouriteButton));
    EXPECT_EQ (reported, 1);
}

TEST_F (SamplePopMenuItemTest, TheSpeakerPlaysTheWholeSample)
{
    addSample ("long", "Imported");
    reloadList();
    auto& row = makeRow (samples().getSample (0));
    // Clears any earlier preview, so that the non-null previewSample awaited below can only come
    // from the click.
    samples().stopPreview();

    row.previewButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return samples().previewSample.load() != nullptr; }));
    EXPECT_EQ (samples().previewSamplesLeft.load(), -1) << "no length limit";
    samples().stopPreview();
}

TEST_F (SamplePopMenuItemTest, TheCurrentSampleIsDrawnInTheHighlightColour)
{
    addSample ("a plain row", "Imported");
    addSample ("the current row", "Imported", true, true);
    reloadList();

    // current is both the input and the expected result: orange icon, text and star must appear
    // exactly when it is true. The highlighted flag must not change that, hence all four
    // combinations.
    struct State
    {
        const char* name;
        int index;
        bool current;
        bool highlighted;
    };
    const State states[] = { { "plain", 0, false, false },
                             { "plain-highlighted", 0, false, true },
                             { "current", 1, true, false },
                             { "current-highlighted", 1, true, true } };

    juce::Image gallery (juce::Image::ARGB, 260, 30 * 4, true);
    int y = 0;
    for (auto& s : states)
    {
        SCOPED_TRACE (s.name);
        auto& row = makeRow (samples().getSample (s.index));
        if (s.current)
            row.markAsCurrentSample();
        row.setHighlighted (s.highlighted);
        // Lets the fade finish, so that the star is measured in its final state.
        tick (1.0); // the star's toggle fade
        const auto image = render (holder);

        // The three cut-outs follow the row's layout at 260 px: speaker at 5 to 25, name from 35
        // to 185, star at 235 to 255. Counting them apart shows which part took the colour.
        const auto speaker = image.getClippedImage ({ 5, 5, 20, 20 });
        const auto text = image.getClippedImage ({ 35, 0, 150, 30 });
        const int orangeIcon = countPixelsNear (speaker, ThemePalette::samplerChannel, 60);
        const int orangeText = countPixelsNear (text, ThemePalette::samplerChannel, 60);
        EXPECT_EQ (orangeIcon > 5, s.current);
        EXPECT_EQ (orangeText > 5, s.current);
        const auto star = image.getClippedImage ({ 235, 5, 20, 20 });
        EXPECT_EQ (countPixelsNear (star, ThemePalette::samplerChannel, 60) > 5, s.current) << "the favourite's star is filled";
        EXPECT_GT (countPixelsUnlike (text, ThemePalette::popupBackground), 20) << "the name is drawn";

        juce::Graphics g (gallery);
        g.drawImageAt (image, 0, y);
        y += 30;
        // The next row gets the same bounds, so this one must leave the holder or it would be
        // painted too. It stays alive in rows.
        holder.removeChildComponent (&row);
    }
    writeSnapshot (gallery, "sample-menu-rows");
}

class SampleMenuGui : public SampleLibraryFixture
{
};

TEST_F (SampleMenuGui, TheShownMenuListsTheLibraryBySubmenu)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    addSample ("Sub Boom", "Imported", true, true);
    addSample ("Old Growl", "Imported");
    addSample ("Kick Deep", "KickDrums");
    reloadList();
    synth().loadSampleByIndex (0);

    SampleComboBox box (ed(), "Sample Selector");
    box.setBounds (0, 0, 260, 32);
    box.rebuildMenu();
    box.setText ("Sub Boom", juce::dontSendNotification);

    hover (box);
    box.showPopup();
    juce::Component* menuWindow = nullptr;
    // Searches the desktop windows for the menu: showing, wider than 50 px and not the box's own
    // window. The loop does not stop at a match, so the one with the lowest index wins.
    pumpUntil ([&]
               {
                   for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                       if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c != box.getTopLevelComponent()
                                                                                   && c->isShowing()
                                                                                   && c->getWidth() > 50)
                           menuWindow = c;
                   return menuWindow != nullptr;
               },
               3000);
    ASSERT_NE (menuWindow, nullptr);
    const auto image = snapshot (*menuWindow, "sample-menu");
    EXPECT_GT (countPixelsUnlike (image, ThemePalette::popupBackground), 100);

    juce::PopupMenu::dismissAllActiveMenus();
    // The box is a local, so the closing of the menu is given time to finish while the box still
    // exists.
    pump (50);
}

TEST_F (SampleMenuGui, OnlyTheRowsInViewMakeTheirButtons)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // One submenu of far more rows than a screen holds.
    constexpr int count = 300;
    // Three-digit names, "Row 000" to "Row 299", sort the same way as text and as numbers.
    for (int i = 0; i < count; ++i)
        addSample ("Row " + juce::String (i).paddedLeft ('0', 3), "Imported");
    reloadList();

    SampleComboBox box (ed(), "Sample Selector");
    box.setBounds (0, 0, 260, 32);
    box.rebuildMenu();
    hover (box);
    box.showPopup();
    juce::Component* menuWindow = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (menuWindow = juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    // "Imported Samples" is the first entry that can be chosen: open it.
    for (auto k : { juce::KeyPress::downKey, juce::KeyPress::rightKey })
    {
        // The keys go directly to the menu window, so the test does not depend on keyboard focus.
        // The pump lets each key take effect before the next.
        menuWindow->keyPressed (juce::KeyPress (k));
        pump (20);
    }

    int rows = 0, withButtons = 0;
    // Walks window, menu item, then the item's custom component. isShowing asks about visibility,
    // not scrolling, so rows outside the view count as well; only previewButton tells which were
    // painted. The counts restart at each poll, and the wait goes on until all 300 rows exist and
    // at least one has been drawn.
    const auto countRows = [&]
    {
        rows = withButtons = 0;
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* window = juce::Desktop::getInstance().getComponent (i))
                for (auto* item : window->getChildren())
                    for (auto* child : item->getChildren())
                        if (auto* row = dynamic_cast<SamplePopMenuItem*> (child); row != nullptr && row->isShowing())
                        {
                            ++rows;
                            withButtons += row->previewButton != nullptr ? 1 : 0;
                        }
        return rows == count && withButtons > 0;
    };
    EXPECT_TRUE (pumpUntil (countRows, 3000)) << rows << " rows, " << withButtons << " with buttons";
    EXPECT_LT (withButtons, count / 2) << "the rows out of view are not drawn, and make nothing";

    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
}

TEST_F (SampleMenuGui, APressOnARowsButtonsChoosesNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    addSample ("Only Fav", "Imported", true, true);
    reloadList();

    SampleComboBox box (ed(), "Sample Selector");
    box.setBounds (0, 0, 260, 32);
    box.rebuildMenu();
    hover (box);

    // Same walk as above; returns null until the submenu is open, so callers poll it.
    auto findRow = []() -> SamplePopMenuItem*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i))
                for (auto* r : c->getChildren())
                    for (auto* item : r->getChildren())
                        if (auto* row = dynamic_cast<SamplePopMenuItem*> (item); row != nullptr && row->isShowing())
                            return row;
        return nullptr;
    };

    for (bool edgePress : { true, false })
    {
        SCOPED_TRACE (edgePress ? "press on the star" : "press on the name");
        // Id 0 means no selection, so each pass starts clean and a choice left from the previous
        // one cannot satisfy the check.
        box.setSelectedId (0, juce::dontSendNotification);
        box.showPopup();
        // Open a submenu holding the sample's row with the keyboard.
        juce::Component* menuWindow = nullptr;
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    menuWindow = juce::Component::getCurrentlyModalComponent();
                                    return menuWindow != nullptr;
                                }));
        for (auto k : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey })
        {
            menuWindow->keyPressed (juce::KeyPress (k));
            pump (20);
        }
        SamplePopMenuItem* row = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (row = findRow()) != nullptr; }, 2000));

        ASSERT_NE (row->getItem(), nullptr);
        // Read before the trigger, since choosing an item closes the menu and may delete the row.
        const int rowId = row->getItem()->itemID;
        // 10 px from the right end lies inside the 32 px button area. The trigger that follows is
        // the same in both passes, so only this press can keep the selection at 0.
        if (edgePress)
            row->mouseDown (eventFor (*row, juce::Point<float> ((float) row->getWidth() - 10.0f, 15.0f)));
        row->triggerMenuItem();
        pump (100);

        EXPECT_EQ (box.getSelectedId(), edgePress ? 0 : rowId);
        // After the press on the star the menu may still be open; it must be gone before the next
        // pass opens another.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }
}
