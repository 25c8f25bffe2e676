/*
 * Drives pack import and export through JUCE's own file dialogs and alert windows with simulated
 * clicks and key presses. The file dialog tests swap the importer's or exporter's showAlert for a
 * recorder, open a chooser, wait for the modal dialog and press its button, then pump the message
 * loop until a recorded alert shows that the work has ended. The last test skips the file dialogs
 * and checks which alert function a new editor leaves in place. Packs land in the FileManager's
 * real folders, so tests that make them name them in createdPacks for TearDown to delete.
 */
#include "support/GuiFixture.h"

#include "library/PackFixtures.h"

#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PackExporter.h"
#include "library/PackImporter.h"
#include "ui/browser/PackAlerts.h"
#include "ui/browser/PackExportChooser.h"
#include "ui/browser/PackImportChooser.h"

#include <cstdlib>
#include <optional>
#include <string>

using namespace PackFixtures;

namespace
{
/** The pack import's and export's file dialogs (JUCE's own, as without a system one)
    and alert windows, on the real processor's importer and exporter. */
struct PackDialogsGui : public rumblix::test::GuiFixture
{
    // Runs after a failed ASSERT too, so a dialog may still be open and a pack half written.
    // Dialogs are closed first, while the processor and editor still exist.
    void TearDown() override
    {
        // Modal components can be stacked, so this repeats until none is left. Result 0 means
        // cancelled in JUCE's dialogs, and the pump lets their callbacks run before the next look.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            pump (20);
        }
        // A name is deleted under both roots, whether or not that pack had samples.
        for (const auto& name : createdPacks)
        {
            files.presetsFolder.getChildFile (name).deleteRecursively();
            files.samplesFolder.getChildFile (name).deleteRecursively();
        }
        GuiFixture::TearDown();
    }

    // A system dialog is not a juce::Component, so waitForModal could not find it and the
    // simulated keys could not reach it.
    bool canShowDialogs()
    {
        return hasDisplay() && ! juce::FileChooser::isPlatformDialogAvailable();
    }

    // Gives a dialog that opens asynchronously up to 3 seconds. Returns null when none appears, so
    // callers check the result before using it.
    juce::Component* waitForModal()
    {
        juce::Component* modal = nullptr;
        pumpUntil ([&modal] { return (modal = juce::Component::getCurrentlyModalComponent()) != nullptr; }, 3000);
        return modal;
    }

    /** Types the file's path into the dialog's file field as a user does, then presses the button. */
    void choose (juce::Component& dialog, const juce::File& file, const juce::String& buttonText)
    {
        auto* field = fileField (dialog);
        // An ASSERT in this helper leaves only the helper. The calling test goes on to its own
        // wait for an alert.
        ASSERT_NE (field, nullptr);
        auto* peer = dialog.getPeer();
        ASSERT_NE (peer, nullptr);

        click (*field);
        pump (20);
        // Keys given to the peer go to the component with keyboard focus, so without this check
        // the path could be typed elsewhere.
        ASSERT_TRUE (field->hasKeyboardFocus (false));
        // Selects the whole text so that the path replaces a proposed name such as "Chosen
        // Export.rumxpack" instead of being inserted into it.
        peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        for (auto character : file.getFullPathName())
            peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        // Checked before Return, because the browser then splits the path and leaves only the file
        // name in the field.
        EXPECT_EQ (field->getText(), file.getFullPathName());
        // Return makes the file browser take the typed path: it moves to the parent folder and
        // keeps the file as the choice that the button confirms.
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pump (20);

        auto* button = buttonNamed (dialog, buttonText);
        ASSERT_NE (button, nullptr);
        click (*button);
    }

    // Records each alert as one "title|message" string. The function captures this fixture, so it
    // must not stay in the importer or exporter after the test.
    PackMessages::Shower recorder()
    {
        return [this] (const juce::String& title, const juce::String& message) { alerts.add (title + "|" + message); };
    }

    // Searches depth first, starting with the root itself, and returns the first component of the
    // type or a class derived from it, or null.
    template <typename Type>
    static Type* findChild (juce::Component& root)
    {
        if (auto* found = dynamic_cast<Type*> (&root))
            return found;
        for (auto* child : root.getChildren())
            if (auto* found = findChild<Type> (*child))
                return found;
        return nullptr;
    }

