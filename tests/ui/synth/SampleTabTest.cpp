/*
 * Checks a sample tab's view switching, title labels, file drops, relinking and refusal notes
 * against a processor's real sample and synth managers. A test typically builds a tab, changes the
 * library or the sound through a manager, a drop or a click, then looks at which view is visible
 * and what the library holds. The managers' state outlives a single step, so helpers collect the
 * uuids of new rows and the tear-downs clear the sampler. Direct messages on the message thread
 * take effect at once, while changes from other threads or from pool jobs need the message loop
 * pumped before they can be checked.
 */
#include "ui/synth/SampleTab.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/samples/LoadSampleDialog.h"
#include "ui/samples/MissingSampleDialog.h"
#include "ui/samples/SampleComboBox.h"
#include "ui/samples/SampleEditor.h"
#include "ui/synth/PanelSwitcher.h"
#include "ui/synth/SoundPanel.h"
#include "ui/synth/SynthPanel.h"
#include "ui/browser/IconTextButton.h"
#include "tests/ui/samples/SampleLibraryFixture.h"
#include "tests/ui/samples/SampleTestFiles.h"
#include "shared/identifiers/SettingsIDs.h"
#include "support/FlacTestFile.h"
#include "support/AudioCallbackThread.h"
#include "OfflineRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace
{
/** A PCM WAV written field by field, so its header can say what no writer would. */
juce::File writeWavWithHeader (const juce::File& file, int channels, juce::uint32 rate, int bits, int frames)
{
    // The samples are written as 16-bit whatever the bits argument claims, so the data size uses
    // two bytes per sample: 4410 mono frames give 8820 bytes, even when the header says 12 or 64
    // bits.
    const int dataBytes = frames * channels * 2;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own eight-byte header: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk's header make 36. With 8820 data bytes the field holds 8856.
    out.writeInt (36 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    // Format tag 1 is plain PCM. The fields after it come straight from the arguments, so a zero
    // rate or zero depth ends up in the header as given.
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    // Byte rate and block size are worked out from the claimed depth in whole-number arithmetic.
    // For 44100 Hz mono at 12 bits they become 66150 and 1, since 12 / 8 rounds down; at 0 bits
    // both are zero.
    out.writeInt ((int) rate * channels * bits / 8);
    out.writeShort ((short) (channels * bits / 8));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (int i = 0; i < frames * channels; ++i)
        out.writeShort ((short) (8000.0 * std::sin (0.05 * i)));
    // Replaces earlier contents, so a file of the same name from before does not leave bytes
    // behind.
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// Fixture for tests that don't depend on the order of the library's rows. Each test makes its own
// tab, usually on the stack, so the tab is gone before TearDown clears the sampler.
class SampleTabTest : public rumblix::test::GuiFixture
{
protected:
    // Clears the sampler and the missing flag while the processor can still be reached, then lets
    // the base fixture finish. A flag left set would make a tab that refreshes show the missing
    // view.
    void TearDown() override
    {
        processor().getSynthManager().clearSample();
        processor().getSampleManager().sampleNotFound = false;
        GuiFixture::TearDown();
    }
    // The cast is to a reference, so an editor of another type throws std::bad_cast instead of
    // giving a null pointer.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    SampleManager& samples() { return processor().getSampleManager(); }
    SynthManager& synth() { return processor().getSynthManager(); }
    // A text picture of library and sampler together. Tests take it before and after an action and
    // compare the two to show that nothing changed.
    juce::String state() { return rumblix::test::libraryState (samples(), synth()); }

    /** Rows whose name is one of the files' names, to be removed after the test. */
    void forgetRowsOf (const juce::StringArray& names)
    {
        // The list is reloaded directly first, so rows imported a moment ago are seen. Matching is
        // by name alone, and the uuids are appended to those from earlier calls, so tests that
        // count them do so right after the first call.
        samples().loadSampleList (orv::MessageBroadcaster::direct);
        for (int i = 0; i < samples().getNumSamples(); ++i)
            if (names.contains (samples().getSample (i).name))
                sources.rowsToRemove.add (samples().getSample (i).uuid);
    }

    /** Makes the row's file missing and loads it: the tab shows the missing view. */
    void loadMissing (const juce::String& uuid)
    {
        // The row points at a file that is not created here, which is what makes the sample
        // missing. The list has to be reloaded before the load, or the new uuid would not be found
        // in it and the panel would have no library entry to show.
        sources.addRow (uuid, "/Imported/" + uuid + ".wav");
        samples().loadSampleList (orv::MessageBroadcaster::direct);
        synth().loadSampleByUuid (uuid, -1, false);
    }

    // Owns the folder of source files and the uuids of rows to remove. As a member it is destroyed
    // after TearDown has run.
    rumblix::test::SampleSources sources;

    // Counts the visible views, from 0 to 3; a correct tab gives 1. It reads each view's own
    // visible flag, so the tab need not be on the desktop.
    static int shownViews (SampleTab& tab)
    {
        return (int) tab.getSampleEditor().isVisible() + (int) tab.getMissingDialog().isVisible()
               + (int) tab.getLoadDialog().isVisible();
    }
};
} // namespace

// Walks one tab from empty to missing and back, with the managers' messages as the only triggers.
TEST_F (SampleTabTest, ShowsExactlyOneViewAndFollowsSampleMessages)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    EXPECT_EQ (shownViews (tab), 1);
    EXPECT_TRUE (tab.getLoadDialog().isVisible()) << "no sample at start";
    EXPECT_EQ (tab.getLoadDialog().getSampleSelector().getName(), "Sample Selector");
    for (juce::Component* view : { (juce::Component*) &tab.getSampleEditor(), (juce::Component*) &tab.getLoadDialog(),
                                   (juce::Component*) &tab.getMissingDialog() })
        EXPECT_EQ (view->getBounds(), tab.getLocalBounds());

    // A missing sample announced by the synth manager (direct delivery on the message thread).
    processor().getSampleManager().sampleNotFound = true;
    // The message carries just an id, so the tab has to read the missing flag for itself; the flag
    // is therefore set before the message goes out. No pumping is needed before the checks that
    // follow.
    processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleMissing));
    EXPECT_TRUE (tab.isSampleMissing());
    EXPECT_TRUE (tab.getMissingDialog().isVisible());
    EXPECT_EQ (shownViews (tab), 1);

    // Messages of other kinds change nothing.
    processor().getSampleManager().sampleNotFound = false;
    // The flag is already cleared here, so a refresh caused by one of these ids would switch to
    // the load view. The missing view staying up proves that they are ignored.
    for (int id : { (int) MessageId::noteStarted, (int) MessageId::presetListChanged, 23 })
        processor().getSynthManager().sendDirect (orv::Message (id));
    EXPECT_TRUE (tab.getMissingDialog().isVisible());

    // The sample manager's message 17 refreshes the view.
    processor().getSampleManager().sendDirect (orv::Message (MessageId::sampleListLoaded));
    // This refresh reads the flag cleared above and, with no sample loaded, goes back to the load
    // view.
    EXPECT_TRUE (tab.getLoadDialog().isVisible());
    EXPECT_EQ (shownViews (tab), 1);
}

