/*
 * Drops pack files and zip archives on the main window and checks what is imported, shown, refused
 * and cleaned up. A single pack is imported at once with the importer's own alert, while several
 * run as a batch in steps on the message loop, with one dialog row each. Tests can therefore
 * inspect the waiting state straight after drop() and the outcome after waitForBatch(). Archives
 * are built in a scratch folder, but imports land in the real presets and samples folders, so the
 * fixture records the pack names and deletes those folders at the end.
 */
#include "MainWindowFixture.h"

#include "library/PackFixtures.h"

#include "engine/processor/FileManager.h"
#include "library/ArchiveExtractor.h"
#include "library/PackImporter.h"
#include "ui/browser/PackAlerts.h"
#include "ui/browser/PackImportDialog.h"
#include "ui/browser/PresetBrowserDialog.h"

using namespace PackFixtures;

namespace
{
// Records alert titles in place of showing windows, and tracks the packs that a test may create.
struct MainWindowPackDrop : public MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The replacement captures this fixture, so TearDown has to put the real alert function
        // back before the fixture dies.
        processor().getPackImporter().showAlert = [this] (const juce::String& title, const juce::String&)
        { alerts.add (title); };
    }

    void TearDown() override
    {
        // Asks for the active editor, which may be null, and not for window(), which would build a
        // new editor after a test has deleted its own. A batch still running is given time to end,
        // so that it does not write packs after the folders below are deleted.
        if (auto* e = dynamic_cast<RumblixAudioProcessorEditor*> (processor().getActiveEditor()))
            pumpUntil ([e] { return !e->getMainWindow().isImportBatchRunning(); }, 10000);
        processor().getPackImporter().showAlert = PackAlerts::showAlertWindow;
        for (const auto& name : createdPacks)
        {
            files.presetsFolder.getChildFile (name).deleteRecursively();
            files.samplesFolder.getChildFile (name).deleteRecursively();
        }
        MainWindowFixture::TearDown();
    }

    /** A pack archive that imports as the named pack. */
    juce::MemoryBlock packBytes (const juce::String& name)
    {
        // The name is noted before anything is imported, so the folders are cleaned up even if the
        // test stops half way.
        createdPacks.add (name);
        const auto file = scratch.folder.getChildFile ("bytes.tmp");
        // The pack is named by its manifest and not by the file that carries it. This lets a test
        // give the file one name and the pack another, and see which of them is shown.
        writeZip (file, { { "Bass.rumx", bytesOf (presetText ("Bass", {})) },
                          { "exported-pack.xml", manifestBlock (name) } });
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.deleteFile();
        return data;
    }

    /** A pack archive that imports as the named pack, with padding bytes beside it. */
    juce::MemoryBlock packBytes (const juce::String& name, size_t paddingBytes)
    {
        createdPacks.add (name);
        const auto file = scratch.folder.getChildFile ("bytes.tmp");
        // The padding is a block of zeros, which compresses to almost nothing. The archive stays
        // small on disk but unpacks to at least paddingBytes.
        writeZip (file, { { "Bass.rumx", bytesOf (presetText ("Bass", {})) },
                          { "exported-pack.xml", manifestBlock (name) },
                          { "Pad.wav", juce::MemoryBlock (paddingBytes, true) } });
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.deleteFile();
        return data;
    }

    juce::File packFile (const juce::String& fileName, const juce::String& packName)
    {
        const auto file = scratch.folder.getChildFile (fileName);
        const auto data = packBytes (packName);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    // Unlike packFile, this records no pack name. Packs placed inside come from packBytes, which
    // has already noted them.
    juce::File zipFile (const juce::String& fileName, const std::vector<Entry>& entries)
    {
        const auto file = scratch.folder.getChildFile (fileName);
        writeZip (file, entries);
        return file;
    }

    /** Zip import folders left in the data folder's "Temp". */
    int zipFoldersLeft() const
    {
        // Looks at direct children only and matches the window's own prefix. It returns 0 as well
        // when "Temp" does not exist.
        return files.dataFolder.getChildFile ("Temp")
            .findChildFiles (juce::File::findDirectories, false, juce::String (MainWindow::zipImportPrefix) + "*")
            .size();
    }

    void drop (const juce::StringArray& paths)
    {
        // The drag is announced only if the window wants the files, as a host would do it. The
        // drop itself is delivered in any case, so that refusing it is tested too.
        if (window().isInterestedInFileDrag (paths))
            window().fileDragEnter (paths, 500, 400);
        window().filesDropped (paths, 500, 400);
    }

    // Returns true at once when no batch is running, so it can also follow a drop that was
    // imported directly or refused.
    bool waitForBatch() { return pumpUntil ([this] { return !window().isImportBatchRunning(); }, 10000); }

    // Puts the rows into one line such as "First.rumxpack=Waiting;", so a single comparison covers
    // names, states and order.
    juce::String rowsText()
    {
        juce::String text;
        for (const auto& row : window().packImportDialog->rows)
            text << row.name << "=" << row.status << ";";
        return text;
    }

    FileManager& files = *FileManager::getInstance();
    ScratchFolder scratch;
    Canary canary;
    juce::StringArray alerts, createdPacks;
};
} // namespace

