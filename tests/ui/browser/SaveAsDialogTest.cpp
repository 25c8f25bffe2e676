/*
 * Exercises the Save As dialog by choosing a pack, typing a name and saving, and then looks at
 * three places: the errors in the dialog, the files on disk and the manager's current preset. The
 * fixture listens to the dialog and collects its action messages. "hide saveas dialog" among them
 * means that the dialog asks to be closed, and an empty list means that it stays open. Messages
 * come through the message loop, so save() pumps before a test looks at them.
 */
#include "BrowserLibrary.h"
#include "library/PresetPack.h"
#include "support/GuiFixture.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct SaveAsDialogTest : public rumblix::test::GuiFixture, public juce::ActionListener
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // The library is filled first, so the packs are there when the dialog is shown. Showing it
    // comes last, after the listener is attached and the size is set.
    void build (std::initializer_list<BrowserLibrary::PackContents> packs)
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make (packs);
        dialog = std::make_unique<SaveAsDialog> (ed());
        dialog->addActionListener (this);
        // The layout and the click tests rely on this size for their coordinates.
        dialog->setSize (1176, 808);
        dialog->setVisible (true);
    }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Picks the pack by its shown name, so tests do not depend on the order of the list. A name
    // that is not listed leaves the choice as it was.
    void selectPack (const juce::String& name)
    {
        for (int i = 0; i < dialog->packCombo->getNumItems(); ++i)
            if (dialog->packCombo->getItemText (i) == name)
                dialog->packCombo->setSelectedItemIndex (i, juce::dontSendNotification);
    }

    // Puts the name in without a change message and calls savePreset directly instead of clicking
    // the button. Tests that need a second Save on the same text call savePreset on their own.
    void save (const juce::String& name)
    {
        dialog->nameEditor->setText (name, false);
        dialog->savePreset();
        pump (30);
    }

    // The dialog goes first, while the library and the editor it was made with still exist.
    void TearDown() override
    {
        dialog.reset();
        library.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<BrowserLibrary> library;
    std::unique_ptr<SaveAsDialog> dialog;
    juce::StringArray messages;
};
} // namespace

TEST_F (SaveAsDialogTest, LaysOutItsPanelAtTheWindowSize)
{
    build ({ { "My Subs", {} } });
    // The panel is centred across the window: (1176 - 282) / 2 = 447. The fields start 23 pixels
    // inside it, at 470, and end at 706, 23 before its right edge at 729.
    EXPECT_EQ (dialog->panelBounds, juce::Rectangle<float> (447.0f, 108.5f, 282.0f, 211.0f));
    EXPECT_EQ (dialog->nameEditor->getBounds(), juce::Rectangle<int> (470, 174, 236, 32));
    // The error labels are 32 high although only 16 pixels lie between the two fields, so their
    // bounds overlap the fields. Where the text itself ends up is checked on the pixels in the
    // last test.
    EXPECT_EQ (dialog->nameError.getBounds(), juce::Rectangle<int> (470, 144, 236, 32));
    EXPECT_EQ (dialog->packCombo->getBounds(), juce::Rectangle<int> (470, 222, 236, 32));
    EXPECT_EQ (dialog->packError.getBounds(), juce::Rectangle<int> (470, 198, 236, 32));
    EXPECT_EQ (dialog->saveButton->getBounds(), juce::Rectangle<int> (470, 270, 68, 27));
    EXPECT_EQ (dialog->cancelButton->getBounds(), juce::Rectangle<int> (546, 270, 68, 27));
}

TEST_F (SaveAsDialogTest, RefusedNamesAndAMissingPackAreShownAndNothingIsWritten)
{
    build ({ { "Other", {} } }); // no "My Subs": nothing selected at first
    pump (30);
    // A combo box reports the id 0 when nothing is selected.
    EXPECT_EQ (dialog->packCombo->getSelectedId(), 0);

    // A null message means that this error must stay hidden.
    struct Case
    {
        const char* name;
        bool choosePack;
        const char* nameMessage;
        const char* packMessage;
    };
    // The first case expects both errors at once, so a bad name must not keep the missing pack
    // from being reported.
    for (const auto& c : { Case { "", false, SaveAsDialog::emptyNameMessage, SaveAsDialog::noPackMessage },
                           Case { "Mid.Bass", true, SaveAsDialog::invalidNameMessage, nullptr },
                           Case { "a/b", true, SaveAsDialog::invalidNameMessage, nullptr },
                           Case { "Fine", false, nullptr, SaveAsDialog::noPackMessage } })
    {
        // Id 1 is the only pack, and 0 clears the choice. It is set in each round because the
        // choice of the round before would otherwise remain.
        dialog->packCombo->setSelectedId (c.choosePack ? 1 : 0, juce::dontSendNotification);
        save (c.name);
        EXPECT_EQ (dialog->nameError.isVisible(), c.nameMessage != nullptr) << c.name;
        if (c.nameMessage != nullptr)
        {
            EXPECT_EQ (dialog->nameError.getText(), c.nameMessage);
        }
        EXPECT_EQ (dialog->packError.isVisible(), c.packMessage != nullptr) << c.name;
        if (c.packMessage != nullptr)
        {
            EXPECT_EQ (dialog->packError.getText(), c.packMessage);
        }
    }
    // The text is pinned letter for letter, so a change to the constant has to be made here as
    // well.
    EXPECT_EQ (juce::String (SaveAsDialog::invalidNameMessage),
               "Invalid characters used for preset name. Try removing punctiation or symbols.");
    EXPECT_TRUE (library->root().getChildFile ("Other").findChildFiles (juce::File::findFiles, false, "*.rumx").isEmpty());
    // Checked after the last case: in no round did the dialog ask to be closed.
    EXPECT_TRUE (messages.isEmpty());
    snapshot (*dialog, "SaveAsDialog_errors");
}