// Sends from a thread that is not the message thread must be passed on by posting, and the posted
// call must cope with a tab that has been destroyed.
TEST_F (SampleTabTest, MessagesFromAPoolThreadUpdateTheViewOnTheMessageThread)
{
    // Held by pointer so that the test can destroy the tab while a posted update is still waiting.
    auto tab = std::make_unique<SampleTab> (ed());
    processor().getSampleManager().sampleNotFound = true;

    // Joining at once means the send has returned while the message loop has not run, so the
    // update can only be pending at the next check.
    std::thread pool ([this] { processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleMissing)); });
    pool.join();
    EXPECT_FALSE (tab->getMissingDialog().isVisible()) << "nothing changed off the message thread";
    ASSERT_TRUE (pumpUntil ([&] { return tab->getMissingDialog().isVisible(); }, 2000));
    EXPECT_EQ (shownViews (*tab), 1);

    // The tab goes while a hop is pending: the hop finds it gone.
    std::thread late ([this] { processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleCleared)); });
    // After the join the update is queued, and the tab is destroyed before the loop runs. Pumping
    // then delivers the update with no tab left; a handler holding a plain pointer to the tab
    // would touch freed memory.
    late.join();
    tab.reset();
    pump (50);
}

// Covers the switch between title and value label: a parameter change swaps them only while a
// mouse button is down, and releasing the button does not swap them back, the timer does.
TEST_F (SampleTabTest, ValueLabelReplacesTheTitleWhileAButtonIsHeldThenTheTimerRestoresIt)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    auto* end = processor().getParamManager().getParameter ("synth0-voice0-Sampler1-end");
    ASSERT_NE (end, nullptr);
    // The normalised value is kept and put back at the end, because the parameter belongs to the
    // processor and not to the tab.
    const auto before = end->getValue();

    // Without a button held over the tab a change leaves the title alone.
    end->setValueNotifyingHost (0.5f);
    // The result is deliberately not asserted: the wait only gives the change time to reach the
    // tab, so that the title check after it means something.
    pumpUntil ([&] { return tab.getValueLabel (1).getText().isNotEmpty(); }, 500);
    pump (50);
    EXPECT_TRUE (tab.getTitleLabel().isVisible());

    // The point lies inside the 480 by 280 tab, so the button counts as held over it during the
    // next change.
    press (tab, juce::Point<float> (240.0f, 200.0f));
    end->setValueNotifyingHost (0.7f);
    ASSERT_TRUE (pumpUntil ([&] { return tab.getValueLabel (1).isVisible(); }, 1000));
    // The release comes before the checks on purpose, to show that the value label stays until the
    // timer runs.
    release (tab, juce::Point<float> (240.0f, 200.0f));
    EXPECT_FALSE (tab.getTitleLabel().isVisible());
    // Only label 1 belongs to the changed end marker; the other three must not appear with it.
    for (int i : { 0, 2, 3 })
        EXPECT_FALSE (tab.getValueLabel (i).isVisible()) << i;
    EXPECT_EQ (tab.getValueLabel (1).getBounds(), juce::Rectangle<int> (16, 12, 218, 24));

    // Runs the timer callback directly instead of waiting for the real interval to pass.
    fireTimer (tab);
    EXPECT_TRUE (tab.getTitleLabel().isVisible());
    EXPECT_FALSE (tab.getValueLabel (1).isVisible());
    end->setValueNotifyingHost (before);
}

// The empty tab must fill its own background and draw its title; one pixel near the bottom and a
// count of title-coloured pixels stand for the two.
TEST_F (SampleTabTest, PaintsTheWholeCardWithoutASample)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    ASSERT_FALSE (tab.isSampleLoaded());
    const auto image = snapshot (tab, "sample-tab-empty");
    EXPECT_EQ (image.getPixelAt (240, 260), ThemePalette::panelBackground);
    // The clip is the title's area, the same rectangle the value label takes over. A count with a
    // colour tolerance is used because smoothed glyph edges blend with the background.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 16, 12, 218, 24 }), ThemePalette::samplerChannel, 40), 20)
        << "the title \"Sound\"";
}

// A drag is accepted if at least one path qualifies: a file by its extension, in any case, or a
// folder by directly holding a file.
TEST_F (SampleTabTest, AcceptsDropsOfAudioFilesAndOfFoldersHoldingFiles)
{
    SampleTab tab (ed());
    const auto withFile = sources.folder.getChildFile ("With File");
    // The folder's only file ends in .txt, so its acceptance below shows that a folder is not
    // judged by the type of the files in it.
    sources.wav ("With File/notes.txt");
    const auto onlySub = sources.folder.getChildFile ("Only Sub");
    sources.wav ("Only Sub/deep/kick.wav");
    const auto empty = sources.folder.getChildFile ("Empty");
    empty.createDirectory();
    // These paths are only names, no file is created for them, so the answer must come from the
    // extension. That is why "wav" without a dot is refused.
    const auto path = [this] (const char* name) { return sources.folder.getChildFile (name).getFullPathName(); };

    // One list of dragged paths with the expected answer. The mixed lists show that one good path
    // is enough, even after a refused one; the empty list is refused.
    const struct
    {
        juce::StringArray paths;
        bool accepted;
    } cases[] = {
        { { path ("a.wav") }, true },
        { { path ("a.WAV") }, true },
        { { path ("a.Aiff") }, true },
        { { path ("a.aif") }, true },
        { { path ("a.flac") }, false },
        { { path ("a.flac"), path ("b.wav") }, true },
        { { path ("a.mp3") }, false },
        { { path ("wav") }, false },
        { { withFile.getFullPathName() }, true },
        { { onlySub.getFullPathName() }, false }, // the check is not recursive
        { { empty.getFullPathName() }, false },
        { { empty.getFullPathName(), path ("x.aiff") }, true },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tab.isInterestedInFileDrag (c.paths), c.accepted) << c.paths.joinIntoString (" + ");
}

