/*
 * Checks the preset bar: its two menus, saving and loading blobs in the library folder or a pack,
 * and the preview pictures that go with them. The fixture replaces dialogs with stubs that answer
 * at once from its fields, and holds back snapshot requests until deliverSnapshots() hands over a
 * frame. Tests usually build a menu, run an item's action by its text, and then look at the tree,
 * the files and what the bar shows. Library folder and pack list outlive a bar, so the fixture
 * cleans or restores them around each test.
 */
#include "support/GuiFixture.h"

#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/DamagedImages.h"
#include "library/LargePictures.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "shared/identifiers/BlobIDs.h"
#include "support/LeftoverFile.h"
#include "support/ShortFileStream.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blobeditor/BlobPresetBar.h"

#include <tuple>

namespace
{
struct MenuRow
{
    juce::String text;
    bool enabled, ticked, header, separator;
};

// Copies the fields out, so the rows stay valid after the menu is rebuilt. The iterator is not
// recursive, so submenus would not be entered.
std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator});
    }
    return rows;
}

// Separators contribute an empty string, which is why expected lists contain "".
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (const auto& row : rowsOf (menu))
        texts.add (row.text);
    return texts;
}

// Runs the first item that has this text and an action. Section headers have no action and are
// passed over, so a header with the same text does not get in the way. Whether the item is enabled
// is not looked at, and a missing item fails the test without stopping it.
void choose (juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return;
        }
    ADD_FAILURE() << "no item " << text;
}

class BlobPresetBarTest : public rumblix::test::GuiFixture
{
protected:
    BlobPresetBarTest()
    {
        // Starts from an empty library, whatever an earlier run left there, since tests compare
        // full menu lists and file counts.
        getBlobsFolder().deleteRecursively();
        savedPacks = presets().allPacks;
        savedCurrent = presets().currentPack;
    }

    ~BlobPresetBarTest() override
    {
        // The bar goes before the packs and folders it may refer to are taken away.
        bar.reset();
        presets().allPacks = savedPacks;
        presets().currentPack = savedCurrent;
        getBlobsFolder().deleteRecursively();
        packs.deleteRecursively();
    }

    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // Builds a bar over the fixture's tree with its dialogs stubbed. The stubs read typedName,
    // chosenFile and confirmReplace when they are called, so a test can change the answers between
    // actions.
    BlobPresetBar& makeBar()
    {
        bar = std::make_unique<BlobPresetBar> (rumblixEditor(), tree);
        bar->setSize (298, 64);
        bar->dialogs.chooseFile = [this] (const juce::String&, const juce::File&, bool, auto onChosen) { onChosen (chosenFile); };
        bar->dialogs.showWarning = [this] (const juce::String& title, const juce::String&) { warnings.add (title); };
        bar->dialogs.askName = [this] (const juce::String&, const juce::String&, const juce::String& initial, auto onDone)
        {
            proposedNames.add (initial);
            // The 1 stands for the accepting button, so the stub behaves as if the user had typed
            // typedName and confirmed.
            onDone (1, typedName);
        };
        bar->dialogs.confirm = [this] (const juce::String& title, const juce::String&, const juce::String&, auto onDone)
        {
            // Confirmations go into the same list as warnings, so one comparison shows both the
            // titles and their order.
            warnings.add (title);
            onDone (confirmReplace);
        };
        bar->dialogs.reveal = [this] (const juce::File& f) { revealed = f; };
        // Keeps the request without answering it. Tests can then let other things happen between
        // asking for a frame and receiving it.
        bar->requestSnapshot = [this] (std::function<void (juce::Image)> callback) { pendingSnapshots.push_back (std::move (callback)); };
        return *bar;
    }

