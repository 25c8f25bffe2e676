/*
 * Drives the dialog that renames, retags, deletes and reveals the loaded sample, and checks the
 * results in the library rows, the files on disk, the sampler's own record and the current preset.
 * A test loads a sample first and then calls open(), as the dialog fills its fields from what is
 * loaded. Questions and file manager calls are caught by replaced callbacks, so a test answers a
 * question itself through pendingAnswer. Several tests run a table of cases, opening a new dialog
 * for each.
 */
#include "SampleLibraryFixture.h"
#include "SampleTestFiles.h"

#include "library/Preset.h"
#include "library/PresetManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/BrowserLibrary.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/samples/EditSampleDialog.h"

#include <unistd.h>

namespace
{
struct EditSampleDialogTest : public rumblix::test::SampleLibraryFixture
{
    /** Loads the row's sample on the sampler, as choosing it in the chooser does. */
    void load (const orv::SampleDescriptor& row)
    {
        // Rows may have been written straight to the store, so the list is read again before the
        // sample is looked up in it.
        reloadList();
        synth().loadSampleByUuid (row.uuid, -1, false);
        // A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ (loadedUuid(), row.uuid);
    }

    /** Opens a new dialog the way the sample edit menu does. */
    EditSampleDialog& open()
    {
        auto& w = ed().getMainWindow();
        // The window owns one edit dialog at a time, so the old one is taken down properly before
        // its pointer is overwritten.
        closeDialog();
        w.editSampleDialog = std::make_unique<EditSampleDialog> (ed());
        w.addChildComponent (*w.editSampleDialog);
        w.showDialog (w.editSampleDialog.get());
        dialog = w.editSampleDialog.get();
        // Keeps the question and the callback instead of showing a box. Nothing is answered until
        // the test calls pendingAnswer, which lets it look at the state in between.
        dialog->confirm = [this] (const juce::String& question, std::function<void (bool)> answer)
        {
            questions.add (question);
            pendingAnswer = std::move (answer);
        };
        // Records the file, so no file manager is started during a test run.
        dialog->revealFile = [this] (const juce::File& f) { revealed.add (f); };
        return *dialog;
    }

    // Takes the dialog off the stack and out of its parent before destroying it, so that neither
    // is left with a dangling pointer. It does nothing to the window when no dialog exists, and
    // may run after a click has already closed the dialog.
    void closeDialog()
    {
        auto& w = ed().getMainWindow();
        if (w.editSampleDialog != nullptr)
        {
            w.removeDialog (w.editSampleDialog.get());
            w.removeChildComponent (w.editSampleDialog.get());
            w.editSampleDialog.reset();
        }
        dialog = nullptr;
    }

    void save (const juce::String& tag, const juce::String& name)
    {
        // Picks the tag by its text. If the tag is not listed, the ASSERT below returns before
        // saveToFactory(), so nothing is saved under a wrong tag.
        auto& combo = *dialog->tagComboBox;
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == tag)
                combo.setSelectedItemIndex (i, juce::dontSendNotification);
        ASSERT_EQ (combo.getText(), tag);
        dialog->displayNameEditor->setText (name, false);
        dialog->saveToFactory();
    }

    // Looks the row up anew at each call, so after a save it shows what the library holds now and
    // not the descriptor the test built.
    orv::SampleDescriptor row (const juce::String& uuid) { return samples().getSample (samples().getIndexForUuid (uuid)); }

    orv::SampleDescriptor loadedDescriptor()
    {
        // The lock covers the copy of the record; the descriptor is returned by value and can be
        // used after the lock is released.
        const juce::ScopedLock sl (synth().sampler->getSampleLock());
        return synth().sampler->getSampleRecord().descriptor;
    }

    bool onStack() { return ed().getMainWindow().isOnDialogStack (dialog); }

    static void settle()
    {
        // Gives up after 3000 ms, and the result is not checked.
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
    }

    void TearDown() override
    {
        // The dialog goes before the sample it shows, and both go before the fixture takes down
        // what they use.
        closeDialog();
        synth().clearSample();
        rumblix::test::SampleLibraryFixture::TearDown();
    }

    // Not owned: it points into the main window's editSampleDialog and is null after
    // closeDialog().
    EditSampleDialog* dialog = nullptr;
    // open() does not clear this, nor revealed, so a test with several cases empties them itself.
    juce::StringArray questions;
    std::function<void (bool)> pendingAnswer;
    juce::Array<juce::File> revealed;
    rumblix::test::SampleSources sources;
};
} // namespace