// Dropping files while no sample is missing imports them in order and puts the first into the
// sampler.
TEST_F (SampleTabTest, DroppedFilesAreImportedAndTheFirstIsLoaded)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    const auto first = sources.wav ("drop one.wav", 55.0);
    const auto second = sources.wav ("drop two.wav", 110.0);

    // A folder dropped together with files is skipped by the import.
    tab.filesDropped ({ first.getFullPathName(), sources.folder.getFullPathName(), second.getFullPathName() }, 10, 10);
    forgetRowsOf ({ "drop one.wav", "drop two.wav" });
    // Two rows for three dropped paths: the folder between the files added none.
    EXPECT_EQ (sources.rowsToRemove.size(), 2);
    // The current sample is already set without any pumping, so the import of files has finished
    // when filesDropped returns. The view may follow later and is waited for.
    ASSERT_NE (samples().currentSample, nullptr);
    EXPECT_EQ (samples().currentSample->descriptor.name, "drop one.wav");
    ASSERT_TRUE (pumpUntil ([&] { return tab.getSampleEditor().isVisible(); }, 2000));
    EXPECT_EQ (shownViews (tab), 1);
}

// While a sample is missing, a drop of files relinks the missing row, but a lone folder still goes
// through the folder import.
TEST_F (SampleTabTest, TheMissingViewGetsTheLibraryEntryAndDropsRelinkIt)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    loadMissing ("tab-missing");
    ASSERT_TRUE (tab.getMissingDialog().isVisible());
    EXPECT_EQ (tab.getMissingDialog().missingSample.uuid, "tab-missing");
    EXPECT_EQ (tab.getMissingDialog().missingSample.local_path, "/Imported/tab-missing.wav");
    snapshot (tab, "sample-tab-missing");

    // A single folder holding files is imported as a folder: the panel stays.
    sources.wav ("Relink Folder/one.wav");
    tab.filesDropped ({ sources.folder.getChildFile ("Relink Folder").getFullPathName() }, 0, 0);
    // Folder imports run on the pool. The loop waits for the jobs to end, and the extra pump lets
    // the messages they posted arrive before the view is checked.
    while (samples().getNumPoolJobs() > 0)
        pump (10);
    pump (20);
    forgetRowsOf ({ "one.wav" });
    EXPECT_TRUE (tab.getMissingDialog().isVisible());

    // Files relink to the first one, whatever its type; nothing is imported.
    const auto rows = samples().getNumSamples();
    // The row count was taken after the folder import had ended, so rows from that import cannot
    // be mistaken for rows added by this drop.
    const auto take = sources.wav ("take.wav");
    tab.filesDropped ({ take.getFullPathName(), sources.wav ("other.wav").getFullPathName() }, 0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return tab.getSampleEditor().isVisible(); }, 2000));
    EXPECT_EQ (samples().getNumSamples(), rows);
    // The row keeps its uuid and only its path changes, from /Imported/tab-missing.wav to
    // /Imported/take.wav, so sounds that name the uuid still find it.
    EXPECT_EQ (samples().getSample (samples().getIndexForUuid ("tab-missing")).local_path, "/Imported/take.wav");
    // The relink put a copy into the library folder, outside the test's source folder, so it has
    // to be deleted by hand.
    FileManager::getInstance()->samplesFolder.getChildFile ("Imported/take.wav").deleteFile();

    // A missing uuid no longer in the list gives the default record.
    samples().missingSampleUuid = "no-such-row";
    samples().sampleNotFound = true;
    // Calls the update directly with both missing fields set by hand. A lookup that finds nothing
    // must reset the panel's record and not leave the previous row's details in it.
    tab.updateSampleView();
    EXPECT_EQ (tab.getMissingDialog().missingSample.uuid, "");
    EXPECT_EQ (tab.getMissingDialog().missingSample.name, "not-set");
}

// Follows one panel through three states: a sample without a row, one with a row, and the row-less
// one again, to check that text and buttons follow the switch both ways.
TEST_F (SampleTabTest, APresetsSampleWithoutALibraryRowIsNamedAndSaidNotToBeInTheLibrary)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    auto& panel = tab.getMissingDialog();
    int choosersLaunched = 0;
    // Replaces the launch of the native chooser with a counter, so no dialog opens and the test
    // can tell whether a click would have opened one.
    panel.launchChooser = [&choosersLaunched] (juce::FileChooser&, int) { ++choosersLaunched; };
    // Builds the curly quotation marks from their UTF-8 bytes, so the result does not depend on
    // the encoding the source is compiled with.
    const auto quoted = [] (const char* name)
    { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d")); };

    // A sound (from another library's preset, say) names a sample this library has no row for.
    ASSERT_TRUE (synth().setState (R"(<SYNTH><Sample name="Deep Kick.wav" uuid="not-in-this-library" note="36"/></SYNTH>)"));
    // The panel is checked straight after setState, without pumping: the missing message arrives
    // directly on this thread.
    ASSERT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.isInLibrary());
    EXPECT_EQ (panel.getTitleText(), "Missing sample: " + quoted ("Deep Kick.wav"));
    EXPECT_EQ (panel.getHintText(), quoted ("Deep Kick.wav") + " is not in this library.");
    snapshot (tab, "sample-tab-not-in-library");

    // There is no row to give a file to: Relink is off and opens no chooser.
    EXPECT_FALSE (panel.getRelinkButton().isEnabled());
    click (panel.getRelinkButton());
    pump (20);
    EXPECT_EQ (choosersLaunched, 0);

    // A dropped file relinks and imports nothing, and the tab says so.
    const auto before = state();
    // The file is a valid WAV, so the refusal can only come from the missing row and not from the
    // file.
    const auto take = sources.wav ("take.wav");
    ::testing::internal::CaptureStderr();
    dropFiles (tab, { take.getFullPathName() });
    const juce::String printed (::testing::internal::GetCapturedStderr());
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (panel.isVisible());
    // Exactly one line is expected per refused drop, with the file's full path in it; the note in
    // the tab uses the short file name.
    EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
    EXPECT_TRUE (printed.startsWith ("Rumblix: did not relink " + take.getFullPathName()
                                     + ": the preset's sample Deep Kick.wav is not in this library"))
        << printed;
    EXPECT_TRUE (tab.getRefusedNote().isVisible());
    EXPECT_EQ (tab.getRefusedNote().getText(), "Not relinked: take.wav");

    // A missing sample that has a row can be relinked again.
    loadMissing ("tab-row");
    EXPECT_TRUE (panel.isInLibrary());
    EXPECT_TRUE (panel.getRelinkButton().isEnabled());
    EXPECT_EQ (panel.getHintText(), "Drop " + quoted ("tab-row.wav") + " here to relink the file.");
    click (panel.getRelinkButton());
    pump (20);
    EXPECT_EQ (choosersLaunched, 1);

    // Forget on the row-less sample empties the sound.
    ASSERT_TRUE (synth().setState (R"(<SYNTH><Sample name="Deep Kick.wav" uuid="not-in-this-library"/></SYNTH>)"));
    // Guards the click below: with a library row behind the panel, Forget would be tested on the
    // wrong kind of sample.
    ASSERT_FALSE (panel.isInLibrary());
    click (panel.getForgetButton());
    ASSERT_TRUE (pumpUntil ([&] { return tab.getLoadDialog().isVisible(); }, 2000));
    // Forget removes the Sample child from the sound's state too, so the sound no longer names the
    // sample it could not find.
    EXPECT_FALSE (synth().state.getChildWithName ("Sample").isValid());
}