TEST_F (SaveAsDialogTest, SavingTwiceIntoMySubsKeepsOneFileAndOneUuid)
{
    build ({ { "Bass", { "Existing" } }, { "My Subs", {} } });
    pump (30);
    // "My Subs" is chosen without any help, although another pack exists.
    ASSERT_EQ (dialog->packCombo->getText(), "My Subs");

    save ("Wobble");
    const auto file = library->root().getChildFile ("My Subs/Wobble.rumx");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (messages.contains ("hide saveas dialog"));
    // This uuid is read from the file. The next line compares it with the preset in memory, so
    // both must be the same preset.
    const auto uuid = Preset (file).getUuid();
    EXPECT_EQ (presets().getCurrentPreset()->getUuid(), uuid);
    EXPECT_EQ (presets().getCurrentPreset()->presetFile, file);

    // Without this the message from the first save would satisfy the check after the second.
    messages.clear();
    save ("Wobble");
    EXPECT_TRUE (messages.contains ("hide saveas dialog"));
    EXPECT_EQ (Preset (file).getUuid(), uuid);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 1);
}

TEST_F (SaveAsDialogTest, ATypedNameIsListedAsTypedWhileItsFileNameIsMadeSafe)
{
    build ({ { "My Subs", {} } });
    pump (30);

    save ("Bass #1");
    // The # is left out of the file name, so "Bass #1" is stored as "Bass 1.rumx", while the name
    // inside the file stays as typed.
    const auto file = library->root().getChildFile ("My Subs/Bass 1.rumx");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (messages.contains ("hide saveas dialog"));
    EXPECT_EQ (presets().getCurrentPresetName(), "Bass #1");
    EXPECT_NE (library->preset ("My Subs", "Bass #1"), nullptr) << "the list shows the name as typed";
    EXPECT_EQ (Preset (file).getName(), "Bass #1");

    // The dialog proposes it again, and saving it again keeps one file and one uuid.
    dialog->setVisible (false);
    dialog->setVisible (true);
    EXPECT_EQ (dialog->nameEditor->getText(), "Bass #1");
    const auto uuid = Preset (file).getUuid();
    save ("Bass #1");
    EXPECT_EQ (Preset (file).getUuid(), uuid);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 1);
}

TEST_F (SaveAsDialogTest, AnotherPresetOfThatNameIsReplacedOnlyOnASecondSave)
{
    build ({ { "Bass", { "Existing", "Current" } } });
    // There is no "My Subs" here, so the pack has to be picked by hand.
    selectPack ("Bass");
    const auto file = library->root().getChildFile ("Bass/Existing.rumx");
    const auto before = file.loadFileAsString();
    // The uuid of the preset about to be replaced. A different one at the end shows that the file
    // now holds another preset.
    const auto otherUuid = Preset (file).getUuid();

    save ("Existing");
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_TRUE (dialog->nameError.isVisible());
    EXPECT_TRUE (dialog->nameError.getText().contains ("Save again"));
    EXPECT_EQ (file.loadFileAsString(), before);

    // The second Save comes without typing the name again, so the dialog's warning about this name
    // still stands.
    dialog->savePreset();
    pump (30);
    EXPECT_TRUE (messages.contains ("hide saveas dialog"));
    EXPECT_NE (Preset (file).getUuid(), otherUuid);
}

TEST_F (SaveAsDialogTest, AFailedWriteIsShownAndTheDialogStaysOpen)
{
    build ({ { "Locked", {} } });
    selectPack ("Locked");
    const auto folder = library->root().getChildFile ("Locked");
    // Noted before the save: a failed write must not change which preset is current.
    const auto current = presets().getCurrentPreset()->getName();
    // A folder where the file should go: no write can succeed, whoever runs this.
    ASSERT_TRUE (folder.getChildFile ("Blocked.rumx").createDirectory());

    save ("Blocked");
    dialog->savePreset(); // a second Save does not help either
    pump (30);

    EXPECT_TRUE (messages.isEmpty());
    EXPECT_TRUE (dialog->nameError.isVisible());
    EXPECT_TRUE (dialog->nameError.getText().startsWith ("The preset could not be saved."));
    EXPECT_EQ (presets().getCurrentPreset()->getName(), current);
}