TEST_F (EditSampleDialogTest, LaysOutThePanelCentredAndRaisedOverTheWholeWindow)
{
    auto& d = open();
    EXPECT_EQ (d.getBounds(), ed().getMainWindow().getLocalBounds());
    EXPECT_EQ (d.panelBounds, juce::Rectangle<float> (374.0f, 150.0f, 428.0f, 448.0f));

    // The content area is inset by 23 on each side: 374 + 23 = 397, 150 + 23 = 173, and 428 - 2 *
    // 23 = 382 is its width.
    const int l = 397, t = 173;
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> cases {
        { d.titleLabel.get(), { l, t + 1, 382, 32 } },
        { d.helpLabel.get(), { l, t + 44, 382, 122 } },
        { d.updateTagLabel.get(), { l, t + 56, 382, 301 } },
        { d.doneLabel.get(), { l, t + 106, 382, 301 } },
        { d.doneMessageLabel.get(), { l, t + 193, 382, 269 } },
        { d.tagComboBox.get(), { l + 60, t + 221, 262, 32 } },
        { d.displayNameLabel.get(), { l, t + 278, 382, 269 } },
        { d.displayNameEditor.get(), { l + 60, t + 303, 262, 32 } },
        { d.failureLabel.get(), { l, t + 336, 382, 24 } },
        { d.saveButton.get(), { l + 60, t + 363, 68, 29 } },
        { d.deleteButton.get(), { l + 136, t + 363, 68, 29 } },
    };
    for (const auto& [child, bounds] : cases)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    EXPECT_EQ (d.revealButton->getButtonText(), "Show in File Manager");
    const auto reveal = d.revealButton->getBounds();
    // The width of this button depends on its text and font, so position and height are compared
    // with the width set to 108. The two checks below then bound the real width from both sides.
    EXPECT_EQ (reveal.withWidth (108), juce::Rectangle<int> (l + 216, t + 363, 108, 29));
    EXPECT_GE ((float) reveal.getWidth(), d.revealButton->getIdealWidth() + 16.0f) << "its text fits with a margin";
    EXPECT_LE (reveal.getRight(), l + 382);
    EXPECT_TRUE (d.helpLabel->getText().contains ("this will be the heading it will show up under."));
    EXPECT_TRUE (d.helpLabel->getText().contains ("3) Press \"Save\" to copy"));

    // It follows its parent; a fractional panel position widens the content area by one.
    juce::Component parent;
    // An odd width puts the centred panel on a half pixel.
    parent.setSize (1001, 700);
    ed().getMainWindow().removeChildComponent (&d);
    parent.addChildComponent (d);
    d.parentSizeChanged();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 1001, 700));
    // (1001 - 428) / 2 = 286.5, and (700 - 448) / 2 = 126 less a raise of 30 gives 96.
    EXPECT_EQ (d.panelBounds, juce::Rectangle<float> (286.5f, 96.0f, 428.0f, 448.0f));
    EXPECT_EQ (d.tagComboBox->getBounds(), juce::Rectangle<int> (309 + 60, 119 + 221, 262, 32));
    // The content runs from 286.5 + 23 = 309.5 to 691.5. The whole pixels that enclose it are 309
    // to 692, which makes 383 instead of 382.
    EXPECT_EQ (d.updateTagLabel->getBounds(), juce::Rectangle<int> (309, 119 + 56, 383, 301));
    // Handed back to the window before the local parent is destroyed, as closeDialog() expects to
    // find it there.
    parent.removeChildComponent (&d);
    ed().getMainWindow().addChildComponent (d);
}