// A file that exists but can't be decoded is handled like one that isn't there, with one line on
// stderr naming the file.
TEST_F (SampleTabTest, ASampleFileThatCannotBePlayedShowsTheMissingView)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    auto flac = rumblix::test::flacBytes (rumblix::test::sineBuffer (4410, 441.0, 44100.0), 44100.0);
    // Cutting at the start of the first frame keeps a valid header, so the file looks like FLAC
    // but holds nothing to play.
    flac.setSize (rumblix::test::flacFramesStart (flac)); // the header, no audio frames

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "tab-double.wav", rumblix::test::wavBytes (3, 1, 64, 8 * 4410) },
        { "tab-no-frames.flac", flac },
    };
    for (const auto& [name, bytes] : files)
    {
        // The file is written into the library's own folder and its row points to it, so the
        // missing view cannot be explained by an absent file.
        const auto library = FileManager::getInstance()->samplesFolder.getChildFile ("Imported").getChildFile (name);
        ASSERT_TRUE (library.replaceWithData (bytes.getData(), bytes.getSize()));
        // The file name without extension serves as uuid, for example "tab-double" for
        // tab-double.wav, which keeps the two rows apart.
        const auto uuid = library.getFileNameWithoutExtension();
        sources.addRow (uuid, "/Imported/" + library.getFileName());
        samples().loadSampleList (orv::MessageBroadcaster::direct);

        ::testing::internal::CaptureStderr();
        synth().loadSampleByUuid (uuid, -1, false);
        const juce::String report (::testing::internal::GetCapturedStderr());

        EXPECT_TRUE (tab.getMissingDialog().isVisible()) << name;
        EXPECT_EQ (shownViews (tab), 1) << name;
        EXPECT_EQ (tab.getMissingDialog().missingSample.uuid, uuid);
        // The missing view alone would not tell a user why. Exactly one line means the failure is
        // reported and not repeated.
        EXPECT_EQ (juce::StringArray::fromLines (report.trimEnd()).size(), 1) << report;
        EXPECT_TRUE (report.contains (library.getFullPathName())) << report;
        library.deleteFile();
    }
}

// Runs the same files through both drop paths, import when nothing is missing and relink when
// something is, and compares the state after each single drop.
TEST_F (SampleTabTest, HostileDropsChangeNeitherLibraryNorSampler)
{
    SampleTab tab (ed());
    const auto hostile = sources.hostileFiles();
    // With an empty list the loops below would pass without testing anything, hence the minimum.
    ASSERT_GE (hostile.size(), 5);

    for (const bool whileMissing : { false, true })
    {
        // Making the row missing changes the library, so it comes before the state is taken for
        // comparison.
        if (whileMissing)
            loadMissing ("hostile-drop");
        ASSERT_EQ (tab.isSampleMissing(), whileMissing);
        const auto before = state();
        for (const auto& file : hostile)
        {
            tab.filesDropped ({ file.getFullPathName() }, 0, 0);
            EXPECT_EQ (state(), before) << file.getFileName() << (whileMissing ? " (missing)" : "");
        }
        // All at once, too.
        juce::StringArray all;
        // One drop of the whole list checks that a refused file does not let a later one through.
        for (const auto& file : hostile)
            all.add (file.getFullPathName());
        tab.filesDropped (all, 0, 0);
        EXPECT_EQ (state(), before) << "all at once" << (whileMissing ? " (missing)" : "");
        EXPECT_EQ (tab.isSampleMissing(), whileMissing);
    }
    EXPECT_FALSE (samples().lastImportProblems.isEmpty()) << "the reasons are kept";
}