TEST_F (SaveAsDialogTest, APackRenamedOrRemovedMeanwhileIsSaidSoInTheDialogAndInOneLine)
{
    // Each case changes the pack's folder after the pack has been chosen, so the dialog still
    // offers a pack that is no longer there. An ASSERT inside these functions leaves only the
    // function itself, but the test still counts as failed.
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> change;
    } cases[] = {
        { "renamed by another instance",
          [] (const juce::File& folder)
          {
              ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile ("Moved Pack")));
              // The manifest is rewritten too, so the pack has moved in both folder and name.
              folder.getSiblingFile ("Moved Pack/pack.xml").replaceWithText ("<PACK name=\"Moved Pack\"/>");
          } },
        { "removed", [] (const juce::File& folder) { ASSERT_TRUE (folder.deleteRecursively()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build ({ { "Second Pack", {} } });
        selectPack ("Second Pack");
        const auto folder = library->root().getChildFile ("Second Pack");
        const auto current = presets().getCurrentPreset()->presetFile;
        c.change (folder);

        // Captured only around the save. The exact comparison below therefore also shows that
        // nothing else was written to stderr.
        testing::internal::CaptureStderr();
        save ("Bass");
        const juce::String report (testing::internal::GetCapturedStderr());

        const juce::String said = "The pack \"Second Pack\" was renamed or removed meanwhile";
        // The folder's path appears only in the line on stderr. The dialog shows the sentence
        // without it.
        EXPECT_EQ (report, "Rumblix: save failed: " + said + ": " + folder.getFullPathName() + " no longer holds it\n");
        EXPECT_TRUE (dialog->nameError.isVisible());
        EXPECT_EQ (dialog->nameError.getText(), "The preset could not be saved. " + said);
        EXPECT_TRUE (messages.isEmpty());
        EXPECT_EQ (presets().getCurrentPreset()->presetFile, current);
        // The search goes through the subfolders, so it would also find a preset written into the
        // moved pack or into a folder made anew under the old name.
        EXPECT_TRUE (library->root().findChildFiles (juce::File::findFiles, true, "*.rumx").isEmpty());
    }
}

TEST_F (SaveAsDialogTest, AClickOutsideThePanelClosesWithoutSaving)
{
    build ({ { "My Subs", {} } });
    // The panel covers x from 447 to 729 and y from 108.5 to 319.5. The point (500, 200) is inside
    // it and does nothing, while (20, 700) is outside and closes the dialog.
    dialog->mouseDown (eventFor (*dialog, juce::Point<float> (500.0f, 200.0f)));
    EXPECT_TRUE (messages.isEmpty());
    dialog->mouseDown (eventFor (*dialog, juce::Point<float> (20.0f, 700.0f)));
    pump (30);
    EXPECT_TRUE (messages.contains ("hide saveas dialog"));
    EXPECT_TRUE (library->root().getChildFile ("My Subs").findChildFiles (juce::File::findFiles, false, "*.rumx").isEmpty());
}

TEST_F (SaveAsDialogTest, NameErrorsStandBetweenTheHeadingAndTheNameField)
{
    build ({ { "My Subs", {} } });
    pump (30);

    // The heading's pixels, from the dialog without any message ("My Subs" is chosen,
    // so the only red is the name's message).
    const auto plain = render (*dialog);
    const auto field = dialog->nameEditor->getBounds();
    // Starts empty and grows with each bright pixel, since the union with an empty rectangle is
    // just the other one. The result is the box around the heading's text.
    juce::Rectangle<int> heading;
    // The search starts at y = 110, two pixels below the whole part of the panel's top at 108.5,
    // which leaves out its edge. It ends just above the name field.
    for (int y = (int) dialog->panelBounds.getY() + 2; y < field.getY(); ++y)
        for (int x = field.getX(); x < field.getRight(); ++x)
            if (plain.getPixelAt (x, y).getBrightness() > 0.6f)
                heading = heading.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (heading.isEmpty());

    for (const auto* name : { "", "Mid.Bass" })
    {
        SCOPED_TRACE (name);
        save (name);
        ASSERT_TRUE (dialog->nameError.isVisible());
        // The empty name needs a word of its own, or its picture would have nothing at the end of
        // its file name.
        const auto image = snapshot (*dialog, juce::String ("SaveAsDialog_name_error_") + (juce::String (name).isEmpty() ? "empty" : "dot"));
        juce::Rectangle<int> red;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Strong red with little green and blue picks out the message's text. Fainter
                // pixels at the edges of the letters may be missed, which the 3 pixel margins
                // below have to allow for.
                if (c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110)
                    red = red.getUnion ({ x, y, 1, 1 });
            }
        ASSERT_FALSE (red.isEmpty());
        // Read again after the save, so the comparison uses the field's place while the message is
        // showing.
        const auto nameField = dialog->nameEditor->getBounds();
        // At least 3 pixels must stay free on both sides. With the field at y = 174, the red text
        // has to end by 171.
        EXPECT_GE (red.getY(), heading.getBottom() + 3) << red.toString() << " under " << heading.toString();
        EXPECT_LE (red.getBottom(), nameField.getY() - 3) << red.toString() << " above " << nameField.toString();
        EXPECT_TRUE (dialog->panelBounds.contains (dialog->saveButton->getBounds().toFloat()));
    }
}
