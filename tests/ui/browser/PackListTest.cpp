/*
 * Tests the browser's pack list on a library of real folders. The build helper makes the packs,
 * puts a PackList over them and replaces its alert and confirmation callbacks, so no window waits
 * for an answer. Tests click tiles or call handleMenuResult, then compare the selection, the files
 * on disk and the tiles. Tiles follow library and selection changes through the message loop, so
 * tests pump before looking at them. The picture tests write images into pack folders, rescan, and
 * read pixels and decode counts.
 */
#include "BrowserLibrary.h"
#include "library/GuardedImageReader.h"
#include "library/LargePictures.h"
#include "library/PresetPack.h"
#include "support/GuiFixture.h"
#include "ui/browser/PackList.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct PackListTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // Can be called again within a test; the new library and list then replace the earlier ones.
    void build (std::initializer_list<BrowserLibrary::PackContents> packs)
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make (packs);
        list = std::make_unique<PackList> (ed());
        // Keeps only the message; the title is dropped.
        list->showAlert = [this] (const juce::String&, const juce::String& message) { alerts.add (message); };
        // Answers at once, inside the call. confirmAnswer is read at that moment, so a test can
        // change it between two deletions.
        list->confirm = [this] (const juce::String&, std::function<void (bool)> answer) { answer (confirmAnswer); };
        holder.setSize (156, 600);
        holder.addAndMakeVisible (*list);
    }

    // Finds a tile by the name it shows. Rescans rebuild the tiles, so look one up again after a
    // change instead of keeping the reference.
    PackListComponent& tile (const juce::String& name)
    {
        for (auto& row : list->rows)
            if (row->nameLabel->getText() == name)
                return *row;
        // ASSERT cannot be used in a function that returns a reference, so the failure is recorded
        // and the first tile stands in. That needs a list with at least one row.
        ADD_FAILURE() << "no tile " << name;
        return *list->rows.front();
    }

    // Keeps the order of selectedPackNames, so comparisons depend on order as well as content:
    // adding C to A and B must give A, B, C.
    juce::StringArray selected() const
    {
        juce::StringArray names;
        for (const auto& n : processor().getPresetManager().selectedPackNames)
            names.add (n);
        return names;
    }

    // Lets the const selected() reach the processor through the base fixture's non-const getter,
    // which this overload hides.
    RumblixAudioProcessor& processor() const { return const_cast<PackListTest*> (this)->GuiFixture::processor(); }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // Detaches the list without deleting it; the unique_ptr below owns it. The list then goes
        // before the library whose packs it shows.
        holder.removeAllChildren();
        list.reset();
        library.reset();
        GuiFixture::TearDown();
    }

    juce::Component holder;
    std::unique_ptr<BrowserLibrary> library;
    std::unique_ptr<PackList> list;
    juce::StringArray alerts;
    bool confirmAnswer = true;
};
} // namespace

TEST_F (PackListTest, TilesStackEvery111PixelsWithTheirPictureBadgeAndName)
{
    build ({ { "Alpha", { "a" } }, { "Beta", { "b" } }, { "Gamma", { "c" } } });
    ASSERT_EQ (list->rows.size(), 3u);
    // Three tiles at a step of 111 px. Each tile is 108 px high, which leaves 3 px below it.
    EXPECT_EQ (list->getBounds().getHeight(), 333);
    EXPECT_EQ (list->getWidth(), 156);
    const auto& second = *list->rows[1];
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 111, 156, 108));
    EXPECT_EQ (second.imageArea, juce::Rectangle<float> (0, 12, 144, 64));
    // The badge ends at the tile's right edge, 132 + 24 = 156, and overlaps the picture's top
    // right corner between x 132 and 144 and y 12 and 24.
    EXPECT_EQ (second.badgeArea, juce::Rectangle<float> (132, 0, 24, 24));
    EXPECT_EQ (second.nameLabel->getBounds(), juce::Rectangle<int> (8, 84, 128, 16));
    snapshot (*list, "PackList_none_selected");
}