TEST_F (EditSampleDialogTest, ListsEveryTagAndSelectsTheLoadedSamplesOwn)
{
    const auto bass = addSample ("Low", "Bass");
    const auto keys = addSample ("Organ", "Keys");
    auto stray = addSample ("Stray", "Imported");
    stray.primaryTag = "Gone"; // a tag the tags table does not hold
    samples().updateSample (stray);

    struct Case
    {
        // Null stands for an empty sampler. That case selects "Imported", while a loaded sample
        // whose tag is not listed falls back to the first entry, here "Bass".
        const orv::SampleDescriptor* loaded;
        int selectedId;
        juce::String name;
    };
    // Tags by name: Bass 1, Imported 2, Keys 3.
    for (const auto& c : { Case { &keys, 3, "Organ" }, Case { &bass, 1, "Low" }, Case { &stray, 1, "Stray" },
                           Case { nullptr, 2, "not-set" } })
    {
        if (c.loaded != nullptr)
            load (*c.loaded);
        else
            synth().clearSample();
        auto& d = open();
        EXPECT_EQ (d.tagComboBox->getNumItems(), 3);
        EXPECT_EQ (d.tagComboBox->getItemText (0), "Bass");
        EXPECT_EQ (d.tagComboBox->getSelectedId(), c.selectedId) << c.name;
        EXPECT_EQ (d.displayNameEditor->getText(), c.name);
    }

    // The name stops at 32 characters.
    dialog->displayNameEditor->setText ({}, false);
    // insertTextAtCaret() passes the text through the editor's input filter as typing does, which
    // setText() does not. Of 40 characters 32 remain.
    dialog->displayNameEditor->insertTextAtCaret (juce::String::repeatedString ("n", 40));
    EXPECT_EQ (dialog->displayNameEditor->getText().length(), 32);
}

TEST_F (EditSampleDialogTest, SavingUnderTheSameTagRewritesTheRowInPlaceAndKeepsFileAndPreset)
{
    // A sample of a folder import: its file lies in "Imported/Drums", its tag is "Drums".
    store().ensureTag ("Drums");
    const auto file = writeWav (samplesFolder().getChildFile ("Imported/Drums/kick.wav"));
    orv::SampleDescriptor kick;
    kick.uuid = "kick-uuid";
    kick.name = "kick";
    kick.primaryTag = "Drums";
    // The path is relative to the samples folder and has one folder more than the tag alone would
    // give. Saving under "Drums" must therefore not be taken for a move to "/Drums/".
    kick.local_path = "/Imported/Drums/kick.wav";
    kick.midiNote = "36";
    ASSERT_TRUE (store().addSample (kick));
    load (kick);
    // Taken before the save, to tell a row rewritten in place from one deleted and added again
    // under the same uuid.
    const auto rowId = row (kick.uuid).id;

    // The current preset refers to the sample.
    BrowserLibrary library (processor().getPresetManager());
    // Made while the kick is loaded, so the preset file written here contains its uuid.
    library.make ({ { "Mine", { "Low" } } });
    auto& presets = processor().getPresetManager();
    ASSERT_NE (presets.currentPack, nullptr);
    const auto presetFile = presets.getCurrentPreset()->presetFile;
    ASSERT_TRUE (presetFile.loadFileAsString().contains (kick.uuid));
    {
        // As after loading that preset: its state names the sample too.
        const auto current = presets.getCurrentPreset();
        // The preset's state is shared, so its lock is held for the whole check and change of the
        // tree.
        const juce::ScopedLock sl (current->stateLock);
        auto synthState = current->state.getOrCreateChildWithName ("SYNTH", nullptr);
        if (! synthState.getChildWithName ("Sample").isValid())
            synthState.appendChild (juce::ValueTree ("Sample", { { "uuid", kick.uuid }, { "name", "kick" } }), nullptr);
    }
    // Read just before the save: an unchanged time afterwards shows that the file was neither
    // copied over itself nor written again.
    const auto modified = file.getLastModificationTime();

    open();
    save ("Drums", "Big Kick");

    const auto stored = row (kick.uuid);
    EXPECT_EQ (stored.id, rowId) << "the same row, not a new one";
    EXPECT_EQ (samples().getNumSamples(), 1);
    EXPECT_EQ (stored.name, "Big Kick");
    EXPECT_EQ (stored.source, "VizizUvevoviv");
    EXPECT_EQ (stored.local_path, "/Imported/Drums/kick.wav") << "the row still names the file it has";
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_TRUE (presetFile.loadFileAsString().contains (kick.uuid)) << "the preset keeps its sample";
    EXPECT_TRUE (presets.getCurrentPreset()->state.getChildWithName ("SYNTH").getChildWithName ("Sample").isValid());

    // The name is held in three places, the library row, the sampler's record and the current
    // sample, and a save has to bring all of them up to date.
    EXPECT_EQ (loadedDescriptor().name, "Big Kick");
    EXPECT_EQ (samples().currentSample->descriptor.name, "Big Kick");
    EXPECT_TRUE (dialog->isShowingDone());
    EXPECT_EQ (dialog->doneMessageLabel->getText(),
               "Your sample is now showing up as \"Big Kick\" under\nthe tag \"Drums\" in the samples menu.");
    // The members point to different component types; the casts give the list one common element
    // type.
    for (juce::Component* hidden : { (juce::Component*) dialog->tagComboBox.get(), (juce::Component*) dialog->helpLabel.get(),
                                     (juce::Component*) dialog->saveButton.get(), (juce::Component*) dialog->deleteButton.get() })
        EXPECT_FALSE (hidden->isVisible());
    EXPECT_TRUE (dialog->revealButton->isVisible());
    EXPECT_TRUE (onStack());
}

