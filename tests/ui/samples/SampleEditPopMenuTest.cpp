/*
 * Checks the sample edit menu mainly by reading its built rows and calling their actions directly,
 * without opening a window. The fixture builds the menu for one reverse parameter and swaps its
 * reveal callback for one that collects files. A case sets a parameter or loads a sample, chooses
 * a row by its text, then looks at the parameter, the main window's dialog or the collected files.
 * The last case opens the menu and counts pixels in its window.
 */
#include "SampleTestSupport.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/FileManager.h"
#include "engine/processor/ParamManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/samples/EditSampleDialog.h"
#include "ui/samples/SampleEditPopMenu.h"

namespace
{
using rumblix::test::ListedSampleFile;
const juce::String reverseID { "synth0-voice0-Sampler1-reverse" };

struct SampleEditPopMenuTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& reverse() { return *processor().getParamManager().getParameter (reverseID); }

    SampleEditPopMenu& make()
    {
        menu = std::make_unique<SampleEditPopMenu> (reverseID, ed());
        // Replaced before a row can be chosen, so a reveal is recorded here instead of opening a
        // file manager.
        menu->revealFile = [this] (const juce::File& f) { revealed.add (f); };
        // The rows show the parameter as it was at the last update(), so a test that changes the
        // value must call update() again to see the new text.
        menu->update();
        return *menu;
    }

    /** The rows as "text" (headers as "[text]"), each action found by its text. */
    juce::StringArray rows()
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSectionHeader ? "[" + item.text + "]" : item.text);
            if (! item.isSectionHeader)
            {
                // JUCE gives -1 to an item made from text without an ID, so the row works through
                // its action and not through a result number.
                EXPECT_EQ (item.itemID, -1) << item.text;
            }
        }
        return texts;
    }

    // Runs the action of the first row with this text on the calling thread. It returns void
    // because ASSERT_TRUE and FAIL leave by a plain return, after which the calling test goes on.
    void choose (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
            if (it.getItem().text == text)
            {
                ASSERT_TRUE (it.getItem().action != nullptr);
                it.getItem().action();
                return;
            }
        FAIL() << "no row " << text;
    }

    // Counts by type among the direct children rather than through editSampleDialog, so a dialog
    // left behind after that pointer moved on is still counted.
    int metadataDialogsInMainWindow()
    {
        int n = 0;
        for (auto* c : ed().getMainWindow().getChildren())
            n += dynamic_cast<EditSampleDialog*> (c) != nullptr ? 1 : 0;
        return n;
    }

    // Order matters: the dialog leaves the dialog stack and the child list while its pointer is
    // still valid, and only then is destroyed. The menu was built with the editor, so it goes
    // before the base class cleans up.
    void TearDown() override
    {
        reverse().setValueNotifyingHost (0.0f);
        auto& mainWindow = ed().getMainWindow();
        if (mainWindow.editSampleDialog != nullptr)
        {
            mainWindow.removeDialog (mainWindow.editSampleDialog.get());
            mainWindow.removeChildComponent (mainWindow.editSampleDialog.get());
            mainWindow.editSampleDialog.reset();
        }
        menu.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<SampleEditPopMenu> menu;
    juce::Array<juce::File> revealed;
};
} // namespace

TEST_F (SampleEditPopMenuTest, PlayDirectionRowSwitchesReverseAsAHostGesture)
{
    reverse().setValueNotifyingHost (0.0f);
    make();
    EXPECT_EQ (rows(), juce::StringArray ("[Edit:]", "Play Reverse", "Edit Sample Metadata", "Show in File Manager"));

    // Attached after the value is reset and the menu built, so it logs only what the row itself
    // does.
    rumblix::test::GestureLog log (&reverse());
    choose ("Play Reverse");
    EXPECT_EQ (reverse().getValue(), 1.0f);
    // A host needs the value change enclosed by begin and end to treat it as one user gesture.
    EXPECT_EQ (log.events(), "begin value end");

    menu->update();
    EXPECT_EQ (rows()[1], "Play Forward");
    log.clear();
    choose ("Play Forward");
    EXPECT_EQ (reverse().getValue(), 0.0f);
    EXPECT_EQ (log.events(), "begin value end");
}