// One good file among five bad ones: the good one is imported, and each bad one gives a line on
// stderr and a name in the note, in the order of the drop.
TEST_F (SampleTabTest, RefusedDroppedFilesArePrintedOneLineEachAndNamedInANote)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    const auto good = sources.wav ("good take.wav");
    auto unreadable = sources.folder.getChildFile ("unreadable.wav");
    // Starts with the letters RIFF but has no chunk structure after them, so a check of the first
    // four bytes alone would accept it.
    ASSERT_TRUE (unreadable.replaceWithText ("RIFF, but only in name"));
    // The four generated files carry real sample data and differ from a normal 16-bit WAV in just
    // one header value each: a rate of 0, or a depth of 0, 12 or 64 bits.
    const juce::File refused[] = {
        unreadable,
        writeWavWithHeader (sources.folder.getChildFile ("zero rate.wav"), 1, 0, 16, 4410),
        writeWavWithHeader (sources.folder.getChildFile ("no depth.wav"), 1, 44100, 0, 4410),
        writeWavWithHeader (sources.folder.getChildFile ("12 bit.wav"), 1, 44100, 12, 4410),
        writeWavWithHeader (sources.folder.getChildFile ("64 bit.wav"), 1, 44100, 64, 4410),
    };

    juce::StringArray dropped { good.getFullPathName() };
    for (const auto& file : refused)
        dropped.add (file.getFullPathName());
    ASSERT_TRUE (tab.isInterestedInFileDrag (dropped));
    // The drop follows a drag entering the tab, in the order in which a real drag delivers the
    // calls.
    tab.fileDragEnter (dropped, 100, 100);
    ::testing::internal::CaptureStderr();
    tab.filesDropped (dropped, 100, 100);
    const juce::String printed (::testing::internal::GetCapturedStderr());
    forgetRowsOf ({ "good take.wav" });
    // Deletes the library's copies while their rows can still be looked up by uuid; once a row is
    // gone its file path is no longer known.
    for (const auto& uuid : sources.rowsToRemove)
        samples().getSampleFile (samples().getSample (samples().getIndexForUuid (uuid))).deleteFile();

    auto lines = juce::StringArray::fromLines (printed.trimEnd());
    // Asserted, not merely expected, because the loop below uses each line's index to read the
    // refused array.
    ASSERT_EQ (lines.size(), (int) std::size (refused)) << printed;
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].startsWith ("Rumblix: did not import " + refused[i].getFullPathName() + ": ")) << lines[i];

    // The refusals must not stop the import of the good file from the same drop.
    ASSERT_TRUE (pumpUntil ([&] { return tab.getSampleEditor().isVisible(); }, 2000)) << "the good file is imported";
    EXPECT_EQ (sources.rowsToRemove.size(), 1);
    EXPECT_TRUE (tab.getRefusedNote().isVisible());
    EXPECT_EQ (tab.getRefusedNote().getText(),
               "Not imported: unreadable.wav, zero rate.wav, no depth.wav, 12 bit.wav, 64 bit.wav");
    const auto image = snapshot (tab, "sample-tab-refused-files");
    EXPECT_GT (countPixelsNear (image.getClippedImage (tab.getRefusedNote().getBounds()), ThemePalette::alertRed, 60), 40)
        << "the note is drawn, in the warning colour";

    // The next drop starts afresh: nothing refused, no note.
    tab.filesDropped ({ unreadable.getFullPathName() }, 100, 100);
    EXPECT_TRUE (tab.getRefusedNote().isVisible());
    EXPECT_EQ (tab.getRefusedNote().getText(), "Not imported: unreadable.wav");
    // A drop without refusals hides the note left by the one before, so the note always speaks of
    // the latest drop in this sequence.
    tab.filesDropped ({ sources.wav ("second take.wav").getFullPathName() }, 100, 100);
    EXPECT_FALSE (tab.getRefusedNote().isVisible());
    forgetRowsOf ({ "second take.wav" });
    // The list also holds the first file's uuid from earlier. Its copy is already gone, and
    // deleting a file that does not exist does no harm in JUCE.
    for (const auto& uuid : sources.rowsToRemove)
        samples().getSampleFile (samples().getSample (samples().getIndexForUuid (uuid))).deleteFile();
}

// The tag made from the folder's name works as the mark that a folder was imported, so repeating
// the drop must add nothing, both while the first import is running and long after it.
TEST_F (SampleTabTest, AFolderDroppedTwiceIsImportedOnceUnderTheTagOfItsName)
{
    SampleTab tab (ed());
    // A name of its own in each run: the tag stays in the library once made.
    const auto name = "Snare Hits (Vol. " + juce::String (juce::Random::getSystemRandom().nextInt (1000000)) + ")";
    // Uses the library's own function, so the test and the import agree on the tag. The checks
    // below pin down its shape: it begins with SnareHits_Vol_ and ends with an underscore.
    const auto tag = SampleManager::makeTagName (name);
    sources.wav (name + "/snare a.wav", 55.0);
    // A file one level down is expected in the library as well: the folder import goes into
    // subfolders, although the drag check does not look there.
    sources.wav (name + "/more/snare b.wav", 60.0);
    const auto folder = sources.folder.getChildFile (name);
    // Waits for the pool to run empty, then pumps a little longer so that messages posted at the
    // end of a job are delivered too.
    const auto waitForImport = [this]
    {
        while (samples().getNumPoolJobs() > 0)
            pump (10);
        pump (30);
    };

    tab.filesDropped ({ folder.getFullPathName() }, 0, 0);
    tab.filesDropped ({ folder.getFullPathName() }, 0, 0); // before the first has finished
    waitForImport();
    forgetRowsOf ({ "snare a.wav", "snare b.wav" });
    // Two files dropped twice give two rows, not four; the second drop was made before the first
    // could be waited for.
    EXPECT_EQ (sources.rowsToRemove.size(), 2);
    EXPECT_TRUE (tag.startsWith ("SnareHits_Vol_") && tag.endsWith ("_"));
    EXPECT_TRUE (samples().getTagNames().contains (tag));
    for (const auto& uuid : sources.rowsToRemove)
        EXPECT_EQ (samples().getSample (samples().getIndexForUuid (uuid)).primaryTag, tag);

    // Once the tag exists, the folder is not imported again.
    const auto rows = samples().getNumSamples();
    tab.filesDropped ({ folder.getFullPathName() }, 0, 0);
    waitForImport();
    // The reload makes the count honest: rows added by a third import would be in the database but
    // might not yet be in the list.
    samples().loadSampleList (orv::MessageBroadcaster::direct);
    EXPECT_EQ (samples().getNumSamples(), rows);
}

// Renders on a second thread while the message thread changes the sample in four ways, then checks
// that the audio callback allocated no memory, which could block it for an unpredictable time.
TEST_F (SampleTabTest, ConcurrentRenderingThroughImportPreviewRelinkAndDeletionAllocatesNothing)
{
    SampleTab tab (ed());
    // The processor is prepared before the callback thread exists, with the same block size of 256
    // that the thread uses.
    OfflineRender::prepare (processor(), 48000.0, 256, 2);
    AudioCallbackThread audio (processor(), 256);

    // Import by drop: the sampler gets the sample while the callback plays.
    tab.filesDropped ({ sources.wav ("render import.wav", 55.0).getFullPathName() }, 0, 0);
    forgetRowsOf ({ "render import.wav" });
    ASSERT_NE (samples().currentSample, nullptr);

    // Preview of the imported row, mixed in by the callback.
    samples().loadSampleForPreview (samples().currentSample->descriptor, 48000, 0.5);
    // Lets the preview's pool jobs end, then pumps on so that rendering and preview overlap for a
    // while.
    pumpUntil ([this] { return samples().getNumPoolJobs() == 0; }, 3000);
    pump (60);

    // Relink of a missing sample, then forgetting it.
    loadMissing ("render-relink");
    ASSERT_TRUE (tab.isSampleMissing());
    tab.filesDropped ({ sources.wav ("render relink.wav", 80.0).getFullPathName() }, 0, 0);
    // Gives the callback time to render with the relinked sample before it is taken away again.
    pump (40);
    EXPECT_TRUE (synth().sampler->hasSampleLoaded());
    tab.getMissingDialog().forgetSample();
    pump (40);

    // The thread is stopped before the counter is read, so the number is final, and before the tab
    // and the sources go out of scope.
    audio.stop();
    EXPECT_EQ (audio.allocations(), 0u);
}