TEST_F (EditSampleDialogTest, SaveStoresTheNameAsTypedAndChangesOnlyTheUserSource)
{
    struct Case
    {
        const char* source;
        const char* expectedSource;
        const char* name;
    };
    // "user" is rewritten on saving and the other two sources stay. The names carry quotes, SQL
    // text and wildcards, which must come back from the database character for character.
    for (const auto& c : { Case { "user", "VizizUvevoviv", "" }, Case { "factory", "factory", "a'); DROP TABLE samples;--" },
                           Case { "VizizUvevoviv", "VizizUvevoviv", "100%_ \"quoted\"" } })
    {
        auto d = addSample (juce::String ("S ") + c.source, "Imported");
        d.source = c.source;
        // Stores the changed source before load(), so the dialog starts from a row that already
        // has it.
        samples().updateSample (d);
        load (d);
        open();
        save ("Imported", c.name);
        EXPECT_TRUE (dialog->isShowingDone()) << c.name;
        EXPECT_EQ (row (d.uuid).source, c.expectedSource) << c.source;
        EXPECT_EQ (row (d.uuid).name, c.name) << "stored as typed, an empty name as empty";
    }
}

TEST_F (EditSampleDialogTest, SavingUnderANewTagMovesTheFileIntoItsFolderWithoutReplacingAnother)
{
    store().ensureTag ("Bass");
    const auto kick = addSample ("Kick", "Imported");
    load (kick);
    const auto oldFile = samplesFolder().getChildFile ("Imported").getChildFile (kick.uuid + ".wav");
    ASSERT_TRUE (oldFile.existsAsFile());

    // Another sample's file of the same name already lies in the new tag's folder.
    const auto other = samplesFolder().getChildFile ("Bass").getChildFile (kick.uuid + ".wav");
    other.getParentDirectory().createDirectory();
    // Takes the name the moved file would get, so the save has to find another one. The content is
    // compared later to prove that this file was not overwritten.
    ASSERT_TRUE (other.replaceWithText ("another sample"));
    writtenFiles.add (other);

    open();
    save ("Bass", "Kick");

    const auto stored = row (kick.uuid);
    // Resolved from the stored row, because the new file name is known only after the save.
    const auto copy = samples().getSampleFile (stored);
    EXPECT_TRUE (dialog->isShowingDone());
    EXPECT_EQ (stored.primaryTag, "Bass");
    EXPECT_TRUE (stored.local_path.startsWith ("/Bass/")) << stored.local_path;
    EXPECT_NE (copy, other);
    EXPECT_TRUE (copy.existsAsFile());
    writtenFiles.add (copy);
    EXPECT_EQ (other.loadFileAsString(), "another sample");
    EXPECT_FALSE (oldFile.exists()) << "the library's old copy goes";
    EXPECT_EQ (samples().getNumSamples(), 1);

    // The loaded sample follows: its file is found where the row says.
    EXPECT_EQ (loadedDescriptor().local_path, stored.local_path);
    // A sampler record still holding the old path would name the file that has just been removed.
    EXPECT_EQ (samples().getSampleFile (loadedDescriptor()), copy);
}

TEST_F (EditSampleDialogTest, ANewTagFolderIsMadeAndAnOutsideFileIsKept)
{
    store().ensureTag ("Pads");
    const auto outside = sources.wav ("mine/pad.wav");
    orv::SampleDescriptor pad;
    pad.uuid = "pad-uuid";
    pad.name = "pad";
    pad.original_path = outside.getFullPathName();
    // This test writes no file at that library path, so the audio has to come from original_path.
    pad.local_path = "/Imported/pad.wav";
    ASSERT_TRUE (store().addSample (pad));
    load (pad);
    // Makes sure that the save has to create the tag's folder itself.
    samplesFolder().getChildFile ("Pads").deleteRecursively();

    open();
    save ("Pads", "Pad");

    const auto stored = row (pad.uuid);
    EXPECT_TRUE (dialog->isShowingDone());
    EXPECT_TRUE (outside.existsAsFile()) << "the user's own file stays";
    // With original_path emptied, the row resolves through local_path, which is the copy just
    // made.
    EXPECT_EQ (stored.original_path, "") << "the row points to the library copy";
    EXPECT_EQ (stored.local_path, "/Pads/pad.wav");
    const auto copy = samplesFolder().getChildFile ("Pads/pad.wav");
    EXPECT_TRUE (copy.existsAsFile());
    writtenFiles.add (copy);
    EXPECT_EQ (loadedDescriptor().original_path, "");
}