    // Writes pack.xml first and builds the PresetPack on the folder afterwards. The pack joins the
    // manager's list but does not become the current one. With a blob, its background colour
    // ff010203 serves as a mark to recognise after loading.
    std::shared_ptr<PresetPack> addPack (const juce::String& name, bool withBlob)
    {
        const auto folder = packs.getChildFile (name);
        folder.createDirectory();
        const juce::String blob = withBlob ? "<BLOB_CONFIG title=\"" + name + "\"><ENVIRONMENT backgroundColor=\"ff010203\"/></BLOB_CONFIG>" : "";
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + name + "\">" + blob + "</PACK>");
        auto pack = std::make_shared<PresetPack> (folder, false);
        presets().allPacks.push_back (pack);
        return pack;
    }

    // Waits for at least one request, then answers those pending with one orange frame. If none
    // arrives, the loop below simply does nothing.
    void deliverSnapshots (int size = 256)
    {
        pumpUntil ([this] { return ! pendingSnapshots.empty(); }, 1000);
        // The callbacks are moved out before they run, so one that asks for another snapshot adds
        // to the member list and does not disturb the loop. The clear() gives the moved-from
        // vector a defined, empty state.
        auto callbacks = std::move (pendingSnapshots);
        pendingSnapshots.clear();
        juce::Image frame (juce::Image::ARGB, size, size, true);
        frame.clear (frame.getBounds(), juce::Colours::orange);
        for (auto& callback : callbacks)
            callback (frame);
    }

    juce::ValueTree tree = makeDefaultBlobConfig();
    std::unique_ptr<BlobPresetBar> bar;
    std::vector<std::shared_ptr<PresetPack>> savedPacks;
    std::shared_ptr<PresetPack> savedCurrent;
    // Just an unused name; addPack() creates the folders below it when needed.
    juce::File packs = juce::File::createTempFile ("packs");
    juce::File chosenFile, revealed;
    juce::String typedName;
    bool confirmReplace = true;
    juce::StringArray warnings, proposedNames;
    std::vector<std::function<void (juce::Image)>> pendingSnapshots;
};

TEST_F (BlobPresetBarTest, BarAreasAt298By64)
{
    auto& b = makeBar();
    EXPECT_EQ (b.getPreviewArea(), juce::Rectangle<int> (0, 0, 64, 64));
    // Across the 298 pixels: preview 64, gap 16, name 170, gap 4, button 32 and a margin of 12.
    // The button is centred in the height, 16 + 32 + 16 = 64.
    EXPECT_EQ (b.getNameArea(), juce::Rectangle<int> (80, 0, 170, 64));
    EXPECT_EQ (b.optionsButton.getBounds(), juce::Rectangle<int> (254, 16, 32, 32));
    EXPECT_EQ (getBlobsFolder(), FileManager::getInstance()->dataFolder.getChildFile ("Blobs"));
    EXPECT_TRUE (getBlobsFolder().isDirectory());
}

TEST_F (BlobPresetBarTest, BlobMenuListsTheLibraryIgnoringCaseThenPacksEnabledOnlyWithABlob)
{
    auto& b = makeBar();
    presets().allPacks.clear();
    b.buildBlobMenu();
    EXPECT_EQ (textsOf (b.getBlobMenu()), juce::StringArray ({"Library", "Use Save As to add blobs", "Packs"}));
    // Row 1 is the hint that stands in for an empty library, so it must not be selectable.
    EXPECT_FALSE (rowsOf (b.getBlobMenu())[1].enabled);

    getBlobsFolder().getChildFile ("b.blob").replaceWithText ("<BLOB_CONFIG/>");
    getBlobsFolder().getChildFile ("A.blob").replaceWithText ("<BLOB_CONFIG/>");
    // A file with another extension, which must not turn up in the menu.
    getBlobsFolder().getChildFile ("notes.txt").replaceWithText ("x");
    addPack ("Deep", true);
    addPack ("Plain", false);
    b.buildBlobMenu();
    const auto rows = rowsOf (b.getBlobMenu());
    EXPECT_EQ (textsOf (b.getBlobMenu()), juce::StringArray ({"Library", "A", "b", "Packs", "Deep", "Plain"}));
    // Rows 0 and 3 are the two headers, so Deep is row 4 and Plain row 5. A pack without a blob
    // stays listed but disabled.
    EXPECT_TRUE (rows[4].enabled);
    EXPECT_FALSE (rows[5].enabled);

    // Choosing the pack loads its blob and ticks it.
    choose (b.getBlobMenu(), "Deep");
    EXPECT_EQ (tree.getChildWithName (BlobIDs::ENVIRONMENT)[BlobIDs::backgroundColor].toString(), "ff010203");
    EXPECT_EQ (b.getSourceKind(), BlobPresetBar::pack);
    EXPECT_EQ (b.getShownName(), "Deep");
    // The tick is set while the menu is being built, so it has to be built again after the choice.
    b.buildBlobMenu();
    EXPECT_TRUE (rowsOf (b.getBlobMenu())[4].ticked);
}