TEST_F (MainWindowPackDrop, OnlyPackFilesAndZipArchivesAreOfInterest)
{
    const auto pack = packFile ("Mine.rumxpack", "Drop Mine");
    const auto legacy = scratch.folder.getChildFile ("Old.RUMPACK");
    // The content is not a pack at all, yet the file counts as interesting below: interest depends
    // on the path and on the file being there, not on what it holds. The upper-case extension must
    // match too.
    legacy.replaceWithText ("x");
    const auto zip = zipFile ("Bundle.zip", { { "a.txt", bytesOf ("a") } });
    const auto text = scratch.folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    const auto folder = scratch.folder.getChildFile ("Folder.rumxpack");
    folder.createDirectory();

    // One usable file is enough, as the last case shows. A folder with a pack's extension, a file
    // that does not exist and a relative path are turned down although their names fit.
    const std::pair<juce::StringArray, bool> cases[] = {
        { {}, false },
        { { text.getFullPathName() }, false },
        { { folder.getFullPathName() }, false },
        { { scratch.folder.getChildFile ("gone.rumxpack").getFullPathName() }, false },
        { { "relative/Mine.rumxpack" }, false },
        { { pack.getFullPathName() }, true },
        { { legacy.getFullPathName() }, true },
        { { text.getFullPathName(), zip.getFullPathName() }, true },
    };
    for (const auto& [paths, interested] : cases)
        EXPECT_EQ (window().isInterestedInFileDrag (paths), interested) << paths.joinIntoString (",");
}