TEST_F (PackListTest, ClicksChooseThePacksTheListShows)
{
    build ({ { "A", { "a" } }, { "B", { "b" } }, { "C", { "c" } } });
    const auto command = Mods (Mods::commandModifier);

    struct Case
    {
        juce::StringArray before;
        const char* tile;
        Mods mods;
        juce::StringArray after;
    };
    const Case cases[] = {
        { {}, "A", {}, { "A" } },              // plain click on one: only it
        { { "A" }, "A", {}, {} },              // again: none (all shown)
        { { "A", "B" }, "A", {}, { "B" } },    // a plain click on a selected one drops it
        { { "A", "B" }, "C", {}, { "C" } },    // on another: only that one
        { { "A", "B" }, "C", command, { "A", "B", "C" } }, // Ctrl adds
        { { "A", "B" }, "B", command, { "A" } },           // and removes
    };

    for (const auto& c : cases)
    {
        // Every case sets its own starting selection, so none depends on the result of the one
        // before.
        presets().selectedPackNames.clear();
        for (const auto& n : c.before)
            presets().selectedPackNames.push_back (n);
        presets().updateFilteredList();
        // The tiles must show the starting selection before the click.
        pump (30);
        click (tile (c.tile), {}, c.mods);
        pump (30);
        EXPECT_EQ (selected(), c.after) << c.tile << " after " << c.before.joinIntoString (",");
        // The tile's own toggle state has to agree with the manager's selection.
        EXPECT_EQ (tile (c.tile).getToggleState(), c.after.contains (c.tile));
    }

    // A right click opens the menu and leaves the selection alone.
    presets().selectedPackNames = { "B" };
    presets().updateFilteredList();
    pump (30);
    click (tile ("A"), {}, {}, Mods::rightButtonModifier);
    pump (30);
    EXPECT_EQ (selected(), juce::StringArray ("B"));
    // The menu remembers the row it was opened on, here A in row 0, although B is the selected
    // pack.
    EXPECT_EQ (list->menuRowIndex, 0);
    // Returns true only if a menu was open, so this both checks for the menu and closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    snapshot (*list, "PackList_B_selected");
}