TEST_F (BlobPresetBarTest, BlobMenuListsNoTemporaryFileOfASaveAndRemovesOldOnes)
{
    auto& b = makeBar();
    presets().allPacks.clear();
    const auto folder = getBlobsFolder();
    folder.getChildFile ("A.blob").replaceWithText ("<BLOB_CONFIG/>");
    using rumblix::test::writeLeftover;
    // The names follow the pattern of JUCE's temporary files: a dot, the target's name, "_temp"
    // and a hex number. They end in .blob or .png, so the extension alone would not keep them out
    // of the library list.
    const auto old = writeLeftover (folder.getChildFile (".A_temp3f2a9c01.blob"), "<BLOB_CON", true);
    const auto oldPreview = writeLeftover (folder.getChildFile (".A_temp9.png"), "not a whole picture", true);
    const auto young = writeLeftover (folder.getChildFile (".B_temp5.blob"), "<BLOB_CON", false);

    b.buildBlobMenu();
    // The young leftover is missing from the menu too, although its file stays.
    EXPECT_EQ (textsOf (b.getBlobMenu()), juce::StringArray ({"Library", "A", "Packs"}));
    EXPECT_FALSE (old.exists());
    EXPECT_FALSE (oldPreview.exists());
    EXPECT_TRUE (young.existsAsFile()); // may be a save under way
}

TEST_F (BlobPresetBarTest, BlobMenuListsTheFirstBlobsByNameUpToItsBoundAndSaysOnceHowManyAreLeftOut)
{
    auto& b = makeBar();
    presets().allPacks.clear();
    const auto folder = getBlobsFolder();
    const auto bound = BlobPresetBar::maxListedBlobs;
    // Numbers are padded to five digits so that sorting by name is also sorting by number.
    for (int i = 0; i < bound + 2; ++i)
        folder.getChildFile ("Blob " + juce::String (i).paddedLeft ('0', 5) + ".blob").replaceWithText ("<BLOB_CONFIG/>");
    // Brings the total to bound + 3, of which bound can be listed. It is written last but sorts
    // first, so cutting the list before sorting would lose it.
    folder.getChildFile ("a first.blob").replaceWithText ("<BLOB_CONFIG/>");

    testing::internal::CaptureStderr();
    b.buildBlobMenu();
    // The second build must not repeat the message.
    b.buildBlobMenu();
    const auto report = juce::String (testing::internal::GetCapturedStderr());

    const auto texts = textsOf (b.getBlobMenu());
    ASSERT_EQ (texts.size(), bound + 2); // the two headers
    EXPECT_EQ (texts[1], "a first") << "a name sorts in wherever the folder lists it";
    // Row 0 is the header and row 1 "a first", so Blob 0 is row 2 and row bound holds Blob bound -
    // 2. With a bound of 10, for example, row 10 would be "Blob 00008".
    EXPECT_EQ (texts[bound], "Blob " + juce::String (bound - 2).paddedLeft ('0', 5));
    EXPECT_EQ (texts[bound + 1], "Packs");
    EXPECT_EQ (juce::StringArray::fromLines (report.trimEnd()).size(), 1) << report;
    EXPECT_TRUE (report.contains ("holds " + juce::String (bound + 3) + " blobs")) << report;
    EXPECT_TRUE (report.contains ("3 are left out")) << report;
}