TEST_F (MainWindowPackDrop, HoveringOpensTheBrowserWithItsDropHintUntilTheDragLeaves)
{
    auto& w = window();
    auto& browser = *w.presetBrowser;
    const juce::StringArray paths { packFile ("Hover.rumxpack", "Drop Hover").getFullPathName() };

    w.fileDragEnter (paths, 10, 10);
    // The browser is opened by the drag itself here, so the exit has to close it and leave the
    // dialog stack empty. The second half opens it beforehand, and then the exit may take away
    // only the hint.
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (browser.dropOverlayShown);
    w.fileDragExit (paths);
    EXPECT_FALSE (browser.dropOverlayShown);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (w.getDialogStack().empty());

    // A browser that was open already stays open.
    w.actionListenerCallback ("show preset dialog");
    w.fileDragEnter (paths, 10, 10);
    w.fileDragExit (paths);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (w.getDialogStack().size(), 1u);
    w.actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, OnePackFileIsImportedWithTheImportersOwnAlert)
{
    drop ({ packFile ("Single.rumxpack", "Drop Single").getFullPathName() });
    // No messages are pumped between the drop and these checks: a single file is imported before
    // filesDropped returns, without rows or a batch.
    EXPECT_FALSE (window().isImportBatchRunning());
    EXPECT_EQ (alerts, juce::StringArray (" \"Drop Single\" Pack Imported!"));
    EXPECT_TRUE (files.presetsFolder.getChildFile ("Drop Single").getChildFile ("Bass.rumx").existsAsFile());
    // The browser opened by the drag stays open after the drop.
    EXPECT_TRUE (window().presetBrowser->isVisible());
    EXPECT_FALSE (window().packImportDialog->isVisible());
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, APackAndAZipOfPacksImportOneRowEachAndTheZipFolderGoes)
{
    const auto first = packFile ("First.rumxpack", "Drop First");
    // Of the four entries two become rows: the plain pack and the one in a subfolder. The "._"
    // entry has a pack's extension but is only a resource fork, and the text file is no pack.
    const auto zip = zipFile ("Two packs.zip", { { "Second.rumxpack", packBytes ("Drop Second") },
                                                 { "._Second.rumxpack", bytesOf ("resource fork") },
                                                 { "More/Third.rumxpack", packBytes ("Drop Third") },
                                                 { "readme.txt", bytesOf ("hi") } });
    const auto broken = scratch.folder.getChildFile ("Broken.rumxpack");
    broken.replaceWithText ("not an archive");
    const auto text = scratch.folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");

    // Four paths give four rows: one for the first pack, two from the zip and one for the broken
    // file. The text file gets none. A file that merely looks like a pack is listed, and fails
    // when its turn comes.
    drop ({ first.getFullPathName(), zip.getFullPathName(), text.getFullPathName(), broken.getFullPathName() });
    auto& dialog = *window().packImportDialog;
    ASSERT_TRUE (window().isImportBatchRunning());
    const auto unpacked = window().getZipImportFolder();
    EXPECT_TRUE (unpacked.isDirectory());
    EXPECT_TRUE (unpacked.isAChildOf (files.dataFolder.getChildFile ("Temp")));
    // The loop has not run yet, so the first row still shows its file name and is waiting.
    EXPECT_EQ (rowsText().upToFirstOccurrenceOf (";", false, false), "First.rumxpack=Waiting");
    ASSERT_EQ (dialog.rows.size(), 4u);
    EXPECT_FALSE (dialog.closeButton->isEnabled());
    EXPECT_TRUE (dialog.isVisible());

    ASSERT_TRUE (waitForBatch());
    EXPECT_EQ (dialog.rows[0].name, "Drop First");
    // The order in which the zip's packs come out is left open, so the two middle rows are checked
    // as a set.
    const juce::StringArray middle { dialog.rows[1].name, dialog.rows[2].name };
    EXPECT_TRUE (middle.contains ("Drop Second") && middle.contains ("Drop Third")) << rowsText();
    // No import succeeded in naming this pack, so its row keeps the file name.
    EXPECT_EQ (dialog.rows[3].name, "Broken.rumxpack");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dialog.rows[(size_t) i].state, PackImportDialog::imported) << rowsText();
    EXPECT_EQ (dialog.rows[3].status, "Failed");
    EXPECT_EQ (dialog.rows[3].state, PackImportDialog::failed);
    EXPECT_TRUE (dialog.finished);
    EXPECT_TRUE (dialog.closeButton->isEnabled());
    // In a batch the rows carry the results, so the importer's own alerts have to stay silent even
    // for the failed file.
    EXPECT_TRUE (alerts.isEmpty());

    // The unpacked copies are gone once the batch ends, but the user's own zip must still be
    // there.
    EXPECT_FALSE (unpacked.exists());
    EXPECT_EQ (zipFoldersLeft(), 0);
    EXPECT_TRUE (zip.existsAsFile());
    snapshot (dialog, "PackImportDialog_finished");

    dialog.closeButton->onClick();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (window().isOnDialogStack (&dialog));
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, RowsShowTheFileNamesWithExtensionsUntilAnImportNamesThePack)
{
    // The inner dot guards against cutting the name at the first one: the row has to show
    // "Bass.v2.rumxpack" in full until the import supplies the pack's name.
    const auto dotted = packFile ("Bass.v2.rumxpack", "Drop Dotted");
    const auto legacy = scratch.folder.getChildFile ("Old Sounds.RUMPACK");
    legacy.replaceWithText ("not an archive");

    drop ({ dotted.getFullPathName(), legacy.getFullPathName() });
    ASSERT_TRUE (window().isImportBatchRunning());
    EXPECT_EQ (rowsText(), "Bass.v2.rumxpack=Waiting;Old Sounds.RUMPACK=Waiting;");
    snapshot (*window().packImportDialog, "PackImportDialog_waiting");

    ASSERT_TRUE (waitForBatch());
    EXPECT_EQ (rowsText(), "Drop Dotted=Imported;Old Sounds.RUMPACK=Failed;");
    window().packImportDialog->closeButton->onClick();
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, HostileZipChangesNothingOutsideAndLeavesNoFolder)
{
    const auto escape = "../../../../" + canary.escape.getFileName();
    // The first entry is a good pack. It must not be imported either, since one entry that points
    // outside refuses the whole archive.
    const auto zip = zipFile ("Hostile.zip", { { "Good.rumxpack", packBytes ("Drop Hostile") },
                                               { "../x", bytesOf ("x") },
                                               { escape, bytesOf ("escaped") } });
    drop ({ zip.getFullPathName() });

    EXPECT_FALSE (window().isImportBatchRunning());
    EXPECT_FALSE (window().packImportDialog->isVisible());
    EXPECT_TRUE (canary.untouched());
    // Zip folders sit directly in "Temp", so "../x" would land at "Temp/x" if it were followed.
    EXPECT_FALSE (files.dataFolder.getChildFile ("Temp").getChildFile ("x").exists());
    EXPECT_FALSE (files.presetsFolder.getChildFile ("Drop Hostile").exists());
    EXPECT_EQ (zipFoldersLeft(), 0);
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, ARefusedZipIsReportedAsOneLineNamingIt)
{
    const auto notAZip = scratch.folder.getChildFile ("Text.zip");
    notAZip.replaceWithText ("not a zip");
    // Two different refusals: an entry whose name leaves the archive, and a file in which no
    // entries can be found.
    const std::pair<juce::File, juce::String> cases[] = {
        { zipFile ("Slip.zip", { { "Good.rumxpack", packBytes ("Drop Slip") }, { "../x", bytesOf ("x") } }),
          "entry ../x names a place outside the archive" },
        { notAZip, ArchiveExtractor::noEntriesProblem },
    };

    for (const auto& [zip, why] : cases)
    {
        // Captured anew for each archive, so every report is compared on its own. The exact match
        // also rules out a second line.
        testing::internal::CaptureStderr();
        drop ({ zip.getFullPathName() });
        const juce::String report (testing::internal::GetCapturedStderr());

        EXPECT_EQ (report, "Rumblix: did not unpack " + zip.getFullPathName() + ": " + why + "\n");
        EXPECT_FALSE (window().isImportBatchRunning());
        EXPECT_EQ (zipFoldersLeft(), 0);
    }
    EXPECT_FALSE (files.presetsFolder.getChildFile ("Drop Slip").exists());
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, ADropWhileABatchRunsIsRefusedAndCloseWaitsForTheEnd)
{
    auto& w = window();
    auto& dialog = *w.packImportDialog;
    // Starts the batch without a drop. Nothing is pumped until waitForBatch(), so both rows are
    // still waiting during the checks that follow.
    w.importPackFiles ({ packFile ("One.rumxpack", "Drop One"), packFile ("Two.rumxpack", "Drop Two") });
    ASSERT_TRUE (w.isImportBatchRunning());

    const juce::StringArray late { packFile ("Late.rumxpack", "Drop Late").getFullPathName(),
                                   packFile ("Later.rumxpack", "Drop Later").getFullPathName() };
    EXPECT_FALSE (w.isInterestedInFileDrag (late));
    // The window said no to the drag, but the files are passed in anyway, once as a drop and once
    // through importPackFiles. Both ways have to leave the running batch and its rows alone.
    w.filesDropped (late, 0, 0);
    w.importPackFiles ({ juce::File (late[0]) });
    EXPECT_EQ (rowsText(), "One.rumxpack=Waiting;Two.rumxpack=Waiting;");

    // Before the end neither "Close" nor a click beside the panel closes the dialog.
    dialog.closeButton->onClick();
    dialog.mouseDown (eventFor (dialog, juce::Point<float> (5.0f, 5.0f)));
    EXPECT_TRUE (dialog.isVisible());

    ASSERT_TRUE (waitForBatch());
    EXPECT_EQ (rowsText(), "Drop One=Imported;Drop Two=Imported;");
    EXPECT_FALSE (files.presetsFolder.getChildFile ("Drop Late").exists());
    // The same click that was ignored during the batch closes the dialog now, so it was the
    // running batch that held it open.
    dialog.mouseDown (eventFor (dialog, juce::Point<float> (5.0f, 5.0f)));
    EXPECT_TRUE (w.getDialogStack().empty());
    settle();
}