    /** HOME points at a folder for the scope (the desktop folder is found below it). */
    struct ScopedHome
    {
        // The environment belongs to the whole process, so the old value is saved before it is
        // overwritten.
        explicit ScopedHome (const juce::File& home)
        {
            if (const auto* now = std::getenv ("HOME"))
                previous = now;
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }
        // A HOME that was not set is removed again rather than left as an empty string.
        ~ScopedHome()
        {
            if (previous)
                ::setenv ("HOME", previous->c_str(), 1);
            else
                ::unsetenv ("HOME");
        }
        // Empty when HOME was not set at all, which differs from being set to an empty string.
        std::optional<std::string> previous;
    };

    FileManager& files = *FileManager::getInstance();
    ScratchFolder scratch;
    // Names go into createdPacks before their folders are made, so TearDown finds them even if the
    // test stops early.
    juce::StringArray alerts, createdPacks;
};
} // namespace

TEST_F (PackDialogsGui, TheImportDialogImportsTheChosenArchive)
{
    if (! canShowDialogs())
        GTEST_SKIP() << "needs an X display and no system file dialog";

    auto& importer = processor().getPackImporter();
    // Puts the former showAlert back on every way out of the test, a failed ASSERT included.
    const juce::ScopedValueSetter<PackMessages::Shower> recording (importer.showAlert, recorder());
    createdPacks.add ("Chosen Import");
    const auto archive = scratch.folder.getChildFile ("Chosen.rumxpack");
    // The archive is called "Chosen" but its manifest says "Chosen Import", and the checks below
    // expect the manifest's name for the pack and its folder.
    writeZip (archive, { { "Bass.rumx", bytesOf (presetText ("Bass", {})) },
                         { "exported-pack.xml", manifestBlock ("Chosen Import") } });

    PackImportChooser chooser;
    // Returns while the dialog is still open, so the chooser stays in scope until the import has
    // reported.
    chooser.open (importer);
    auto* dialog = waitForModal();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Choose the pack you want to import...");
    choose (*dialog, archive, "Open");

    // The alert is the sign that the import has ended; the files are looked at only after it.
    ASSERT_TRUE (pumpUntil ([this] { return ! alerts.isEmpty(); }, 5000));
    EXPECT_EQ (alerts, juce::StringArray (" \"Chosen Import\" Pack Imported!|You can find the sounds in the browser, "
                                          "just click on the tag with the name of the Pack"));
    EXPECT_TRUE (files.presetsFolder.getChildFile ("Chosen Import/Bass.rumx").existsAsFile());
}

TEST_F (PackDialogsGui, TheExportDialogProposesThePacksArchiveAndWritesTheChosenFile)
{
    if (! canShowDialogs())
        GTEST_SKIP() << "needs an X display and no system file dialog";

    auto& exporter = processor().getPackExporter();
    const juce::ScopedValueSetter<PackMessages::Shower> recording (exporter.showAlert, recorder());
    createdPacks.add ("Chosen Export");
    const auto packFolder = files.presetsFolder.getChildFile ("Chosen Export");
    ASSERT_TRUE (packFolder.createDirectory().wasOk());
    ASSERT_TRUE (packFolder.getChildFile ("A.rumx").replaceWithText (presetText ("A", {})));
    const auto target = scratch.folder.getChildFile ("Exported.rumxpack");

    PackExportChooser chooser;
    chooser.open (exporter, "Chosen Export");
    auto* dialog = waitForModal();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Choose where to export the pack...");
    ASSERT_NE (fileField (*dialog), nullptr);
    // Read before choose, which overwrites the proposed name.
    EXPECT_EQ (fileField (*dialog)->getText(), "Chosen Export.rumxpack");
    choose (*dialog, target, "Save");

    ASSERT_TRUE (pumpUntil ([this] { return ! alerts.isEmpty(); }, 5000));
    EXPECT_EQ (alerts, juce::StringArray (" \"Chosen Export\" Pack Exported!|You can find it here: "
                                          + target.getFullPathName()));
    juce::ZipFile zip (target);
    // The pack folder holds one preset, so the other entry is one the exporter adds.
    ASSERT_EQ (zip.getNumEntries(), 2);
    EXPECT_EQ (zip.getEntry (0)->filename, "A.rumx");
}