TEST_F (BlobPresetBarTest, OptionsMenuOffersTheCurrentPackOnlyWhenThereIsOne)
{
    auto& b = makeBar();
    presets().currentPack = nullptr;
    b.buildOptionsMenu();
    auto rows = rowsOf (b.getOptionsMenu());
    EXPECT_EQ (textsOf (b.getOptionsMenu()),
               juce::StringArray ({"Save", "Save As...", "Save to Loaded Pack", "", "Load from File...", "Reveal Blobs Folder"}));
    // Without a current pack the item keeps a general text and is disabled, so the rows after it
    // do not shift.
    EXPECT_FALSE (rows[2].enabled);
    EXPECT_TRUE (rows[3].separator);

    // The pack is added without a blob, so finding a blob child below shows that the save created
    // it.
    presets().currentPack = addPack ("Deep", false);
    b.buildOptionsMenu();
    rows = rowsOf (b.getOptionsMenu());
    EXPECT_EQ (rows[2].text, "Save to Deep Pack");
    EXPECT_TRUE (rows[2].enabled);

    choose (b.getOptionsMenu(), "Save to Deep Pack");
    EXPECT_TRUE (findBlobConfigChild (*presets().currentPack).isValid());
    EXPECT_EQ (b.getSourceKind(), BlobPresetBar::pack);

    // The pack's preview is captured at once into its folder.
    deliverSnapshots();
    EXPECT_TRUE (presets().currentPack->folder.getChildFile ("blob_preview.png").existsAsFile());

    choose (b.getOptionsMenu(), "Reveal Blobs Folder");
    EXPECT_EQ (revealed, getBlobsFolder());
}

TEST_F (BlobPresetBarTest, SaveAsWritesALibraryFileWithPreviewThatLoadsBackEqual)
{
    auto& b = makeBar();
    tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::roughness, 0.42, nullptr);

    // Saving an unsaved blob asks for a name, proposing the shown one.
    typedName = "  a/b?  ";
    b.buildOptionsMenu();
    choose (b.getOptionsMenu(), "Save");
    EXPECT_EQ (proposedNames, juce::StringArray ({"Default Blob"}));
    const auto file = getBlobsFolder().getChildFile ("ab.blob");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (b.getShownName(), "a/b?");
    EXPECT_EQ (tree[BlobIDs::title].toString(), "a/b?");

    deliverSnapshots();
    const auto png = juce::ImageFileFormat::loadFrom (getBlobsFolder().getChildFile ("ab.png"));
    EXPECT_EQ (png.getBounds(), juce::Rectangle<int> (0, 0, 256, 256));
    EXPECT_TRUE (b.getPreview().isValid());

    // Taken after the save, so it includes the title that saving put into the tree.
    const auto saved = tree.createCopy();
    // Puts the defaults back into the same tree object, which the bar keeps using; assigning a new
    // tree to the member would leave the bar on the old one.
    copyPropertiesRecursive (makeDefaultBlobConfig(), tree);
    b.setUnsavedBlob ("Default Blob");
    b.loadBlobFile (file);
    EXPECT_EQ (tree.getChildWithName (BlobIDs::MATERIAL)[BlobIDs::roughness].toString(), "0.42");
    EXPECT_EQ (b.getSourceKind(), BlobPresetBar::file);
    // After loading, the bar shows the file's name, not the stored title "a/b?". The title is
    // still in the tree, as the comparison with the saved copy requires.
    EXPECT_EQ (b.getShownName(), "ab");
    EXPECT_TRUE (b.getPreview().isValid()); // read from ab.png
    EXPECT_EQ (tree.toXmlString(), saved.toXmlString());
    EXPECT_TRUE (warnings.isEmpty());

    // "Save" on a library blob overwrites it without asking; Save As proposes a copy.
    b.buildOptionsMenu();
    choose (b.getOptionsMenu(), "Save");
    // Still the one proposal from the first save, so overwriting did not ask for a name.
    EXPECT_EQ (proposedNames.size(), 1);
    typedName = "ab";
    // The typed name is already taken, so the bar asks and is told no. The question is then the
    // only title recorded, with no failure warning after it.
    confirmReplace = false;
    choose (b.getOptionsMenu(), "Save As...");
    EXPECT_EQ (proposedNames[1], "ab Copy");
    EXPECT_EQ (warnings, juce::StringArray ({"Replace Blob?"}));
}