TEST_F (PackListTest, RenamingChecksTheNameAndNeverTakesAnotherPack)
{
    build ({ { "Bass Lines", { "a" } }, { "Leads", { "b" } } });
    const auto root = library->root();

    // An empty name, a path out of the folder, a path separator and a dot are each refused.
    for (const juce::String bad : { "", "../x", "a/b", "x.y" })
    {
        list->renamePack (library->find ("Bass Lines"), bad);
        EXPECT_TRUE (root.getChildFile ("Bass Lines/a.rumx").existsAsFile()) << bad;
    }
    EXPECT_EQ (alerts.size(), 4); // each refusal is said
    alerts.clear();

    // The name of an existing pack is refused too, and both folders keep their own presets.
    list->renamePack (library->find ("Bass Lines"), "Leads");
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_TRUE (root.getChildFile ("Leads/b.rumx").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Bass Lines/a.rumx").existsAsFile());

    // Through the menu and the in-place editor.
    pump (30);
    // Result 20 starts the rename by opening the text editor in the tile's name label.
    list->handleMenuResult (20, library->find ("Bass Lines"), 0);
    auto& label = *tile ("Bass Lines").nameLabel;
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("Sub Lines");
    // False means the typed text is not discarded: closing the editor commits it, and that starts
    // the rename.
    label.hideEditor (false);
    pump (30);
    EXPECT_TRUE (root.getChildFile ("Sub Lines/a.rumx").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Bass Lines").exists());
}

TEST_F (PackListTest, ARenameThatCannotBeCompletedIsSaidInTheAlertAndInOneLineAndChangesNothing)
{
    // A Linux device that can be opened but fails writes as a full disk does.
    const juce::File fullDisk ("/dev/full");
    if (! fullDisk.exists())
        GTEST_SKIP() << "needs /dev/full";

    const struct
    {
        const char* what;
        // Runs after the library is built and before the rename, to set up the failure. The first
        // case sends the manifest's stream to the full device; the second moves the pack folder
        // away, so the rename finds nothing to move.
        std::function<void (const juce::File&)> arrange;
        juce::String said; // how the alert's reason starts
    } cases[] = {
        { "the manifest on a full disk",
          [this, fullDisk] (const juce::File&)
          {
              presets().openStream = [fullDisk] (const juce::File&)
              { return std::make_unique<juce::FileOutputStream> (fullDisk); };
          },
          "Could not write the pack's manifest: " },
        { "a folder that cannot be moved",
          [] (const juce::File& folder) { ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile ("Elsewhere"))); },
          "Could not move the pack folder " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build ({ { "Second Pack", { "a" } } });
        const auto folder = library->root().getChildFile ("Second Pack");
        c.arrange (folder);
        // Searched for after arrange, because the second case has moved the manifest along with
        // its folder. With a single pack there is one match to take.
        const auto manifest = library->root().findChildFiles (juce::File::findFiles, true, "pack.xml")[0];
        const auto manifestText = manifest.loadFileAsString();
        alerts.clear();

        // Through the menu and the in-place editor, as the user renames.
        pump (30);
        list->handleMenuResult (20, library->find ("Second Pack"), 0);
        auto& label = *tile ("Second Pack").nameLabel;
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText ("Moved Pack");
        // Captures just the commit below, which runs the rename before it returns.
        testing::internal::CaptureStderr();
        label.hideEditor (false);
        const juce::String report (testing::internal::GetCapturedStderr());
        pump (30);
        // Put back before the checks, since a failed ASSERT would leave the test with the failing
        // stream still installed.
        presets().openStream = nullptr;

        ASSERT_EQ (alerts.size(), 1);
        EXPECT_TRUE (alerts[0].startsWith ("The pack \"Second Pack\" could not be renamed. " + c.said)) << alerts[0];
        EXPECT_TRUE (report.startsWith ("Rumblix: save failed: " + c.said)) << report;
        // The first line break is also the last character, so the report is exactly one line.
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
        EXPECT_FALSE (library->root().getChildFile ("Moved Pack").exists());
        EXPECT_EQ (manifest.loadFileAsString(), manifestText);
        // The label had "Moved Pack" typed into it and must show the old name again.
        EXPECT_EQ (tile ("Second Pack").nameLabel->getText(), "Second Pack");
    }
}

TEST_F (PackListTest, DeletingAPackAsksAndThenRemovesItsTile)
{
    build ({ { "Keep", { "k" } }, { "Gone", { "g" } } });
    // Reports that the trash cannot take the folder, so the deletion has to remove it from disk
    // itself. It also keeps test folders out of the user's trash.
    presets().moveFolderToTrash = [] (const juce::File&) { return false; };
    presets().selectedPackNames = { "Gone" };

    confirmAnswer = false;
    // Result 40 asks through confirm first. With the answer no, the folder must stay.
    list->handleMenuResult (40, library->find ("Gone"), 0);
    EXPECT_TRUE (library->root().getChildFile ("Gone").isDirectory());

    confirmAnswer = true;
    list->handleMenuResult (40, library->find ("Gone"), 0);
    pump (50);
    EXPECT_FALSE (library->root().getChildFile ("Gone").exists());
    EXPECT_EQ (list->rows.size(), 1u);
    EXPECT_TRUE (selected().isEmpty()); // the only selected pack is gone: all shown
}

TEST_F (PackListTest, UpdatePackImageTakesTheChosenPicture)
{
    build ({ { "Pics", { "p" } } });
    // Only names a file that does not exist yet; the block below creates it, and its end closes
    // the stream before the picture is used.
    const auto picture = juce::File::createTempFile (".png");
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::FileOutputStream out (picture);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // Takes the place of the file dialog and hands over the picture at once.
    list->choosePicture = [&] (std::function<void (const juce::File&)> chosen) { chosen (picture); };
    list->handleMenuResult (30, library->find ("Pics"), 0);
    pump (50);
    // The picture is stored in the pack folder under this fixed name, whatever the chosen file was
    // called.
    EXPECT_TRUE (library->root().getChildFile ("Pics/pack_rectangle.png").existsAsFile());
    EXPECT_EQ (library->find ("Pics")->rectanglePicture.width, 200);
    EXPECT_TRUE (alerts.isEmpty());
    picture.deleteFile();
}

TEST_F (PackListTest, CustomPictureStaysInsideItsAreaWithANotchUnderTheBadge)
{
    build ({ { "Pics", { "p" } } });
    juce::Image red (juce::Image::ARGB, 300, 120, true);
    red.clear (red.getBounds(), juce::Colours::red);
    {
        // The inner block closes the stream, so the whole file is on disk before the scan.
        juce::FileOutputStream out (library->root().getChildFile ("Pics/pack_rectangle.png"));
        juce::PNGImageFormat().writeImageToStream (red, out);
    }
    // The file was written without the manager's knowledge, so only a rescan makes the tile use
    // it.
    presets().scanPresetFolder();
    presets().updateFilteredList();
    pump (50);

    auto& t = tile ("Pics");
    const auto image = snapshot (t, "PackListComponent_custom_picture");
    const auto isPicture = [&image] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        // Red well below 255 counts, as an unselected tile draws its picture dimmed.
        return c.getRed() > 100 && c.getGreen() < 40 && c.getBlue() < 40;
    };

    const auto badgeCentre = t.badgeArea.getCentre();
    const auto radius = t.badgeArea.getWidth() / 2.0f;
    int outsideArea = 0, underBadge = 0;
    for (int y = 0; y < (int) t.badgeArea.getBottom(); ++y)
        for (int x = (int) t.badgeArea.getX(); x < image.getWidth(); ++x)
        {
            // Measured from pixel centres. The badge's centre is (144, 12), the picture area's top
            // right corner, with radius 12. Pixel (140, 14) is about 4.3 away and inside the area,
            // so it must be cut out; pixel (150, 14) lies past the area's right edge and must show
            // no picture either.
            const auto distance = badgeCentre.getDistanceFrom ({ x + 0.5f, y + 0.5f });
            if (! t.imageArea.contains (x + 0.5f, y + 0.5f))
                outsideArea += isPicture (x, y) ? 1 : 0;
            else if (distance < radius - 1.0f)
                underBadge += isPicture (x, y) ? 1 : 0;
        }
    EXPECT_EQ (outsideArea, 0) << "no crescent of the picture beside the badge";
    EXPECT_EQ (underBadge, 0) << "the badge's circle is cut out of the picture";
    // Shows that the picture is drawn at all; without it, an empty tile would pass both zero
    // counts.
    EXPECT_TRUE (isPicture (70, 40));
    EXPECT_TRUE (isPicture (120, 70));
}