namespace
{
/** Bounds, in the root's coordinates, of every showing text inside it other than the
    skipped component: a label's line of text, and whole buttons with text (the tab
    bar's) and combo boxes. */
void collectTextBounds (juce::Component& root, juce::Component& c, const juce::Component* skip,
                        juce::Array<juce::Rectangle<int>>& out)
{
    // Walks the tree depth first. A hidden child, or the skipped one, is left out with everything
    // below it.
    for (auto* child : c.getChildren())
    {
        if (child == skip || ! child->isVisible())
            continue;
        if (const auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
        {
            // The label's bounds would be too strict, as most of a wide label can be empty. The
            // rectangle of the text line is measured instead and placed by the label's
            // justification: a line of 60 by 14 in an area of 218 by 24, centred left, lands at y
            // = 5.
            const auto font = label->getFont();
            const auto line = juce::Rectangle<float> (font.getStringWidthFloat (label->getText()), font.getHeight());
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds()).toFloat();
            const auto text = label->getJustificationType().appliedToRectangle (line, area);
            // Rounds outwards to whole pixels, so a glyph that covers part of a pixel still
            // counts, and converts to the root's coordinates, so results from any depth can be
            // compared.
            out.add (root.getLocalArea (child, text.getSmallestIntegerContainer()));
        }
        else if (const auto* button = dynamic_cast<juce::Button*> (child);
                 (button != nullptr && button->getButtonText().isNotEmpty())
                 || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            out.add (root.getLocalArea (child, child->getLocalBounds()));
        // Goes on below labels, buttons and combo boxes too. Text found inside one of them is
        // simply listed besides its parent's bounds.
        collectTextBounds (root, *child, skip, out);
    }
}
} // namespace

// Repeats one drop at three zoom levels and in two views, and tests the note in two ways: by
// component bounds, and by pixels for text that is painted without a component.
TEST_F (SampleTabTest, RefusedFilesNoteInTheSoundCardCoversNoTextAtAnyZoom)
{
    // Two kinds of refused file, one with text in it and one of zero length; both names must fit
    // into the note.
    const auto text = sources.folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("plain text, not audio"));
    const auto zero = sources.folder.getChildFile ("zero.wav");
    ASSERT_TRUE (zero.create());
    const auto good = sources.wav ("good.wav");

    // One combination of zoom and view; the image name is built from it, for example
    // sound-card-refused-note-60-editor for 0.6 with the good file.
    struct Case
    {
        float zoom;
        bool withGoodFile; // the editor view; else the empty view
    };
    for (const auto& c : { Case { 0.6f, true }, Case { 1.0f, true }, Case { 2.0f, true }, Case { 0.6f, false },
                           Case { 1.0f, false }, Case { 2.0f, false } })
    {
        const auto name = "sound-card-refused-note-" + juce::String (juce::roundToInt (c.zoom * 100.0f))
                          + (c.withGoodFile ? "-editor" : "-empty");
        // The sampler is emptied and the old editor deleted first, so the next one is built at the
        // wanted zoom and starts without the previous case's sample.
        synth().clearSample();
        deleteEditor();
        auto& editor = dynamic_cast<RumblixAudioProcessorEditor&> (GuiFixture::editor (c.zoom));
        exit (editor); // on the desktop, as a window
        auto& card = editor.getMainWindow().synthPanel->getSoundPanel();
        // Brings the sample tab to the front. The waits that follow let both fades end, as
        // half-transparent pixels would spoil the colour counts below.
        click (*card.getSwitcher().getButton (1));
        tick (1.0); // the tabs' cross-fade
        // The page's fade-in.
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 2000);
        auto& tab = card.getSampleTab();
        // Unlike isVisible, this also needs the parents to be visible and the window to be on the
        // desktop, which the drop through the window depends on.
        ASSERT_TRUE (tab.isShowing());

        // Dropped as the window system delivers it: through the editor's window.
        juce::ComponentPeer::DragInfo drop;
        drop.files = { text.getFullPathName(), zero.getFullPathName() };
        // Put at the front, so that the drop contains an importable file and the order of the
        // refused names stays the same in both views.
        if (c.withGoodFile)
            drop.files.insert (0, good.getFullPathName());
        // The window takes the position in the editor's coordinates, so the tab's centre is
        // converted; a position in the tab's own coordinates could hit another component.
        drop.position = editor.getLocalPoint (&tab, tab.getLocalBounds().getCentre());
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr);
        ::testing::internal::CaptureStderr();
        peer->handleDragMove (drop);
        ASSERT_TRUE (peer->handleDragDrop (drop));
        const bool shown = pumpUntil ([&] { return tab.getRefusedNote().isVisible(); }, 3000);
        ::testing::internal::GetCapturedStderr();
        // Comes before the assertion on purpose: if the note never shows and the test stops there,
        // the imported row is already listed for removal.
        forgetRowsOf ({ "good.wav" });
        ASSERT_TRUE (shown) << name;
        ASSERT_EQ (tab.getSampleEditor().isVisible(), c.withGoodFile) << name;
        auto& note = tab.getRefusedNote();
        EXPECT_EQ (note.getText(), "Not imported: text.wav, zero.wav");

        // The whole note is legible: its text fits, unsquashed, inside its bounds.
        EXPECT_LE (note.getFont().getStringWidthFloat (note.getText()), (float) note.getWidth()) << name;
        // The card's coordinates are used for the note and for the collected texts alike;
        // otherwise the intersection test would compare unrelated rectangles.
        const auto noteArea = card.getLocalArea (&note, note.getLocalBounds());
        EXPECT_TRUE (card.getLocalBounds().contains (noteArea)) << name;
        juce::Array<juce::Rectangle<int>> texts;
        // The note itself is skipped, as it would be found to cover its own text.
        collectTextBounds (card, card, &note, texts);
        for (const auto& r : texts)
            EXPECT_FALSE (r.intersects (noteArea)) << name << ": " << r.toString() << " under " << noteArea.toString();

        // What the card draws under the note (its painted texts too) is plain background.
        const auto inEditor = editor.getLocalArea (&note, note.getLocalBounds());
        const auto withNote = snapshot (editor, name).getClippedImage (inEditor);
        // The note is hidden only for this one picture, which shows what lies beneath it. It is
        // shown again at once because the part below checks when the tab hides it.
        note.setVisible (false);
        const auto under = render (editor).getClippedImage (inEditor);
        note.setVisible (true);
        EXPECT_EQ (countPixelsUnlike (under, ThemePalette::panelBackground, 0.06f), 0) << name;
        EXPECT_GT (countPixelsNear (withNote, ThemePalette::alertRed, 100), 20) << name << ": the note is drawn";

        // A marker's value, wider than the title, takes the title's place for a while:
        // the note steps aside until the title is back.
        if (c.withGoodFile && c.zoom == 1.0f)
        {
            auto* end = processor().getParamManager().getParameter ("synth0-voice0-Sampler1-end");
            // A held button is what lets the value label replace the title. The note must then be
            // hidden, and must come back together with the title when the timer fires.
            press (tab, tab.getLocalBounds().getCentre().toFloat());
            end->setValueNotifyingHost (0.5f);
            ASSERT_TRUE (pumpUntil ([&] { return tab.getValueLabel (1).isVisible(); }, 1000)) << name;
            release (tab, tab.getLocalBounds().getCentre().toFloat());
            EXPECT_FALSE (note.isVisible()) << name;
            fireTimer (tab);
            EXPECT_TRUE (note.isVisible()) << name;
            // Back to the default, so the next zoom level does not start with a shifted end
            // marker.
            end->setValueNotifyingHost (end->getDefaultValue());
        }
    }
    // The cases clicked the second tab of the card, so the tab index is set back to the first, and
    // the last sample is cleared.
    synth().clearSample();
    processor().getSettingsManager().soundTabIndex = 0;
}