TEST_F (BlobPresetBarTest, TypedNamesNeverLeaveTheBlobsFolder)
{
    auto& b = makeBar();
    const auto data = FileManager::getInstance()->dataFolder;

    // A null file means that the name must be refused. "///" has nothing left once the slashes are
    // dropped, while "../../evil" keeps its dots and becomes a harmless-looking "....evil".
    struct Case { const char* typed; const char* file; };
    // "Night.Sky" comes before "Night" on purpose: if the part after the dot were taken for an
    // extension, both would become Night.blob. The empty warnings list also shows that no
    // replacement was asked for.
    for (const auto& c : {Case {"..", nullptr}, Case {".", nullptr}, Case {"///", nullptr}, Case {"../../evil", "....evil.blob"},
                          Case {"/etc/passwd", "etcpasswd.blob"}, Case {"Night.Sky", "Night.Sky.blob"}, Case {"Night", "Night.blob"}})
    {
        SCOPED_TRACE (c.typed);
        warnings.clear();
        typedName = c.typed;
        b.saveAs();
        if (c.file == nullptr)
        {
            EXPECT_EQ (warnings, juce::StringArray ({"Blob Not Saved"}));
        }
        else
        {
            EXPECT_TRUE (warnings.isEmpty());
            EXPECT_TRUE (getBlobsFolder().getChildFile (c.file).existsAsFile());
        }
    }

    // Four of the seven names are accepted, and each must have its own file.
    EXPECT_EQ (getBlobsFolder().findChildFiles (juce::File::findFiles, false, "*.blob").size(), 4);
    EXPECT_FALSE (data.getChildFile ("Blobs.blob").exists());
    // Where "../../evil" would land if it were resolved as a path from the Blobs folder.
    EXPECT_FALSE (data.getParentDirectory().getChildFile ("evil.blob").exists());
}