TEST_F (PackListTest, LargePicturesAreDecodedOnceWhenFirstDrawnAndKeptAtTheirDrawnSize)
{
    build ({ { "Big 1", { "a" } }, { "Big 2", { "b" } }, { "Big 3", { "c" } } });
    for (const auto* name : { "Big 1", "Big 2", "Big 3" })
        for (const auto* picture : { "pack_square.png", "pack_rectangle.png" })
            LargePictures::write (library->root().getChildFile (name).getChildFile (picture));
    // The counter runs on across tests in the process, so only differences from this value mean
    // anything.
    const auto decodedBefore = GuardedImageReader::getNumDecoded();
    presets().scanPresetFolder();
    presets().updateFilteredList();
    pump (50);
    ASSERT_EQ (list->rows.size(), 3u);
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore) << "nothing is decoded before it is drawn";

    // A drawing decodes one picture at the largest side; the other tiles wait for later
    // turns of the message loop, which repaint them, so the window keeps answering.
    pump (50);
    snapshot (*list, "PackList_large_pictures_first_turn");
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore + 1) << "one picture at the largest side per turn";
    // The second tile was drawn in the same turn and got no picture yet.
    EXPECT_TRUE (list->rows[1]->picture.isNull());
    // On the desktop and visible, the tiles are repainted by the message loop itself, which lets
    // the waiting ones load without another snapshot.
    holder.addToDesktop (0);
    holder.setVisible (true);
    EXPECT_TRUE (pumpUntil ([this] { return list->rows[2]->picture.isValid(); }, 10000));

    // 4096 x 4096 covering the 144 x 64 area is drawn 144 x 144; at the largest zoom
    // (2) that is 288 x 288 pixels, the most a tile keeps.
    const auto base = snapshot (*list, "PackList_large_pictures");
    const auto zoomed = snapshot (*list, "PackList_large_pictures_zoomed", 2.0f);
    for (const auto& row : list->rows)
        EXPECT_EQ (row->picture.getBounds(), juce::Rectangle<int> (288, 288)) << row->nameLabel->getText();
    // Six files were written, but each tile draws one picture. The snapshot at twice the size adds
    // no decoding, as the kept copy already covers it.
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore + 3) << "the tile pictures, once each";

    // The pictures show as they are, dimmed while unselected: the left half red, the
    // right half blue, at both sizes.
    for (const auto& [image, scale] : { std::pair (base, 1), std::pair (zoomed, 2) })
        for (int i = 0; i < 3; ++i)
        {
            // Height 44 is the middle of the picture area, 12 + 64 / 2, and x 40 and 110 lie on
            // either side of its middle at 72. For the third tile at scale 2 this reads pixel (80,
            // 532).
            const auto leftSide = image.getPixelAt (40 * scale, (111 * i + 44) * scale);
            const auto rightSide = image.getPixelAt (110 * scale, (111 * i + 44) * scale);
            EXPECT_GT (leftSide.getRed(), 100) << leftSide.toString();
            EXPECT_LT (leftSide.getBlue(), 30) << leftSide.toString();
            EXPECT_GT (rightSide.getBlue(), 90) << rightSide.toString();
            EXPECT_LT (rightSide.getRed(), 30) << rightSide.toString();
        }

    // Rebuilt tiles of a rescanned library find the kept pictures.
    presets().scanPresetFolder();
    presets().updateFilteredList();
    pump (50);
    snapshot (*list, "PackList_large_pictures_again");
    // The count has not moved, so the new tiles drew without decoding.
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore + 3);
}