//==============================================================================
namespace
{
/** A sample tab over a library that starts empty, so that list and menu order are
    known: rows are added with SampleLibraryFixture::addSample. */
class SampleTabLibraryTest : public rumblix::test::SampleLibraryFixture
{
protected:
    void SetUp() override
    {
        // The preview setting is switched off for the test, and its old value is kept as a var, so
        // TearDown can put it back without knowing its type.
        auto& settings = processor().getSettingsManager().state;
        previewsBefore = settings.getProperty (SettingsIDs::playSamplePreviews);
        settings.setProperty (SettingsIDs::playSamplePreviews, 0, nullptr);
    }

    void TearDown() override
    {
        // The tab goes first, so it does not react to the sampler being cleared, and the library
        // fixture is torn down last, when nothing here uses its rows any more.
        tab.reset();
        synth().clearSample();
        processor().getSettingsManager().state.setProperty (SettingsIDs::playSamplePreviews, previewsBefore, nullptr);
        SampleLibraryFixture::TearDown();
    }

    // Reloads the list before building the tab, so rows added up to now are in its menus. Rows
    // added afterwards need another reloadList. A second call replaces the first tab.
    SampleTab& makeTab()
    {
        reloadList();
        tab = std::make_unique<SampleTab> (ed());
        tab->setSize (480, 280);
        return *tab;
    }

    // Returns a copy, so a test can keep the row as it was and compare it with the row after an
    // action.
    orv::SampleDescriptor row (const juce::String& uuid) { return samples().getSample (samples().getIndexForUuid (uuid)); }

    /** The sound names the sample, as a preset does; its file is missing, so the tab
        shows the missing-sample panel. */
    void applySound (const orv::SampleDescriptor& sample, std::optional<int> note = {})
    {
        // Builds a small state such as SYNTH with one Sample child. The note attribute is left out
        // entirely when none is given, which is a different case from a note of 0.
        juce::XmlElement sound ("SYNTH");
        auto* child = sound.createNewChildElement ("Sample");
        child->setAttribute ("name", sample.name);
        child->setAttribute ("uuid", sample.uuid);
        if (note.has_value())
            child->setAttribute ("note", *note);
        synth().setState (sound);
    }

    /** Drops the file on the missing-sample panel, as the user does to relink. */
    void dropToRelink (const juce::File& file)
    {
        // A failed assertion in this helper leaves only the helper; the calling test goes on with
        // its next line.
        ASSERT_TRUE (tab->getMissingDialog().isVisible());
        dropFiles (tab->getMissingDialog(), { file.getFullPathName() });
        ASSERT_TRUE (pumpUntil ([&] { return tab->getSampleEditor().isVisible(); }, 2000)) << "relinked";
        // The relinked file now lies in the library's folder, so it is noted for removal with the
        // other written files.
        writtenFiles.add (samples().getSampleFile (samples().currentSample->descriptor));
    }

    /** The rows and the files below "Samples", without the sampler. */
    juce::String libraryRowsAndFiles()
    {
        // The last line describes the sampler. It is dropped because Forget is meant to change the
        // sampler, and only rows and files are to be compared.
        auto lines = juce::StringArray::fromLines (rumblix::test::libraryState (samples(), synth()));
        lines.remove (lines.size() - 1);
        return lines.joinIntoString ("\n");
    }

    // Built on demand by makeTab and null until then, so tests can set up rows first.
    std::unique_ptr<SampleTab> tab;
    rumblix::test::SampleSources sources;
    juce::var previewsBefore;
};
} // namespace

// Loads a known missing sample and then an unknown one, to prove that the panel does not keep the
// first one's uuid. A stale uuid would make Forget remove A, or a drop relink it.
TEST_F (SampleTabLibraryTest, AfterALoadOfAnUnknownUuidForgetAndDropsTouchNoOtherSample)
{
    makeTab();
    enum class Act
    {
        forget,
        drop
    };
    for (const auto act : { Act::forget, Act::drop })
    {
        SCOPED_TRACE (act == Act::forget ? "Forget" : "a drop");

        // Sample A was imported; its file was moved away, so the preset naming it shows
        // it missing; dropping the moved file relinks it.
        const auto a = addSample ("A", "Imported", false);
        reloadList();
        applySound (a);
        ASSERT_EQ (tab->getMissingDialog().missingSample.uuid, a.uuid);
        dropToRelink (sources.wav ("moved/" + a.uuid + ".wav"));
        // Row and file are read after the relink, which changed the path; these are the values
        // that must survive the action on the unknown sample.
        const auto aRow = row (a.uuid);
        const auto aFile = samples().getSampleFile (aRow);
        ASSERT_TRUE (aFile.existsAsFile());

        // A preset from another library names a sample never imported here.
        orv::SampleDescriptor unknown;
        // Only name and uuid are set, and no row is added for them, so the lookup in the library
        // has to fail.
        unknown.name = "from elsewhere";
        unknown.uuid = "never-imported-here";
        applySound (unknown);
        ASSERT_TRUE (tab->getMissingDialog().isVisible());
        EXPECT_TRUE (tab->getMissingDialog().missingSample.uuid.isEmpty()) << "the panel names no sample of the library";
        // Taken after the unknown sample was applied, so the comparison covers just the click or
        // the drop.
        const auto before = libraryRowsAndFiles();

        auto& panel = tab->getMissingDialog();
        if (act == Act::forget)
        {
            click (panel.getForgetButton());
            pump (20);
            EXPECT_FALSE (synth().sampler->hasSampleLoaded()) << "only the sampler is cleared";
            EXPECT_TRUE (tab->getLoadDialog().isVisible());
        }
        else
        {
            dropFiles (panel, { sources.wav ("stray take.wav", 220.0).getFullPathName() });
            EXPECT_TRUE (panel.isVisible()) << "nothing to relink";
        }

        // Checked for both actions. The two checks after it look at A alone, so a failure shows at
        // once whether it was A that was hit.
        EXPECT_EQ (libraryRowsAndFiles(), before);
        EXPECT_TRUE (aFile.existsAsFile());
        EXPECT_EQ (row (a.uuid).local_path, aRow.local_path);
    }
}