TEST_F (BlobPresetBarTest, AFailedWriteIsReportedAndLosesNothing)
{
    auto& b = makeBar();
    typedName = "Deep";
    b.saveAs();
    const auto file = getBlobsFolder().getChildFile ("Deep.blob");
    const auto before = file.loadFileAsString();
    ASSERT_TRUE (before.isNotEmpty());

    // A target that cannot be written (its folder is a file): reported, and the bar
    // still shows the blob it showed, whose file is untouched.
    tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::metallic, 0.9, nullptr);
    const auto blocker = getBlobsFolder().getChildFile ("plain");
    blocker.replaceWithText ("not a folder");
    // The generation and the blob's file are compared afterwards: a failed save must not make the
    // bar move on to the target it could not write.
    const auto generation = b.getGeneration();
    b.saveToFile (blocker.getChildFile ("Deep.blob"), "Deep");

    EXPECT_EQ (warnings, juce::StringArray ({"Blob Not Saved"}));
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (b.getGeneration(), generation);
    EXPECT_EQ (b.getBlobFile(), file);
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST_F (BlobPresetBarTest, AFailedSaveSaysWhatHappenedInOneLineAndKeepsTheEarlierFiles)
{
    auto& b = makeBar();
    juce::StringArray messages;
    // Replaces the fixture's stub so that the message text is kept as well as the title.
    b.dialogs.showWarning = [&] (const juce::String& title, const juce::String& message) {
        warnings.add (title);
        messages.add (message);
    };
    typedName = "Deep";
    b.saveAs();
    // Lets the first save finish with its preview, so that there is an earlier picture to lose.
    deliverSnapshots();
    const auto file = getBlobsFolder().getChildFile ("Deep.blob");
    const auto preview = getBlobsFolder().getChildFile ("Deep.png");
    const auto blobBefore = file.loadFileAsString();
    juce::MemoryBlock previewBefore;
    ASSERT_TRUE (preview.loadFileAsData (previewBefore));

    // Save As over the blob on a full disk and on one that takes no new file.
    const std::tuple<const char*, CompleteFileWriter::StreamOpener, juce::String> disks[] = {
        { "a full disk", rumblix::test::ShortFileStream::opener (64), "only 64 of " },
        { "a read-only disk", [] (const juce::File&) { return std::unique_ptr<juce::OutputStream>(); },
          "cannot create a file in " + getBlobsFolder().getFullPathName() },
    };
    for (const auto& [what, opener, why] : disks)
    {
        SCOPED_TRACE (what);
        warnings.clear();
        messages.clear();
        b.openStream = opener;
        tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::metallic, 0.9, nullptr);

        testing::internal::CaptureStderr();
        // confirmReplace is still true, so the save gets past the question and fails in the write.
        // That is why two titles are expected.
        b.saveAs();
        const juce::String report (testing::internal::GetCapturedStderr());

        EXPECT_EQ (warnings, juce::StringArray ({ "Replace Blob?", "Blob Not Saved" }));
        // The confirmation stub does not add to messages, so entry 0 belongs to the failure.
        EXPECT_TRUE (messages[0].startsWith ("Couldn't write " + file.getFullPathName() + ": " + why)) << messages[0];
        EXPECT_TRUE (report.startsWith ("Rumblix: could not save " + file.getFullPathName() + ": " + why)) << report;
        // The first line break is also the last character, so the report is exactly one line.
        EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
        EXPECT_EQ (file.loadFileAsString(), blobBefore);
    }

    // A preview captured on a full disk keeps the earlier picture, with one line.
    b.openStream = rumblix::test::ShortFileStream::opener (64);
    b.capturePreview (0);
    // Started after the request and before the frame is delivered, because the picture is written
    // from the snapshot callback.
    testing::internal::CaptureStderr();
    deliverSnapshots();
    const juce::String report (testing::internal::GetCapturedStderr());
    EXPECT_TRUE (report.startsWith ("Rumblix: could not save " + preview.getFullPathName() + ": only 64 of ")) << report;
    EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
    juce::MemoryBlock previewAfter;
    ASSERT_TRUE (preview.loadFileAsData (previewAfter));
    // Compared byte for byte, so a shortened or rewritten file would be noticed.
    EXPECT_TRUE (previewAfter == previewBefore);
    EXPECT_TRUE (b.getPreview().isValid());
}

TEST_F (BlobPresetBarTest, ACaptureMeantForAnEarlierBlobIsDropped)
{
    auto& b = makeBar();
    typedName = "First";
    b.saveAs();
    // The first request must really be pending before the next save, otherwise there would be no
    // outdated capture to drop.
    pumpUntil ([this] { return ! pendingSnapshots.empty(); }, 1000);
    typedName = "Second";
    b.saveAs();
    pumpUntil ([this] { return pendingSnapshots.size() == 2; }, 1000);
    // Both callbacks get a frame, the older one first. It must notice that the bar has moved on to
    // "Second" and write nothing, under either name.
    deliverSnapshots();

    EXPECT_FALSE (getBlobsFolder().getChildFile ("First.png").exists());
    EXPECT_TRUE (getBlobsFolder().getChildFile ("Second.png").existsAsFile());

    // A deleted bar ignores a late frame.
    typedName = "Third";
    b.saveAs();
    pumpUntil ([this] { return ! pendingSnapshots.empty(); }, 1000);
    // The pending callback is held by the fixture and so outlives the bar. Running it must not
    // touch the destroyed object or write a file.
    bar.reset();
    deliverSnapshots();
    EXPECT_FALSE (getBlobsFolder().getChildFile ("Third.png").exists());
}