TEST_F (SampleEditPopMenuTest, StaleRowActsOnTheValueItWasBuiltWith)
{
    reverse().setValueNotifyingHost (0.0f);
    make();
    reverse().setValueNotifyingHost (1.0f); // changed while the menu was built
    // The row was built at 0 and therefore sets 1, which leaves the value at 1. An action that
    // flipped the current value would give 0 here.
    choose ("Play Reverse");
    EXPECT_EQ (reverse().getValue(), 1.0f);
}

TEST_F (SampleEditPopMenuTest, MetadataTwiceLeavesOneShownDialog)
{
    make();
    auto& mainWindow = ed().getMainWindow();
    choose ("Edit Sample Metadata");
    auto* first = mainWindow.editSampleDialog.get();
    ASSERT_NE (first, nullptr);
    // Chosen again while the first dialog is still open. Reusing it or replacing it would both
    // pass, as long as a single child remains and it is on the dialog stack.
    choose ("Edit Sample Metadata");

    EXPECT_EQ (metadataDialogsInMainWindow(), 1);
    ASSERT_NE (mainWindow.editSampleDialog, nullptr);
    EXPECT_TRUE (mainWindow.isOnDialogStack (mainWindow.editSampleDialog.get()));
}

TEST_F (SampleEditPopMenuTest, RevealShowsOnlyAnExistingSampleFile)
{
    auto& synth = processor().getSynthManager();
    ListedSampleFile outside (processor(), "reveal-outside");
    // Built once, with no update() between the loads below, yet each choice must reveal the sample
    // loaded at that moment.
    make();

    synth.clearSample();
    choose ("Show in File Manager");
    EXPECT_TRUE (revealed.isEmpty()) << "no sample loaded";

    outside.load (60); // original_path set: the user's own file
    choose ("Show in File Manager");
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], outside.file);

    // A library file: "Samples" + local_path.
    auto& samples = processor().getSampleManager();
    const auto libraryFile = FileManager::getInstance()->samplesFolder.getChildFile ("RevealTest/root.wav");
    libraryFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (outside.file.copyFileTo (libraryFile));
    {
        // The list is edited in place through references, so its lock is held for the whole loop.
        const juce::ScopedLock sl (samples.listLock);
        for (auto& d : samples.sampleList)
            if (d.uuid == outside.uuid)
            {
                d.original_path = {};
                d.local_path = "/RevealTest/root.wav";
            }
    }
    // Loaded again so that the changed paths are the ones in use.
    outside.load (60);
    revealed.clear();
    choose ("Show in File Manager");
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], libraryFile);

    libraryFile.getParentDirectory().deleteRecursively(); // gone since it was loaded
    revealed.clear();
    choose ("Show in File Manager");
    EXPECT_TRUE (revealed.isEmpty());
}

namespace
{
// Adds nothing to its base; the separate name gives the test that opens a window its own suite,
// which a test filter can pick or leave out.
struct SampleEditPopMenuGui : public SampleEditPopMenuTest
{
};
} // namespace

TEST_F (SampleEditPopMenuGui, ShownMenuListsTheRows)
{
    reverse().setValueNotifyingHost (1.0f);
    auto& m = make();
    auto& mainWindow = ed().getMainWindow();
    hover (mainWindow);
    m.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                         { mainWindow.getScreenX() + 300, mainWindow.getScreenY() + 300, 1, 1 }),
                     [] (int) {});

    // The menu's window, painted as soon as it shows (other desktop windows come and go).
    juce::Component* window = nullptr;
    // Takes the first showing desktop component, searched from the highest index down, that is not
    // the main window and is narrower than 600 pixels. The pointer is cleared on each poll so that
    // a window closed in between is not kept.
    const auto findMenu = [&]
    {
        window = nullptr;
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c != mainWindow.getTopLevelComponent() && c->isShowing() && c->getWidth() < 600)
                return (window = c) != nullptr;
        return false;
    };
    ASSERT_TRUE (pumpUntil (findMenu));
    const auto image = snapshot (*window, "sample-edit-menu");
    EXPECT_GT (countPixelsUnlike (image, ThemePalette::windowBackground), 100); // the rows' text

    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the message loop finish closing the menu before TearDown destroys it.
    pump (50);
}