// Which root note wins after a relink: with 50 in the sound and 45 in the library row, 50 is kept;
// with no note in the sound, the row's 45 is used.
TEST_F (SampleTabLibraryTest, ARelinkKeepsTheRootNoteTheSoundHoldsForTheSample)
{
    makeTab();
    struct Case
    {
        const char* what;
        std::optional<int> soundNote;
        int expected;
    };
    // The sample was detected as 45 when it was imported.
    for (const auto& c : { Case { "the sound's own note", 50, 50 }, Case { "no note in the sound", {}, 45 } })
    {
        SCOPED_TRACE (c.what);
        // The last argument is the row's stored note, as text. The sample starts without a file so
        // that it has to be relinked.
        const auto low = addSample ("Low", "Imported", false, false, "45");
        reloadList();
        applySound (low, c.soundNote);
        dropToRelink (sources.wav ("moved/low " + low.uuid + ".wav"));

        // The same note is checked in three places, the current sample, the sampler's record and
        // the sound's state, because a relink that updates only some of them would play or save
        // another pitch.
        ASSERT_NE (samples().currentSample, nullptr);
        EXPECT_EQ (samples().currentSample->descriptor.uuid, low.uuid);
        EXPECT_EQ (samples().currentSample->rootNote, c.expected);
        {
            // The sampler's record is read under the sampler's own lock, so it cannot be exchanged
            // during the read. The inner block releases the lock before the state is looked at.
            const juce::ScopedLock sl (synth().sampler->getSampleLock());
            EXPECT_EQ (synth().sampler->getSampleRecord().rootNote, c.expected) << "the sampler plays at that root";
        }
        const auto held = synth().state.getChildWithName ("Sample");
        EXPECT_EQ (held["uuid"].toString(), low.uuid);
        EXPECT_EQ ((int) held["note"], c.expected) << "the sound keeps naming it";
    }
}

// The chooser has to select the relinked sample's entry. If it kept an old or empty selection, the
// down key would step from the wrong place.
TEST_F (SampleTabLibraryTest, AfterARelinkTheChooserStepsOnFromTheRelinkedSample)
{
    const auto a = addSample ("a", "Imported", false);
    const auto b = addSample ("b", "Imported");
    const auto c = addSample ("c", "Imported");
    reloadList();
    // With c listed again at the top of the menu, position and library index no longer match, so a
    // chooser that mixes them up lands on the wrong sample. The tab is made afterwards, so its
    // menu includes this entry.
    ASSERT_TRUE (samples().addRecentSample (row (c.uuid))) << "a recent entry heads the menu";
    makeTab();
    applySound (a);
    dropToRelink (sources.wav ("moved/a.wav"));

    auto& chooser = *tab->getSampleEditor().sampleSelector;
    // Library entries use the row index plus one, because a combo box keeps id 0 for no selection:
    // the row at index 0 has id 1.
    EXPECT_EQ (chooser.getSelectedId(), samples().getIndexForUuid (a.uuid) + 1) << "the relinked sample's entry";
    EXPECT_EQ (chooser.getText(), "a");

    EXPECT_TRUE (key (chooser, juce::KeyPress (juce::KeyPress::downKey)));
    // The load after the key press may finish later, so the test waits until the uuid is no longer
    // a's before it checks that it is b's.
    EXPECT_TRUE (pumpUntil ([&] { return loadedUuid() != a.uuid; }, 2000));
    EXPECT_EQ (loadedUuid(), b.uuid) << "the next library sample";
    EXPECT_EQ (chooser.getSelectedId(), samples().getIndexForUuid (b.uuid) + 1);
}

// The note belongs to the last drop and must go once something else is loaded, whether through the
// synth manager or by the editor's key for a new preset.
TEST_F (SampleTabLibraryTest, TheRefusedFilesNoteGoesWhenAnotherSampleOrPresetLoads)
{
    const auto other = addSample ("other", "Imported");
    makeTab();
    const auto refused = sources.folder.getChildFile ("not audio.wav");
    ASSERT_TRUE (refused.replaceWithText ("plain text"));

    struct Case
    {
        const char* what;
        std::function<void()> load;
    };
    // The loads are kept as functions and run later, each after its own drop. They capture by
    // reference, which works because they are called before the test's locals go.
    const Case cases[] = {
        { "another sample", [&] { ASSERT_TRUE (synth().loadSampleByIndex (samples().getIndexForUuid (other.uuid))); } },
        { "a new preset (Shift+N)", [&] { key (ed(), juce::KeyPress ('n', juce::ModifierKeys::shiftModifier, 0)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ::testing::internal::CaptureStderr();
        // The good file comes first and is loaded, so there is a current sample to be replaced;
        // the second one raises the note. Using the case's name gives each turn its own file.
        tab->filesDropped ({ sources.wav ("good " + juce::String (c.what) + ".wav").getFullPathName(), refused.getFullPathName() }, 0, 0);
        ::testing::internal::GetCapturedStderr();
        writtenFiles.add (samples().getSampleFile (samples().currentSample->descriptor));
        ASSERT_TRUE (tab->getRefusedNote().isVisible());
        pump (30); // the posted list reload of the import keeps the note

        c.load();
        EXPECT_TRUE (pumpUntil ([&] { return ! tab->getRefusedNote().isVisible(); }, 3000));
        // The text must be empty too, not just hidden: the timer check that follows would
        // otherwise find a note to show again with the title.
        EXPECT_TRUE (tab->getRefusedNote().getText().isEmpty());
        fireTimer (*tab); // the title's return does not bring it back
        EXPECT_FALSE (tab->getRefusedNote().isVisible());
    }
}