TEST_F (EditSampleDialogTest, ASaveThatCannotBeDoneShowsOneLineAndChangesNothing)
{
    const auto kick = addSample ("Kick", "Imported");
    const auto lost = addSample ("Lost", "Imported", false);
    // The first three would lead out of the samples folder or into a nested one if joined to it as
    // they are.
    for (const auto* tag : { "../x", "a/b", "..", "Blocked" })
        store().ensureTag (tag);
    // "Samples/Blocked" is a file: the tag folder cannot be made there.
    ASSERT_TRUE (samplesFolder().getChildFile ("Blocked").replaceWithText ("not a folder"));
    writtenFiles.add (samplesFolder().getChildFile ("Blocked"));

    struct Case
    {
        const orv::SampleDescriptor* sample;
        const char* tag;
        const char* failure;
    };
    // The order of the checks shows in the messages. A lost file under "Blocked" is reported as
    // missing, not as a failed copy, and with no sample loaded that is said first whatever the
    // tag.
    for (const auto& c : { Case { &kick, "../x", "cannot be used as a folder name" },
                           Case { &kick, "a/b", "cannot be used as a folder name" },
                           Case { &kick, "..", "cannot be used as a folder name" },
                           Case { &kick, "Blocked", "could not be copied" },
                           Case { &lost, "Blocked", "file is missing" },
                           Case { nullptr, "Blocked", "No sample is loaded" } })
    {
        if (c.sample != nullptr)
        {
            reloadList();
            auto sample = samples().createSampleAt (samples().getIndexForUuid (c.sample->uuid));
            if (sample == nullptr) // a missing file: the sample is loaded from another file
            {
                auto stand = samples().readSampleFile (samplesFolder().getChildFile ("Imported/" + kick.uuid + ".wav"));
                ASSERT_NE (stand, nullptr);
                // The audio comes from the kick's file, but the record is that of the lost sample.
                // To the dialog it looks as if the file had vanished after loading.
                stand->descriptor = *c.sample;
                sample = std::move (stand);
            }
            // The sampler gets the pointer before ownership moves on; after std::move,
            // sample.get() would be null.
            synth().setSample (sample.get(), false);
            samples().makeCurrent (std::move (sample), samples().getIndexForUuid (c.sample->uuid));
        }
        else
        {
            synth().clearSample();
        }

        // Taken after loading and before the dialog opens, so a difference later on can come only
        // from the dialog.
        const auto before = rumblix::test::libraryState (samples(), synth());
        const auto loadedBefore = loadedDescriptor();
        open();
        save (c.tag, "Renamed");

        EXPECT_TRUE (dialog->failureLabel->isVisible()) << c.tag;
        EXPECT_TRUE (dialog->failureLabel->getText().contains (c.failure)) << dialog->failureLabel->getText();
        EXPECT_FALSE (dialog->isShowingDone());
        EXPECT_TRUE (dialog->saveButton->isVisible());
        EXPECT_EQ (rumblix::test::libraryState (samples(), synth()), before) << c.tag;
        EXPECT_EQ (loadedDescriptor().name, loadedBefore.name) << "the loaded sample keeps its record";
        EXPECT_EQ (loadedDescriptor().primaryTag, loadedBefore.primaryTag);
        // "../x" would have made a folder beside the samples folder, and "a/b" a folder "a" inside
        // it.
        EXPECT_FALSE (samplesFolder().getParentDirectory().getChildFile ("x").exists());
        EXPECT_FALSE (samplesFolder().getChildFile ("a").exists());
    }
}

