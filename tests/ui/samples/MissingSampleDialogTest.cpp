/*
 * Drives the panel for a sample whose file can't be found, from its texts and layout to the two
 * actions, relinking and forgetting. The action tests put a row into the library and work on the
 * dialog's missingSample record; most of them then read the outcome back from the sample manager,
 * the synth and the library folder. Where an action must do nothing, state() is taken before and
 * compared after. Files in the library folder can outlive a run, so some tests delete leftovers
 * first.
 */
#include "ui/samples/MissingSampleDialog.h"

#include "SampleTestFiles.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/RoundedButton.h"

#include <gtest/gtest.h>

namespace
{
class MissingSampleDialogTest : public rumblix::test::GuiFixture
{
protected:
    // The loaded sample and the flag are reset while the processor can still be reached, so before
    // the base class tears down. The member sources is destroyed later, with the fixture object.
    void TearDown() override
    {
        synth().clearSample();
        samples().sampleNotFound = false;
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    SampleManager& samples() { return processor().getSampleManager(); }
    SynthManager& synth() { return processor().getSynthManager(); }
    juce::File library() const { return FileManager::getInstance()->samplesFolder; }
    // Text form of library and synth together, so that a single comparison before and after shows
    // whether a refused action changed either.
    juce::String state() { return rumblix::test::libraryState (samples(), synth()); }

    /** A dialog reporting a library row whose file is not there. */
    std::unique_ptr<MissingSampleDialog> missing (const juce::String& uuid, const juce::String& tag = "Imported")
    {
        auto dialog = std::make_unique<MissingSampleDialog> (ed());
        // Order matters: the row goes in, the list is reloaded, and only then does a load by uuid
        // fail and raise sampleNotFound. With uuid "chooser" and the default tag the path is
        // "/Imported/chooser.wav".
        dialog->missingSample = sources.addRow (uuid, "/" + tag + "/" + uuid + ".wav", tag);
        samples().loadSampleList (orv::MessageBroadcaster::direct);
        synth().loadSampleByUuid (uuid, -1, false);
        EXPECT_TRUE (samples().sampleNotFound.load());
        return dialog;
    }

    // Reads the manager's record, not the dialog's copy. An unknown uuid gives index -1, so call
    // it only for rows that exist.
    orv::SampleDescriptor row (const juce::String& uuid) { return samples().getSample (samples().getIndexForUuid (uuid)); }

    rumblix::test::SampleSources sources;
};
} // namespace

TEST_F (MissingSampleDialogTest, NamesTheFileOfTheLocalPath)
{
    MissingSampleDialog dialog (ed());
    const std::pair<const char*, const char*> cases[] = {
        { "/Imported/kick.wav", "kick.wav" },
        { "kick.wav", "kick.wav" }, // no separator: the whole text
        { "/Bass\\deep.aif", "deep.aif" },
        { "", "" },
    };
    for (const auto& [path, name] : cases)
    {
        // The name is worked out from the record at the time of the call, so setting the field is
        // enough. Both slash kinds end a folder part: "/Bass\deep.aif" gives "deep.aif".
        dialog.missingSample.local_path = path;
        EXPECT_EQ (dialog.getMissingFileName(), name) << path;
    }
}

TEST_F (MissingSampleDialogTest, SaysWhetherTheSampleCanBeRelinkedOrIsNotInTheLibrary)
{
    // CharPointer_UTF8 is needed because JUCE's String constructor for plain char text expects
    // ASCII.
    const auto q = [] (const char* name)
    { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d")); };
    struct Case
    {
        const char* uuid;
        const char* localPath;
        const char* nameInPreset;
        juce::String title, hint;
        bool relink;
    };
    // With a row, the name comes from its local path and the preset's "Kick (old).wav" is ignored.
    // Without a uuid the preset's name is used and Relink is off, as there is no row to point at a
    // new file. With neither, the texts name no file.
    const Case cases[] = {
        { "row", "/Imported/kick.wav", "Kick (old).wav", "Missing sample: " + q ("kick.wav"),
          "Drop " + q ("kick.wav") + " here to relink the file.", true },
        { "", "", "Deep Kick.wav", "Missing sample: " + q ("Deep Kick.wav"), q ("Deep Kick.wav") + " is not in this library.",
          false },
        { "", "", "", "Missing sample", "The sample is not in this library.", false },
    };

    // One dialog serves all cases in turn, so setMissingSample must also undo what the previous
    // case left, such as the enabled Relink button.
    MissingSampleDialog dialog (ed());
    for (const auto& c : cases)
    {
        orv::SampleDescriptor row;
        row.uuid = c.uuid;
        row.local_path = c.localPath;
        dialog.setMissingSample (row, c.nameInPreset);
        EXPECT_EQ (dialog.getTitleText(), c.title) << c.nameInPreset;
        EXPECT_EQ (dialog.getHintText(), c.hint) << c.nameInPreset;
        EXPECT_EQ (dialog.getRelinkButton().isEnabled(), c.relink) << c.nameInPreset;
    }
}

TEST_F (MissingSampleDialogTest, ButtonsShareTheRowLeftAndRight)
{
    MissingSampleDialog dialog (ed());
    auto& relink = dialog.getRelinkButton();
    auto& forget = dialog.getForgetButton();
    EXPECT_EQ (relink.getButtonText(), "Relink");
    EXPECT_EQ (forget.getButtonText(), "Forget");
    EXPECT_EQ (relink.style, 0);
    EXPECT_EQ (forget.style, 1);
    EXPECT_TRUE (relink.pill && forget.pill);
    EXPECT_EQ (relink.mainColour, ThemePalette::samplerSpectrum);
    EXPECT_EQ (forget.mainColour, ThemePalette::outline);
    EXPECT_TRUE (relink.hasIcon && forget.hasIcon);

    // Row (145, 181, 190, 28) in a 480 x 280 panel.
    dialog.setSize (480, 280);
    // Ideal widths depend on the button text and font, so they are measured, not written down. The
    // row is centred, (480 - 190) / 2 = 145, and ends at 145 + 190 = 335, where Forget is aligned
    // to the right.
    const auto wR = (int) std::round (relink.getIdealWidth());
    const auto wF = (int) std::round (forget.getIdealWidth());
    EXPECT_EQ (relink.getBounds(), juce::Rectangle<int> (145, 181, wR, 28));
    EXPECT_EQ (forget.getBounds(), juce::Rectangle<int> (335 - wF, 181, wF, 28));
    EXPECT_LE (relink.getRight(), forget.getX());

    // A long text: Relink takes at most the row, Forget what remains (down to nothing).
    relink.setButtonText ("Relink this sample from a different folder");
    // Called directly because setting the same size again would not make JUCE lay the panel out.
    // Relink's ideal width now exceeds 190, so it is cut to 190 and Forget gets 190 - 190 = 0.
    dialog.resized();
    EXPECT_EQ (relink.getWidth(), 190);
    EXPECT_EQ (forget.getWidth(), 0);
}

TEST_F (MissingSampleDialogTest, PaintsTheTitleInAlertRed)
{
    MissingSampleDialog dialog (ed());
    dialog.missingSample.local_path = "/Imported/Deep Kick.wav";
    dialog.setSize (480, 280);
    const auto image = snapshot (dialog, "missing-sample-panel");
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "no background of its own";
    // top = 71: icon (226, 71, 28, 28), title from 114.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 226, 71, 28, 28 }), ThemePalette::alertRed, 40), 20);
    // Title and hint are searched across the full width, since how wide text runs depends on the
    // font; only the vertical band is tied to the layout.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 114, 480, 26 }), ThemePalette::alertRed, 40), 100);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 148, 480, 20 }), ThemePalette::textSecondary, 60), 100);
}

TEST_F (MissingSampleDialogTest, RelinkOpensAFreshChooserAndTakesOnlyExistingFiles)
{
    auto dialog = missing ("chooser");
    std::vector<std::pair<juce::FileChooser*, int>> launched;
    // Replaces the launch step, so no native file dialog opens and the test can see which chooser
    // and flags would have been used.
    dialog->launchChooser = [&] (juce::FileChooser& chooser, int flags) { launched.emplace_back (&chooser, flags); };

    dialog->getRelinkButton().triggerClick();
    // triggerClick posts a message instead of calling the handler at once, so nothing is launched
    // until the loop has run.
    pump (20);
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0].second, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_EQ (dialog->getChooserTitle(), "Find the file chooser.wav to relink");
    EXPECT_EQ (dialog->getChooserStart(), library().getChildFile ("Imported/chooser.wav"));
    EXPECT_EQ (dialog->getFileChooser(), launched[0].first);

    dialog->chooseRelinkFile();
    ASSERT_EQ (launched.size(), 2u);
    EXPECT_EQ (dialog->getFileChooser(), launched[1].first) << "the second press made a new chooser";

    // A cancelled dialog, a folder or a vanished file do nothing.
    const auto before = state();
    // An empty juce::File is what a FileChooser returns when the user cancels.
    for (const auto& chosen : { juce::File(), sources.folder, sources.folder.getChildFile ("gone.wav") })
        dialog->relinkChosenFile (chosen);
    EXPECT_EQ (state(), before);

    // A leftover copy would occupy the name, and relinking would then pick another one instead of
    // "/Imported/found.wav".
    library().getChildFile ("Imported/found.wav").deleteFile(); // from an earlier run
    dialog->relinkChosenFile (sources.wav ("found.wav"));
    EXPECT_EQ (row ("chooser").local_path, "/Imported/found.wav");
    EXPECT_FALSE (samples().sampleNotFound.load());
}

TEST_F (MissingSampleDialogTest, RelinkCopiesIntoTheTagFolderAndLoadsTheSample)
{
    // Starting without the folder keeps "new take.wav" free and makes relinking create the tag
    // folder itself.
    library().getChildFile ("Relinked Bass").deleteRecursively();
    auto dialog = missing ("relink-a", "Relinked Bass");
    const auto source = sources.wav ("new take.wav", 55.0);

    // The new path is built from the record's tag and the chosen file's name, here "/Relinked
    // Bass/new take.wav". It must reach both the stored row and the dialog's own record, or the
    // two would disagree on the next action.
    dialog->relinkSample (source);
    const auto copy = library().getChildFile ("Relinked Bass/new take.wav");
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (source.existsAsFile()) << "the chosen file stays where it is";
    EXPECT_EQ (row ("relink-a").local_path, "/Relinked Bass/new take.wav");
    EXPECT_EQ (dialog->missingSample.local_path, "/Relinked Bass/new take.wav");
    EXPECT_FALSE (samples().sampleNotFound.load());
    // An ASSERT, since the next line dereferences the sampler.
    ASSERT_NE (synth().sampler, nullptr);
    EXPECT_TRUE (synth().sampler->hasSampleLoaded());
    EXPECT_EQ (samples().currentSample->descriptor.uuid, "relink-a");

    // Relinking the file that already lies at its place copies nothing.
    const auto files = library().findChildFiles (juce::File::findFiles, true).size();
    // The count covers the whole library recursively, so a second copy would show up under any
    // name or in any tag folder.
    dialog->relinkSample (copy);
    EXPECT_EQ (library().findChildFiles (juce::File::findFiles, true).size(), files);
    EXPECT_EQ (row ("relink-a").local_path, "/Relinked Bass/new take.wav");
}

TEST_F (MissingSampleDialogTest, RelinkNeverOverwritesAnotherSamplesFile)
{
    // Another sample's file of the same name lies in the tag folder.
    const auto other = library().getChildFile ("Imported/shared name.wav");
    other.deleteFile();
    // Made in a subfolder so that it doesn't collide with the source of the same name created
    // below.
    ASSERT_TRUE (sources.wav ("elsewhere/shared name.wav", 440.0).copyFileTo (other));
    const auto otherSize = other.getSize();

    auto dialog = missing ("relink-b");
    const auto source = sources.wav ("shared name.wav", 55.0, 0.5);
    // File sizes tell the two samples apart in the checks that follow, so they have to differ.
    ASSERT_NE (source.getSize(), otherSize);
    dialog->relinkSample (source);

    EXPECT_EQ (other.getSize(), otherSize) << "the other file is kept";
    const auto path = row ("relink-b").local_path;
    // Only the start of the new name is fixed; how it is made unique is left open.
    EXPECT_TRUE (path.startsWith ("/Imported/shared name")) << path;
    EXPECT_NE (path, "/Imported/shared name.wav");
    // The leading slash is dropped because getChildFile would take such a path as absolute on
    // POSIX systems.
    EXPECT_EQ (library().getChildFile (path.substring (1)).getSize(), source.getSize());
    other.deleteFile();
}

TEST_F (MissingSampleDialogTest, RelinkRefusesBadInputWithoutATrace)
{
    const auto good = sources.wav ("good.wav");

    // Hostile files on a sound record.
    {
        auto dialog = missing ("relink-hostile");
        // Taken once for all the files, so each refusal must leave the same state, and the sample
        // must still count as missing.
        const auto before = state();
        for (const auto& file : sources.hostileFiles())
        {
            dialog->relinkSample (file);
            EXPECT_EQ (state(), before) << file.getFileName();
            EXPECT_TRUE (samples().sampleNotFound.load()) << file.getFileName();
        }
    }

    // A good file on a record that names no row or no single tag folder.
    struct Case
    {
        const char* what;
        const char* uuid;
        const char* tag;
    };
    // The file itself is good here, so the refusal has to come from the record. A tag must name
    // exactly one folder directly below the library: ".." would climb out of it, a slash or
    // backslash would name more than one level, and an empty tag would name no folder.
    for (const auto& c : { Case { "no uuid", "", "Imported" }, Case { "parent tag", "tag-up", ".." },
                           Case { "tag with a separator", "tag-sep", "../../outside" }, Case { "tag with a backslash", "tag-bs", "a\\b" },
                           Case { "empty tag", "tag-empty", "" } })
    {
        MissingSampleDialog dialog (ed());
        dialog.missingSample.uuid = c.uuid;
        dialog.missingSample.primaryTag = c.tag;
        dialog.missingSample.local_path = "/x/gone.wav";
        if (juce::String (c.uuid).isNotEmpty())
            sources.addRow (c.uuid, "/x/gone.wav", c.tag);
        // Taken after the row is added, so that the set-up doesn't count as a change.
        const auto before = state();
        dialog.relinkSample (good);
        EXPECT_EQ (state(), before) << c.what;
    }
    EXPECT_FALSE (library().getParentDirectory().getChildFile ("outside").exists());
}

TEST_F (MissingSampleDialogTest, ForgetDeletesOnlyTheLibrarysOwnFile)
{
    // A row whose library file exists.
    const auto own = library().getChildFile ("Imported/forget-own.wav");
    ASSERT_TRUE (sources.wav ("forget-own.wav").copyFileTo (own));
    MissingSampleDialog dialog (ed());
    dialog.missingSample = sources.addRow ("forget-own", "/Imported/forget-own.wav");
    samples().loadSampleList (orv::MessageBroadcaster::direct);
    // Loading the sample first gives forgetting something to unload; otherwise the sampler check
    // below would prove nothing.
    ASSERT_TRUE (synth().loadSampleByIndex (samples().getIndexForUuid ("forget-own")));

    dialog.getForgetButton().triggerClick();
    pump (20);
    EXPECT_FALSE (own.exists());
    EXPECT_EQ (samples().getIndexForUuid ("forget-own"), -1);
    EXPECT_FALSE (synth().sampler->hasSampleLoaded());

    // A row naming the user's own file outside the library: the file is kept.
    const auto outside = sources.wav ("mine.wav");
    auto kept = sources.addRow ("forget-outside", "/Imported/mine.wav");
    // The local path names a library file that this test never creates, while original_path leads
    // to the user's existing file. Forgetting must remove the row without following original_path
    // to delete that file.
    kept.original_path = outside.getFullPathName();
    samples().updateSample (kept);
    dialog.missingSample = kept;
    dialog.forgetSample();
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (samples().getIndexForUuid ("forget-outside"), -1);

    // The default record (no uuid) forgets nothing, not even the library folder.
    sources.addRow ("", "/Imported/empty-uuid.wav");
    dialog.missingSample = {};
    const auto before = state();
    dialog.forgetSample();
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (library().isDirectory());
}