TEST_F (PackDialogsGui, TheExportDialogStartsOnTheDesktopOrOnTheHomeFolderOfAnAccountWithoutOne)
{
    if (! canShowDialogs())
        GTEST_SKIP() << "needs an X display and no system file dialog";

    auto& exporter = processor().getPackExporter();
    const juce::ScopedValueSetter<PackMessages::Shower> recording (exporter.showAlert, recorder());
    createdPacks.add ("Home Export");
    const auto packFolder = files.presetsFolder.getChildFile ("Home Export");
    ASSERT_TRUE (packFolder.createDirectory().wasOk());
    ASSERT_TRUE (packFolder.getChildFile ("A.rumx").replaceWithText (presetText ("A", {})));

    struct Case
    {
        const char* account;
        bool hasDesktop;
    };
    for (const auto& c : { Case { "an account with a desktop folder", true }, Case { "a fresh account", false } })
    {
        SCOPED_TRACE (c.account);
        // Each case gets a fresh folder, "home" and then "home2", so the Desktop made for the
        // first case cannot show up in the second.
        const auto home = scratch.folder.getNonexistentChildFile ("home", {}, false);
        ASSERT_TRUE (home.createDirectory().wasOk());
        if (c.hasDesktop)
        {
            ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory().wasOk());
        }
        const auto expectedFolder = c.hasDesktop ? home.getChildFile ("Desktop") : home;
        // Has to be in place before the chooser opens, as the start folder is found through HOME.
        const ScopedHome scopedHome (home);
        // Without this the second case's wait would end at once on the first case's alert.
        alerts.clear();

        PackExportChooser chooser;
        chooser.open (exporter, "Home Export");
        auto* dialog = waitForModal();
        ASSERT_NE (dialog, nullptr);
        auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot().getFullPathName(), expectedFolder.getFullPathName());

        // Saving under the proposed name writes the archive there.
        auto* save = buttonNamed (*dialog, "Save");
        ASSERT_NE (save, nullptr);
        click (*save);
        ASSERT_TRUE (pumpUntil ([this] { return ! alerts.isEmpty(); }, 5000));
        const auto archive = expectedFolder.getChildFile ("Home Export.rumxpack");
        EXPECT_EQ (alerts, juce::StringArray (" \"Home Export\" Pack Exported!|You can find it here: "
                                              + archive.getFullPathName()));
        EXPECT_TRUE (archive.existsAsFile());
    }
}

TEST_F (PackDialogsGui, AnEditorShowsWhatImportsAndExportsReportInAlertWindows)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    auto& importer = processor().getPackImporter();
    auto& exporter = processor().getPackExporter();
    const auto nowhere = scratch.folder.getChildFile ("nothing.rumxpack");

    struct Case
    {
        const char* what;
        std::function<void()> report;
        juce::String title;
    };
    // No archive is needed: the export names a pack that does not exist, and the import results
    // are handed straight to showResult.
    const std::vector<Case> cases {
        { "a failed export", [&] { exporter.exportPackTo ("No Such Pack", nowhere); }, "Oops!" },
        { "an import", [&] { importer.showResult (PackImporter::imported, "Shown Pack"); },
          " \"Shown Pack\" Pack Imported!" },
        { "a failed import", [&] { importer.showResult (PackImporter::failed, {}); }, "Oops!" },
    };

    // Before any editor, reports go nowhere; the editor brings the alert windows.
    deleteEditor();
    // The processor outlives its editor and keeps these functions. They are emptied after the old
    // editor is gone and before the new one is made, so what is found later came from the new
    // editor.
    importer.showAlert = nullptr;
    exporter.showAlert = nullptr;
    editor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.report();
        // Null both when no modal window came and when it is not an alert window.
        auto* alert = dynamic_cast<juce::AlertWindow*> (waitForModal());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), c.title);
        auto* ok = buttonNamed (*alert, "OK");
        ASSERT_NE (ok, nullptr);
        click (*ok);
        // The next case must not start while this alert is up, or waitForModal would return the
        // old window.
        EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000));
    }

    // A shower put there before the editor stays.
    deleteEditor();
    importer.showAlert = recorder();
    exporter.showAlert = recorder();
    editor();
    for (const auto& c : cases)
        c.report();
    // Gives an unwanted alert window time to open before its absence is checked.
    pump (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // One entry for each case of the second loop; the first loop's reports went to windows and
    // were not recorded.
    EXPECT_EQ (alerts.size(), 3);

    // Replaces the recorders, which point into this fixture.
    importer.showAlert = PackAlerts::showAlertWindow;
    exporter.showAlert = PackAlerts::showAlertWindow;
}