TEST_F (MainWindowPackDrop, ClosingTheEditorMidBatchStopsTheStepsAndRemovesTheZipFolder)
{
    const auto zip = zipFile ("Gone.zip", { { "A.rumxpack", packBytes ("Drop Gone A") },
                                            { "B.rumxpack", packBytes ("Drop Gone B") } });
    // Two packs are needed, because a single one would be imported at once and leave no batch to
    // interrupt.
    window().filesDropped ({ zip.getFullPathName() }, 0, 0);
    ASSERT_TRUE (window().isImportBatchRunning());
    const auto unpacked = window().getZipImportFolder();
    ASSERT_TRUE (unpacked.isDirectory());

    deleteEditor();
    // Any step still queued for the deleted window would run during this time and either crash or
    // import a pack.
    pump (200);
    EXPECT_FALSE (unpacked.exists());
    EXPECT_EQ (zipFoldersLeft(), 0);
    // The editor went before the first step ran, so not even the first pack may exist.
    EXPECT_FALSE (files.presetsFolder.getChildFile ("Drop Gone A").exists());
}

namespace
{
/** The alert window on the desktop whose title holds the text, if any. */
juce::AlertWindow* findQuestion (const juce::String& titlePart)
{
    // The question is found among the desktop's top-level windows by its component name, which for
    // a JUCE alert window is its title. The first match wins, so the text must be specific enough
    // to tell two questions apart.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            alert != nullptr && alert->getName().contains (titlePart))
            return alert;
    return nullptr;
}
} // namespace