TEST_F (EditSampleDialogTest, DeleteAsksFirstAndRemovesOnlyFilesOfTheLibrary)
{
    const auto kick = addSample ("Kick", "Imported");
    const auto kickFile = samplesFolder().getChildFile ("Imported").getChildFile (kick.uuid + ".wav");
    const auto outside = sources.wav ("mine/pad.wav");
    orv::SampleDescriptor pad;
    pad.uuid = "pad-uuid";
    pad.name = "pad";
    pad.original_path = outside.getFullPathName();
    ASSERT_TRUE (store().addSample (pad));

    struct Case
    {
        orv::SampleDescriptor sample;
        juce::File file;
        bool answer;
        bool fileGoes;
    };
    // The order matters: the kick is first refused, which leaves its row and file for the second
    // case to delete. The pad's row goes too, but its file lies outside the library and stays.
    for (const auto& c : { Case { kick, kickFile, false, false }, Case { kick, kickFile, true, true },
                           Case { pad, outside, true, false } })
    {
        load (c.sample);
        open();
        // Returns after asking; the deletion itself waits in pendingAnswer.
        dialog->deleteCurrentSample();
        ASSERT_EQ (questions.size(), 1);
        EXPECT_TRUE (questions[0].contains (c.sample.name));
        EXPECT_EQ (samples().getIndexForUuid (c.sample.uuid) >= 0, true) << "nothing happens before the answer";
        // Emptied here so that the next case again finds exactly one question.
        questions.clear();
        pendingAnswer (c.answer);

        EXPECT_EQ (c.file.existsAsFile(), ! c.fileGoes) << c.sample.name << " " << (int) c.answer;
        EXPECT_EQ (samples().getIndexForUuid (c.sample.uuid) < 0, c.answer) << "the row goes when confirmed";
        EXPECT_EQ (loadedUuid().isEmpty(), c.answer) << "the sampler is emptied";
        EXPECT_EQ (onStack(), ! c.answer) << "the dialog closes";
    }

    // With no sample loaded, Delete says so and asks nothing.
    open();
    // The last case confirmed its deletion, so the sampler is empty when this dialog opens.
    dialog->deleteCurrentSample();
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (dialog->failureLabel->isVisible());
}

TEST_F (EditSampleDialogTest, DeletingTheLoadedSampleLeavesThePresetFileOfAnotherSampleAsItIs)
{
    const auto bass = addSample ("Bass", "Imported");
    const auto extra = addSample ("Extra", "Imported");
    auto& presets = processor().getPresetManager();

    // The preset uses Bass; then Extra is picked and the app quits and starts again:
    // the restored state names Extra while the preset is still the current one.
    load (bass);
    BrowserLibrary library (presets);
    // Bass is loaded at this point, so the preset file names Bass. Extra, loaded further down,
    // never gets into that file.
    library.make ({ { "Mine", { "Uses Bass" } } });
    const auto presetFile = presets.getCurrentPreset()->presetFile;
    ASSERT_TRUE (presetFile.loadFileAsString().contains (bass.uuid));
    load (extra);
    juce::MemoryBlock saved;
    // Saving the state and restoring it in the same processor stands for quitting and starting
    // again.
    processor().getStateInformation (saved);
    processor().setStateInformation (saved.getData(), (int) saved.getSize());
    pump (50);
    // The situation the test needs: the preset on Bass is still current while the sampler holds
    // Extra. If either fails, the rest would prove nothing.
    ASSERT_EQ (presets.getCurrentPreset()->presetFile, presetFile);
    ASSERT_EQ (loadedUuid(), extra.uuid);
    // Read after the restore, so the comparison below covers the deletion alone.
    const auto text = presetFile.loadFileAsString();

    open();
    dialog->deleteCurrentSample();
    // Calling an empty std::function throws, so the test stops here if no question was asked.
    ASSERT_TRUE (pendingAnswer != nullptr);
    pendingAnswer (true);

    EXPECT_EQ (samples().getIndexForUuid (extra.uuid), -1) << "the sample is deleted";
    EXPECT_EQ (presetFile.loadFileAsString(), text) << "the preset file keeps its own sample";
    // The state in memory and the file are treated apart: the state named Extra and loses its
    // Sample child, while the file named Bass and is not rewritten.
    EXPECT_FALSE (presets.getCurrentPreset()->state.getChildWithName ("SYNTH").getChildWithName ("Sample").isValid())
        << "the sound no longer names the deleted sample";
}