TEST_F (BlobPresetBarTest, LoadFromFileTakesABlobAndRefusesOtherFiles)
{
    auto& b = makeBar();
    auto other = makeDefaultBlobConfig();
    other.getChildWithName (BlobIDs::GEOMETRY).setProperty (BlobIDs::segments, 77, nullptr);
    chosenFile = getBlobsFolder().getChildFile ("Other.blob");
    ASSERT_TRUE (writeBlobFile (chosenFile, other));

    b.buildOptionsMenu();
    choose (b.getOptionsMenu(), "Load from File...");
    EXPECT_EQ (tree.getChildWithName (BlobIDs::GEOMETRY)[BlobIDs::segments].toString(), "77");
    EXPECT_EQ (b.getBlobFile(), chosenFile);

    chosenFile = getBlobsFolder().getChildFile ("Broken.blob");
    chosenFile.replaceWithText ("<PACK/>");
    const auto generation = b.getGeneration();
    // The item from the menu built earlier is used again; it asks the chooser afresh and so gets
    // the new chosenFile.
    choose (b.getOptionsMenu(), "Load from File...");
    EXPECT_EQ (warnings, juce::StringArray ({"Blob File Failed to Load"}));
    // An unchanged generation and name show that the refused file left the bar on the blob loaded
    // before.
    EXPECT_EQ (b.getGeneration(), generation);
    EXPECT_EQ (b.getShownName(), "Other");
}
} // namespace

TEST_F (BlobPresetBarTest, ADamagedOrOversizedPreviewIsTreatedAsMissing)
{
    auto& b = makeBar();
    typedName = "Damaged";
    b.saveAs();
    const auto file = getBlobsFolder().getChildFile ("Damaged.blob");
    ASSERT_TRUE (file.existsAsFile());
    const auto pack = addPack ("Hurt", true);

    const std::pair<const char*, juce::MemoryBlock> previews[] = {
        { "truncated", DamagedImages::truncatedPng() },
        { "garbage", DamagedImages::garbageAfterSignature() },
        { "huge png", DamagedImages::pngClaiming (100000, 100000) },
        { "huge jpeg", DamagedImages::jpegClaiming (65000, 65000) },
    };
    for (const auto& [what, bytes] : previews)
    {
        // Written under the preview name that belongs to the blob file, so loading the blob finds
        // these bytes.
        DamagedImages::write (file.withFileExtension ("png"), bytes);
        b.loadBlobFile (file);
        // The blob itself must still load; a bad picture costs only the preview.
        EXPECT_EQ (b.getShownName(), "Damaged") << what;
        EXPECT_FALSE (b.getPreview().isValid()) << what;

        DamagedImages::write (pack->folder.getChildFile ("blob_preview.png"), bytes);
        // The same bytes go through the pack's route as well, where the preview has a fixed name
        // in the pack's folder.
        b.setPackBlob ("Hurt");
        EXPECT_EQ (b.getSourceKind(), BlobPresetBar::pack) << what;
        EXPECT_FALSE (b.getPreview().isValid()) << what;
    }
}

TEST_F (BlobPresetBarTest, ALargePreviewIsKeptAtTheSizeItsSquareDrawsIt)
{
    auto& b = makeBar();
    const auto pack = addPack ("Large", true);
    LargePictures::write (pack->folder.getChildFile ("blob_preview.png"));

    // The 64 x 64 preview square at the largest zoom (2) shows 128 x 128 pixels.
    b.setPackBlob ("Large");
    ASSERT_EQ (b.getPreviewArea(), juce::Rectangle<int> (0, 0, 64, 64));
    // The stored image is reduced to 64 x 2 = 128 pixels a side when it is read, so the large
    // original is not kept.
    EXPECT_EQ (b.getPreview().getBounds(), juce::Rectangle<int> (128, 128));
    const auto shot = snapshot (b, "BlobPresetBar_large_preview", 2.0f);
    // At scale 2 the square covers 128 by 128 pixels of the snapshot. Pixel 30 lies in its left
    // half and pixel 100 in its right half, so red on the left and blue on the right show the
    // whole picture scaled, not a corner cut out.
    EXPECT_GT (shot.getPixelAt (30, 64).getRed(), 150);
    EXPECT_GT (shot.getPixelAt (100, 64).getBlue(), 150);
}