TEST_F (MainWindowPackDrop, ABatchAsksOnceAboutEachPackOfTheUsersItWouldOverwriteAndKeepsTheirFiles)
{
    // Two packs of the user's that dropped archives of the same names would overwrite.
    const juce::StringArray mine { "Drop Mine A", "Drop Mine B" };
    // The pack's name serves as the uuid, so the two presets differ from each other and from the
    // archive's one. Overwriting either of them shows up in the text comparison at the end.
    const auto usersBass = [] (const juce::String& pack)
    { return "<PRESET name=\"Bass\" uuid=\"" + pack + "\"><PARAMS/><SYNTH/></PRESET>"; };
    for (const auto& name : mine)
    {
        createdPacks.add (name);
        const auto folder = files.presetsFolder.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + name + "\"/>"));
        ASSERT_TRUE (folder.getChildFile ("Bass.rumx").replaceWithText (usersBass (name)));
    }
    // "Keep Both" imports under this free name, which packFile does not record, so it is added by
    // hand for the clean-up.
    createdPacks.add ("Drop Mine A 2");

    // The window's own question, counted.
    window();
    // The main window has to exist by now, because the question is its own; the check below makes
    // sure that it is installed before it is wrapped.
    auto& importer = processor().getPackImporter();
    ASSERT_NE (importer.askAboutExistingPack, nullptr);
    juce::StringArray asked;
    // The lambda keeps a copy of the window's question, taken before the setter replaces it, so it
    // counts the call and still shows the real window. The setter restores the original when the
    // test ends. The list is declared first and so outlives the function that refers to it.
    const juce::ScopedValueSetter<PackImporter::ExistingPackQuestion> counting (
        importer.askAboutExistingPack,
        [&asked, windowsQuestion = importer.askAboutExistingPack] (const juce::String& name, const juce::String& freeName,
                                                                   std::function<void (PackImporter::Existing)> answer)
        {
            asked.add (name + "|" + freeName);
            windowsQuestion (name, freeName, std::move (answer));
        });

    // Only the first two names are taken already. The third pack has to go through without a
    // question.
    drop ({ packFile ("A.rumxpack", mine[0]).getFullPathName(), packFile ("B.rumxpack", mine[1]).getFullPathName(),
            packFile ("New.rumxpack", "Drop New").getFullPathName() });

    // Each question is answered with a click on one of its buttons.
    const auto answer = [this] (const juce::String& pack, const juce::String& button)
    {
        // ASSERT in a lambda leaves only the lambda, not the test; a question that never appears
        // is then also caught by the comparisons after the batch.
        ASSERT_TRUE (pumpUntil ([&] { return findQuestion (pack) != nullptr; }, 5000)) << pack;
        auto* question = findQuestion (pack);
        if (button == "Keep Both")
            snapshot (*question, "PackImport_existingPackQuestion");
        juce::Button* chosen = nullptr;
        for (auto* child : question->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == button)
                chosen = b;
        ASSERT_NE (chosen, nullptr) << button;
        click (*chosen);
        // Waits until this question has closed before the next answer is given, so that a click
        // cannot go to a window on its way out.
        ASSERT_TRUE (pumpUntil ([&] { return findQuestion (pack) == nullptr; }, 5000));
    };
    // The quotes are part of the search text, so "Drop Mine A" cannot match a title that names
    // "Drop Mine A 2".
    answer ("\"Drop Mine A\"", "Keep Both");
    answer ("\"Drop Mine B\"", "Cancel");

    ASSERT_TRUE (waitForBatch());
    // One entry per conflicting pack, in batch order, each with the free name offered for it. A
    // pack that was asked about twice would appear twice.
    EXPECT_EQ (asked, juce::StringArray ({ "Drop Mine A|Drop Mine A 2", "Drop Mine B|Drop Mine B 2" }));
    EXPECT_EQ (rowsText(), "Drop Mine A 2=Imported;Drop Mine B=Cancelled;Drop New=Imported;");
    EXPECT_TRUE (alerts.isEmpty());
    for (const auto& name : mine)
    {
        const auto folder = files.presetsFolder.getChildFile (name);
        EXPECT_EQ (folder.getChildFile ("Bass.rumx").loadFileAsString(), usersBass (name));
        EXPECT_EQ (folder.getChildFile ("pack.xml").loadFileAsString(), "<PACK name=\"" + name + "\"/>");
        // The user's folder holds just the two files written above, so nothing from the archive
        // was added to it.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }
    // The kept copy: the archive's preset under an identity of its own.
    const auto kept = files.presetsFolder.getChildFile ("Drop Mine A 2/Bass.rumx").loadFileAsString();
    // The copy gets a new identity, which is left out on both sides so that the rest of the preset
    // can be compared exactly.
    EXPECT_EQ (withoutIdentity (kept), withoutIdentity (presetText ("Bass", {})));
    EXPECT_FALSE (files.presetsFolder.getChildFile ("Drop Mine B 2").exists());
    snapshot (*window().packImportDialog, "PackImportDialog_keptAndCancelled");

    window().packImportDialog->closeButton->onClick();
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, AZipDropLeavesNoEmptyTempFolderWhateverItHeld)
{
    const auto temp = files.dataFolder.getChildFile ("Temp");
    // One archive holds a pack and the other none, so the clean-up is checked both when something
    // is imported and when there is nothing to import.
    const juce::File zips[] = {
        zipFile ("One pack.zip", { { "Only.rumxpack", packBytes ("Drop Only") } }),
        zipFile ("No packs.zip", { { "readme.txt", bytesOf ("hi") } }),
    };

    for (const auto& zip : zips)
    {
        // Starting without the folder means that a "Temp" found afterwards can only have come from
        // this drop.
        temp.deleteRecursively();
        drop ({ zip.getFullPathName() });
        ASSERT_TRUE (waitForBatch());
        EXPECT_FALSE (temp.exists()) << zip.getFileName();
    }
    EXPECT_TRUE (files.presetsFolder.getChildFile ("Drop Only").isDirectory());
    window().actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowPackDrop, PacksThatPassTheirOwnCapsButNotOneTotalWriteNothingAndAreReportedOnce)
{
    // Three packs of 24 MB each, each far under the 64 MB floor of its own cap, in files
    // of a few kilobytes: 72 MB in all, over the 64 MB a drop of that size may unpack to.
    constexpr size_t padding = 24 << 20;
    juce::StringArray names;
    std::vector<Entry> packs;
    for (int i = 0; i < 3; ++i)
    {
        names.add ("Drop Heavy " + juce::String (i));
        packs.push_back ({ "Heavy " + juce::String (i) + ".rumxpack", packBytes (names[i], padding) });
    }
    auto looseFile = [this] (const Entry& pack)
    {
        const auto file = scratch.folder.getChildFile (pack.first);
        file.replaceWithData (pack.second.getData(), pack.second.getSize());
        return file.getFullPathName();
    };
    const auto zip = zipFile ("Heavy.zip", packs).getFullPathName();
    // On its own this zip would stay within the limit at 48 MB. It is the loose third pack that
    // takes the drop over, so the total has to span zips and loose files.
    const auto zipOfTwo = zipFile ("Two heavy.zip", { packs[0], packs[1] }).getFullPathName();

    // The same three packs in three shapes: all in one zip, split between a zip and a loose file,
    // and all loose. Each has to be refused as a whole.
    const juce::StringArray drops[] = {
        { zip },
        { zipOfTwo, looseFile (packs[2]) },
        { looseFile (packs[0]), looseFile (packs[1]), looseFile (packs[2]) },
    };
    const auto temp = files.dataFolder.getChildFile ("Temp");
    for (const auto& paths : drops)
    {
        SCOPED_TRACE (paths.joinIntoString (","));
        alerts.clear();
        testing::internal::CaptureStderr();
        drop (paths);
        const juce::String report (testing::internal::GetCapturedStderr());

        EXPECT_FALSE (window().isImportBatchRunning());
        // Nothing should be running, but if a batch were started after all, this lets it finish,
        // so that the folder checks below would catch what it wrote.
        waitForBatch();
        const auto others = paths.size() > 1 ? " and the files dropped with it" : "";
        // The report names the first path only and mentions the others in general, so a drop of
        // three files still gives one line.
        EXPECT_EQ (report, "Rumblix: did not import " + paths[0] + others + ": its packs unpack to more than "
                               + juce::String (64 << 20) + " bytes in all, the most a drop of its size may hold\n");
        // Exactly one title for the whole drop, not one for each pack.
        EXPECT_EQ (alerts, juce::StringArray (PackMessages::failureTitle));
        for (const auto& name : names)
        {
            EXPECT_FALSE (files.presetsFolder.getChildFile (name).exists()) << name;
            EXPECT_FALSE (files.samplesFolder.getChildFile (name).exists()) << name;
        }
        EXPECT_FALSE (temp.exists());
    }
    window().actionListenerCallback ("hide all dialogs");
    settle();
}