TEST_F (EditSampleDialogTest, ASampleDeletedRightAfterSaveAsGoesFromThePresetJustSaved)
{
    // A preset loaded from its file names no sample; then C is loaded on the sampler.
    auto& presets = processor().getPresetManager();
    BrowserLibrary library (presets);
    library.make ({ { "Mine", { "First" } } });
    presets.selectPreset (0, 0, false);
    // Selecting a preset finishes later, so the test waits for it. Otherwise the preset could
    // still be loading when C is put on the sampler.
    ASSERT_TRUE (pumpUntil ([&] { return ! presets.isLoading(); }, 5000));
    ASSERT_EQ (presets.getCurrentPresetName(), "First");
    const auto c = addSample ("C", "Imported");
    load (c);

    // Shift+S, the name typed over the proposed one, the pack chosen, Save clicked.
    auto& window = ed().getMainWindow();
    key (ed(), juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 0));
    auto& saveAs = *window.getSaveAsDialog();
    ASSERT_TRUE (window.isOnDialogStack (&saveAs));
    pump (30);
    // Ctrl+A selects the proposed name, so the first typed letter replaces it instead of being
    // added to it.
    key (*saveAs.nameEditor, juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    for (const auto character : juce::String ("Wobble"))
        key (*saveAs.nameEditor, juce::KeyPress ((int) character, {}, character));
    ASSERT_EQ (saveAs.nameEditor->getText(), "Wobble");
    // The synchronous notification has the dialog take in the pack before Save is clicked.
    saveAs.packCombo->setText ("Mine", juce::sendNotificationSync);
    click (*saveAs.saveButton);
    pump (30);

    const auto file = library.root().getChildFile ("Mine/Wobble.rumx");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_FALSE (window.isOnDialogStack (&saveAs));
    const auto written = file.loadFileAsString();
    ASSERT_TRUE (written.contains (c.uuid));

    // The saved preset is the current one in every respect.
    const auto current = presets.getCurrentPreset();
    // Read from disk as a separate Preset, so the comparison shows whether the current one in
    // memory matches what was really written.
    const Preset saved (file);
    EXPECT_EQ (current->presetFile, file);
    EXPECT_EQ (current->getUuid(), saved.getUuid());
    EXPECT_EQ (current->getPack(), "Mine");
    EXPECT_EQ (current->getName(), "Wobble");
    // isEquivalentTo() compares types, properties and children in depth. The == of two ValueTrees
    // would ask whether they share the same data, which these two do not.
    for (const auto* child : { "CONNS", "FXSLOTS", "MACROS", "SYNTH" })
        EXPECT_TRUE (current->state.getChildWithName (child).isEquivalentTo (saved.state.getChildWithName (child))) << child;

    // Edit Sample Metadata, Delete, "Delete": C goes from the sampler, the library and this preset.
    open();
    // A real click, so the button's link to the deletion is tested along with the deletion.
    click (*dialog->deleteButton);
    ASSERT_TRUE (pendingAnswer != nullptr);
    pendingAnswer (true);
    pump (30);

    EXPECT_EQ (samples().getIndexForUuid (c.uuid), -1);
    // Here the preset file itself names the deleted sample, so it is rewritten without it.
    EXPECT_FALSE (file.loadFileAsString().contains (c.uuid));
    const Preset after (file);
    // The rewritten file must still load as a preset and keep its uuid; it is the same preset
    // without its sample, not a new one.
    EXPECT_TRUE (Preset::isApplicable (after.state));
    EXPECT_FALSE (after.state.getChildWithName ("SYNTH").getChildWithName ("Sample").isValid());
    EXPECT_EQ (after.getUuid(), saved.getUuid());
}

TEST_F (EditSampleDialogTest, ShowInFileManagerRevealsTheFileThatExists)
{
    const auto kick = addSample ("Kick", "Imported");
    const auto outside = sources.wav ("mine/pad.wav");
    orv::SampleDescriptor pad;
    pad.uuid = "pad-uuid";
    pad.name = "pad";
    pad.original_path = outside.getFullPathName();
    ASSERT_TRUE (store().addSample (pad));

    struct Case
    {
        const orv::SampleDescriptor* sample;
        // A default File means that nothing is to be revealed, as when no sample is loaded.
        juce::File expected;
    };
    for (const auto& c : { Case { &kick, samplesFolder().getChildFile ("Imported").getChildFile (kick.uuid + ".wav") },
                           Case { &pad, outside }, Case { nullptr, {} } })
    {
        if (c.sample != nullptr)
            load (*c.sample);
        else
            synth().clearSample();
        open();
        revealed.clear();
        dialog->revealSampleFile();
        EXPECT_EQ (revealed, c.expected == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { c.expected });
        EXPECT_TRUE (onStack()) << "the dialog stays open";
    }

    // A file gone since loading is not revealed.
    load (kick);
    open();
    // Deleted after loading and opening, so the file has to be checked at the moment of revealing;
    // a result from when the dialog opened would be out of date.
    samplesFolder().getChildFile ("Imported").getChildFile (kick.uuid + ".wav").deleteFile();
    revealed.clear();
    dialog->revealSampleFile();
    EXPECT_TRUE (revealed.isEmpty());
}

TEST_F (EditSampleDialogTest, AClickOutsideThePanelClosesThisDialogOnly)
{
    auto& w = ed().getMainWindow();
    open();
    // A copy, so the points below stay valid when the dialog is closed and shown again.
    const auto p = dialog->panelBounds;

    // Inside, on its empty parts and its left and top edges: nothing happens.
    for (const auto at : { p.getTopLeft(), juce::Point<float> (p.getX() + 5.0f, p.getBottom() - 5.0f),
                           juce::Point<float> (p.getRight() - 0.5f, p.getCentreY()) })
    {
        // Called directly with a made-up event, which places the point exactly on an edge without
        // going through the desktop's mouse handling.
        dialog->mouseDown (eventFor (*dialog, at));
        EXPECT_TRUE (onStack()) << at.toString();
    }

    // Outside (the right and bottom edges are outside): only this dialog goes, also
    // when another dialog was opened above it.
    for (const auto at : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (p.getRight(), p.getCentreY()),
                           juce::Point<float> (p.getCentreX(), p.getBottom()) })
    {
        // The previous round closed the dialog, so it is shown again. Save As then lies above it,
        // and closing whatever is on top of the stack would take the wrong one.
        w.showDialog (dialog);
        w.actionListenerCallback ("show saveas dialog");
        dialog->mouseDown (eventFor (*dialog, at));
        EXPECT_FALSE (onStack()) << at.toString();
        EXPECT_TRUE (w.isOnDialogStack (w.getSaveAsDialog()));
        // Clears the stack for the next point, so that Save As is opened afresh each time.
        w.actionListenerCallback ("hide saveas dialog");
    }

    // Real clicks: on the help text and an empty corner of the panel nothing happens,
    // on the dim area the dialog closes.
    w.showDialog (dialog);
    // Any running animation ends before real clicks are sent to positions on the dialog.
    settle();
    click (*dialog, dialog->helpLabel->getBounds().getCentre().toFloat());
    click (*dialog, juce::Point<float> (p.getX() + 5.0f, p.getBottom() - 5.0f));
    EXPECT_TRUE (onStack());
    // x = 20 lies left of the panel, which begins at 374.
    click (*dialog, juce::Point<float> (20.0f, 400.0f));
    EXPECT_FALSE (onStack());
}

TEST_F (EditSampleDialogTest, SnapshotsOfTheEditingDoneAndFailedStates)
{
    const auto kick = addSample ("Deep Kick", "Imported");
    // A slash in the tag makes the first save fail, which gives the failed state without touching
    // any file.
    store().ensureTag ("a/b");
    load (kick);
    auto& d = open();
    settle();
    auto editing = snapshot (d, "edit-sample-dialog");
    const auto panel = d.panelBounds.toNearestInt();
    EXPECT_GT (countPixelsNear (editing.getClippedImage (d.saveButton->getBounds()), ThemePalette::accent, 30), 500)
        << "the filled Save button";
    // Pixels are counted against the background inside a 30 pixel inset, so the panel's border and
    // corners do not add to the count.
    EXPECT_GT (countPixelsUnlike (editing.getClippedImage (panel.reduced (30)), ThemePalette::popupBackground), 2000)
        << "text is drawn";

    save ("a/b", "Deep Kick 2");
    auto failed = snapshot (d, "edit-sample-dialog-failed");
    EXPECT_GT (countPixelsNear (failed.getClippedImage (d.failureLabel->getBounds()), ThemePalette::alertRed, 60), 20)
        << "the failure line is drawn";

    // The same dialog goes on from its failed state: a better tag and a second save lead to the
    // done state.
    save ("Imported", "Deep Kick 2");
    ASSERT_TRUE (d.isShowingDone());
    auto done = snapshot (d, "edit-sample-dialog-done");
    // The label is 301 high and overlaps other parts of the panel, so just its top 20 pixels are
    // counted.
    EXPECT_GT (countPixelsNear (done.getClippedImage (d.doneLabel->getBounds().withHeight (20)), ThemePalette::accent, 60), 20)
        << "Success! is drawn";
    EXPECT_EQ (countPixelsNear (done.getClippedImage (d.saveButton->getBounds()), ThemePalette::accent, 30), 0)
        << "no Save button in the done state";
}
