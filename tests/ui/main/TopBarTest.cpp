/*
 * Checks the top bar against the recorder, the macros and the editor's dialog value, and at the
 * end the record icon's colours. Tests build their own TopBar through make(), next to the one the
 * editor already has, and both hear the processor's single recorder. Recorder changes come in two
 * ways: postFromRecorder() posts a message with a chosen value, while clicks and synth messages
 * drive the recorder itself, which then reports back. These reports arrive through the message
 * loop, so tests pump before they read the button's state, label, help text or file strip.
 */
#include "support/GuiFixture.h"

#include "BinaryData.h"

#include "engine/processor/AudioRecorder.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"

namespace
{
struct ActionLog : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

struct TopBarTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    AudioRecorder& recorder() { return processor().getAudioRecorder(); }

    TopBar& make (int width = 1120)
    {
        // The fixture's processor gets no audio callbacks; the recorder arms as with audio.
        recorder().setAudioRunningCheck ([] { return true; });
        // The editor's own top bar hears the same recorder: its alerts would stay open.
        ed().getMainWindow().topBar->recordButton->showAlert = nullptr;
        bar = std::make_unique<TopBar> (ed());
        bar->setSize (width, 56);
        bar->addActionListener (&actions);
        return *bar;
    }

    /** Posts a recorder message the way the recorder does and lets it arrive. */
    void postFromRecorder (int id, const juce::var& value = {})
    {
        auto* message = new orv::Message (id);
        message->values[0] = value;
        recorder().sendMessage (message, orv::MessageBroadcaster::posted);
        pump (30);
    }

    RecordButton& record() { return *bar->recordButton; }
    juce::String label() { return record().statusLabel->getText(); }

    void TearDown() override
    {
        // toggleArmed() on an idle recorder would arm it, hence the check. Disarming comes first,
        // and the pump lets its messages arrive while the bar still exists to hear them.
        if (recorder().isArmed())
            recorder().toggleArmed();
        pump (30);
        if (bar != nullptr)
            bar->removeActionListener (&actions);
        bar.reset();
        GuiFixture::TearDown();
    }

    ActionLog actions;
    std::unique_ptr<TopBar> bar;
};
} // namespace

TEST_F (TopBarTest, LayoutKeepsTheWellWideAndMovesItLeftOnNarrowBars)
{
    struct Case
    {
        int width;
        int wellX;
    };
    // A wide bar keeps 8 pixels to the right of the well: 1120 - 8 - 280 = 832. Once the rest is
    // narrower than 280, the well stays full width and is centred in it: at 200 the rest is 192,
    // and 96 - 140 = -44; at 0 the result is -140.
    const Case cases[] = { { 1120, 832 }, { 288, 0 }, { 200, -44 }, { 0, -140 } };

    auto& b = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        b.setSize (c.width, 56);
        const int x = c.wellX;
        EXPECT_EQ (b.macroWell, juce::Rectangle<int> (x, 8, 280, 40));
        EXPECT_EQ (b.macroKnobA->getBounds(), juce::Rectangle<int> (x + 4, 12, 120, 32));
        EXPECT_EQ (b.macroKnobB->getBounds(), juce::Rectangle<int> (x + 124, 12, 120, 32));
        EXPECT_EQ (b.macroEditButton->getBounds(), juce::Rectangle<int> (x + 246, 15, 26, 26));
        EXPECT_EQ (b.presetButton->getBounds(), juce::Rectangle<int> (272, 8, 520, 40));
        EXPECT_EQ (b.recordButton->getBounds(), juce::Rectangle<int> (96, 8, 113, 40));
        // The strip takes exactly the button's place, so it has to stay hidden until there is a
        // take to offer.
        EXPECT_EQ (b.recordStrip.getBounds(), b.recordButton->getBounds());
    }
    EXPECT_FALSE (b.recordStrip.isVisible());
    EXPECT_EQ (b.macroKnobA->dialArea, juce::Rectangle<int> (28, 0, 32, 32));
    EXPECT_EQ (b.macroKnobA->nameLabel.getBounds(), juce::Rectangle<int> (60, 0, 60, 32));
}

TEST_F (TopBarTest, RecordStatesAndTextsFollowTheRecorderMessages)
{
    struct Step
    {
        int message;
        int state;
        const char* text;
        const char* help;
        bool stripShown;
    };
    // The states are 0 for idle, 1 for armed and 2 for recording. A disarm and a finished take
    // both return to 0 and "Sample", and differ in the help text and the strip. The last step arms
    // again to show that this hides the strip and clears its file name.
    const Step steps[] = {
        { MessageId::recorderArmed, 1, "Waiting...", RecordButton::armedHelp, false },
        { MessageId::recordingStarted, 2, "Recording...", RecordButton::recordingHelp, false },
        { MessageId::recorderDisarmed, 0, "Sample", RecordButton::idleHelp, false },
        { MessageId::recordingFinished, 0, "Sample", RecordButton::finishedHelp, true },
        { MessageId::recorderArmed, 1, "Waiting...", RecordButton::armedHelp, false },
    };

    auto& b = make();
    EXPECT_EQ (label(), "Sample");
    EXPECT_EQ (record().helpText, RecordButton::idleHelp);

    // The finished message names a take that must exist on disk, otherwise the strip would report
    // a missing file. Asking for an unused name keeps the test off any file already in the temp
    // folder.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("C2-take (2026-01-01 10-00-00)", ".wav");
    ASSERT_TRUE (file.replaceWithText ("RIFF"));

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.message);
        postFromRecorder (step.message, file.getFullPathName());
        EXPECT_EQ (record().state, step.state);
        EXPECT_EQ (label(), step.text);
        EXPECT_EQ (record().helpText, step.help);
        EXPECT_EQ (record().background->state, step.state);
        EXPECT_EQ (b.recordStrip.isVisible(), step.stripShown);
        if (step.message == MessageId::recordingFinished)
        {
            snapshot (b, "TopBar_finished");
            EXPECT_EQ (b.recordStrip.fileName, file.getFileName());
            EXPECT_EQ (b.recordStrip.filePath, file.getFullPathName());
        }
        else
        {
            EXPECT_TRUE (b.recordStrip.fileName.isEmpty());
        }
    }

    // A finished take whose file is gone (or whose path is not a full path) shows "file not found".
    for (const juce::String& path : { file.getSiblingFile ("gone.wav").getFullPathName(), juce::String ("gone.wav"),
                                     juce::String() })
    {
        SCOPED_TRACE (path);
        postFromRecorder (MessageId::recordingFinished, path);
        EXPECT_TRUE (b.recordStrip.isVisible());
        EXPECT_EQ (b.recordStrip.fileName, "file not found");
        // The path also survived the armed message that ended the steps, which cleared the name
        // but not the path.
        EXPECT_EQ (b.recordStrip.filePath, file.getFullPathName()) << "the earlier file stays";
    }
    file.deleteFile();
}

TEST_F (TopBarTest, ClicksArmAndDisarmTheRecorderAndCancelATakeBackToArmed)
{
    make();
    click (record());
    ASSERT_TRUE (pumpUntil ([&] { return record().state == 1; }));
    EXPECT_TRUE (recorder().isArmed());
    snapshot (*bar, "TopBar_armed");

    click (record());
    ASSERT_TRUE (pumpUntil ([&] { return record().state == 0; }));
    EXPECT_FALSE (recorder().isArmed());

    // Arm, play a note: the recorder opens the take's file and says so.
    click (record());
    ASSERT_TRUE (pumpUntil ([&] { return record().state == 1; }));
    // A note start from the synth is what turns an armed recorder into a recording one; 36 is the
    // note number.
    orv::Message note (MessageId::noteStarted);
    note.values[0] = 36;
    processor().getSynthManager().sendDirect (note);
    ASSERT_TRUE (pumpUntil ([&] { return record().state == 2; }));
    const auto take = recorder().getRecordingFile();
    ASSERT_TRUE (pumpUntil ([&] { return take.existsAsFile(); }));

    record().mouseEnter (eventFor (record()));
    EXPECT_EQ (label(), "Cancel");
    snapshot (*bar, "TopBar_recordingHovered");
    record().mouseExit (eventFor (record()));
    EXPECT_EQ (label(), "Recording...");

    click (record()); // cancel: take dropped, armed again
    ASSERT_TRUE (pumpUntil ([&] { return record().state == 1; }));
    EXPECT_TRUE (recorder().isArmed());
    EXPECT_FALSE (recorder().isRecording());
    EXPECT_FALSE (take.exists());

    // The envelope's end closes a running take. With none open it must do nothing, and since there
    // is no change to wait for, the test pumps a fixed time and looks again.
    processor().getSynthManager().sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded));
    pump (100);
    EXPECT_EQ (record().state, 1) << "the cancelled note's end finishes nothing";
}

TEST_F (TopBarTest, AFailedTakeOrArmingSaysWhyInTheWindowAndTheNextClickArms)
{
    const juce::File fullDisk ("/dev/full");
    const auto recordings = FileManager::getInstance()->dataFolder.getChildFile ("Recordings");
    bool audioRuns = true;
    struct Case
    {
        const char* name;
        std::function<void()> breakIt;
        bool playsANote;
        bool noteEnds; // a full disk is found when the take is closed
        const char* reason;
    };
    // Each case fails at a different point: opening the take's file, closing it, and arming
    // itself. The first puts a plain file where the folder was, so no file can be created below
    // it. The second creates the take's file but writes to /dev/full, where writes fail for lack
    // of space. The third makes the audio check answer no.
    const Case cases[] = {
        { "Recordings cannot hold files",
          [&]
          {
              recordings.deleteRecursively();
              recordings.replaceWithText ("not a folder");
          },
          true, false, "" },
        { "full disk",
          [&]
          {
              recorder().setStreamOpener ([fullDisk] (const juce::File& file)
                                          {
                                              file.create();
                                              return std::make_unique<juce::FileOutputStream> (fullDisk);
                                          });
          },
          true, true, "No space left on device" },
        { "no audio device", [&] { audioRuns = false; }, false, false, "no audio device is running" },
    };

    auto& b = make();
    // Replaces the check that make() installed, so the third case can switch the audio off and on
    // through the flag.
    recorder().setAudioRunningCheck ([&audioRuns] { return audioRuns; });
    juce::StringArray alerts;
    // Collects alerts instead of opening a window, and joins title and text so that one string can
    // be compared.
    record().showAlert = [&alerts] (const juce::String& title, const juce::String& message)
    { alerts.add (title + " | " + message); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // /dev/full is a Linux device; where it is missing, the case is skipped rather than
        // failed.
        if (juce::String (c.name) == "full disk" && ! fullDisk.exists())
            continue;
        alerts.clear();
        juce::File take;
        if (c.playsANote)
        {
            click (record());
            ASSERT_TRUE (pumpUntil ([&] { return record().state == 1; }));
            take = recorder().getRecordingFile();
        }
        // For the first two cases this comes after arming, so the fault meets the take and not the
        // arming. In the third it comes before the click, which then fails to arm.
        c.breakIt();

        ::testing::internal::CaptureStderr();
        if (c.playsANote)
        {
            orv::Message note (MessageId::noteStarted);
            note.values[0] = 36;
            processor().getSynthManager().sendDirect (note);
            if (c.noteEnds)
            {
                ASSERT_TRUE (pumpUntil ([&] { return record().state == 2; }));
                processor().getSynthManager().sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded));
            }
        }
        else
        {
            click (record());
        }
        // The result is kept and asserted only after the captured output has been fetched, so a
        // timeout here does not leave the test with the capture still open.
        const bool failed = pumpUntil ([&] { return label() == RecordButton::failedText; });
        const juce::String printed (::testing::internal::GetCapturedStderr());
        ASSERT_TRUE (failed);

        // Disarmed, with the reason in the window and in one line.
        EXPECT_EQ (record().state, 0);
        EXPECT_TRUE (record().idleIcon->isVisible());
        EXPECT_FALSE (recorder().isArmed());
        ASSERT_EQ (alerts.size(), 1);
        EXPECT_TRUE (alerts[0].startsWith ("Oops! | The note could not be recorded: " + juce::String (c.reason)))
            << alerts[0];
        EXPECT_TRUE (record().helpText.startsWith ("Recording failed: ")) << record().helpText;
        // fromLines() would count the empty text after a closing line break as another line, hence
        // the trim.
        EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
        EXPECT_FALSE (b.recordStrip.isVisible()) << "no file is offered";
        if (c.playsANote)
        {
            EXPECT_FALSE (take.exists());
        }

        // During a take, hovering changes the label to "Cancel"; here the failure text must stay
        // until the next click.
        hover (record());
        EXPECT_EQ (label(), RecordButton::failedText) << "hovering keeps the report";
        exit (record());
        snapshot (b, juce::String ("TopBar_failed_") + juce::String (c.name).replaceCharacter (' ', '_'));

        // Mended, the next click arms; the one after disarms.
        audioRuns = true;
        recorder().setStreamOpener (AudioRecorder::openRecordingFile);
        // deleteFile() removes the plain file left by the first case. In the others Recordings is
        // a folder, which it deletes only when empty, and createDirectory() also succeeds when the
        // folder is still there.
        recordings.deleteFile();
        ASSERT_TRUE (recordings.createDirectory().wasOk());
        click (record());
        ASSERT_TRUE (pumpUntil ([&] { return record().state == 1; }));
        EXPECT_EQ (label(), "Waiting...");
        EXPECT_TRUE (recorder().isArmed());
        click (record());
        ASSERT_TRUE (pumpUntil ([&] { return record().state == 0; }));
        EXPECT_EQ (label(), "Sample");
        EXPECT_EQ (alerts.size(), 1) << "no alert without a failure";
    }
}

TEST_F (TopBarTest, ArmedIconPulsesBetweenItsLimits)
{
    auto& b = make();
    // The button covers x 96 to 209 and y 8 to 48, so this point does not hover it.
    hover (b, juce::Point<float> (600.0f, 50.0f)); // puts the bar on screen, away from the button
    postFromRecorder (MessageId::recorderArmed);
    ASSERT_TRUE (record().isTimerRunning());

    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 120; ++i) // 3 s of 25 ms ticks
    {
        tick (0.025);
        lowest = juce::jmin (lowest, record().armedIcon->getAlpha());
        highest = juce::jmax (highest, record().armedIcon->getAlpha());
    }
    // The alpha is sampled once per tick, so the extremes come close to the limits without having
    // to hit them.
    EXPECT_NEAR (lowest, 0.2f, 0.031f);
    EXPECT_NEAR (highest, 1.0f, 0.031f);

    // Slid out of the window the pulse stops; back in view it starts again.
    juce::Component window;
    window.setSize (1120, 56);
    window.addAndMakeVisible (b);
    hover (window, juce::Point<float> (600.0f, 50.0f));
    // At -56 the bar, 56 high, lies wholly above the window though it is still visible. The stop
    // is read after a tick, the restart below without one.
    b.setTopLeftPosition (0, -56);
    tick (0.025);
    EXPECT_FALSE (record().isTimerRunning());
    b.setTopLeftPosition (0, 0);
    EXPECT_TRUE (record().isTimerRunning());

    record().mouseEnter (eventFor (record())); // the pill fades in
    tick (0.2);
    EXPECT_FLOAT_EQ (record().hover.value, 1.0f);
    const auto hoveredImage = snapshot (b, "TopBar_armedHovered");
    EXPECT_FLOAT_EQ (record().background->getAlpha(), 1.0f);
    // The expected pill is the panel colour moved a fifth of the way to the accent, and must cover
    // more than 300 pixels.
    EXPECT_GT (countPixelsNear (hoveredImage, ThemePalette::panelBackground.interpolatedWith (ThemePalette::accent, 0.2f), 12),
               300) << "the armed pill";
    record().mouseExit (eventFor (record()));

    postFromRecorder (MessageId::recorderDisarmed);
    tick (0.2);
    EXPECT_FALSE (record().isTimerRunning()) << "idle: nothing pulses";
    // The window is a local and ends before the bar does, so the bar is taken out first.
    window.removeChildComponent (&b);
}

TEST_F (TopBarTest, ButtonsSendTheirActionStringsAndTheEditButtonFollowsTheDialogValue)
{
    auto& b = make();
    click (*b.presetButton);
    b.presetButton->onSavePresetRequested();
    click (*b.macroEditButton);
    // The dialog value changes during the click and can be read at once, while the action strings
    // need the loop below.
    EXPECT_TRUE ((bool) ed().macroEditDialogOpen.getValue());
    click (*b.macroEditButton);
    EXPECT_FALSE ((bool) ed().macroEditDialogOpen.getValue());

    pumpUntil ([&] { return actions.messages.size() >= 4; }, 1000); // action strings are posted
    EXPECT_EQ (actions.messages, juce::StringArray ({ "show preset dialog", "show saveas dialog",
                                                      "show macro edit dialog", "hide macro edit dialog" }));

    // Set from outside, without a click: the toggle state must follow the value at once, with no
    // pumping in between.
    ed().macroEditDialogOpen = true; // the main window's side of the value
    EXPECT_TRUE (b.macroEditButton->getToggleState());
    ed().macroEditDialogOpen = false;
}

TEST_F (TopBarTest, BlobColourTintsTheNamesOfMappedMacrosOnly)
{
    auto& b = make();
    auto& macros = processor().getMacroManager();
    // Maps a parameter to the first macro only, before the colour arrives, so knob A counts as
    // mapped and knob B keeps its idle colour.
    ASSERT_NE (macros.assignParameterToMacro ("synth0-voice0-AnalogFilter1-cutoff", "macroA"), nullptr);

    juce::ValueTree blob ("BLOB_CONFIG");
    juce::ValueTree environment (BlobIDs::ENVIRONMENT);
    blob.addChild (environment, -1, nullptr);
    blob.addListener (&b);
    environment.setProperty (BlobIDs::foregroundColor, "ff4fc3c2", nullptr);

    const juce::Colour tint (0xff4fc3c2);
    EXPECT_EQ (b.macroKnobA->nameLabel.findColour (juce::Label::textColourId), tint);
    EXPECT_EQ (b.macroKnobB->nameLabel.findColour (juce::Label::textColourId), b.macroKnobB->idleColour);
    // Only the resting name colour depends on a mapping; the editing outline and the caret take
    // the tint on both knobs.
    for (auto* knob : { b.macroKnobA.get(), b.macroKnobB.get() })
    {
        EXPECT_EQ (knob->nameLabel.findColour (juce::Label::outlineWhenEditingColourId), tint);
        EXPECT_EQ (knob->nameLabel.findColour (juce::CaretComponent::caretColourId), tint);
    }

    blob.removeListener (&b);
    macros.removeParameterFromMacro ("synth0-voice0-AnalogFilter1-cutoff", "macroA");
    snapshot (b, "TopBar_idle");
}

TEST (RecordIcon, HasAWhiteDiscABlackOutlineAndARedDotOnly)
{
    auto icon = juce::Drawable::createFromImageData (BinaryData::record_icon_svg,
                                                     (size_t) BinaryData::record_icon_svgSize);
    ASSERT_NE (icon, nullptr);
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        // The inner block ends the Graphics context before pixels are read, so the drawing is
        // complete by then.
        juce::Graphics g (image);
        icon->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (24, 24).getARGB(), 0xffe63226u);
    EXPECT_EQ (image.getPixelAt (24, 10).getARGB(), 0xffffffffu);
    // So near the image's edge the outline may be blended with the transparent background, so its
    // colour is compared and its alpha is not.
    EXPECT_EQ (image.getPixelAt (24, 1).withAlpha (1.0f).getARGB(), 0xff000000u);

    // Exactly three colours: replacing them leaves nothing of the original.
    icon->replaceColour (juce::Colours::white, juce::Colours::transparentBlack);
    icon->replaceColour (juce::Colours::black, juce::Colours::transparentBlack);
    icon->replaceColour (juce::Colour (0xffe63226), juce::Colours::transparentBlack);
    // Without the clear, the first drawing would remain under the second and the count would find
    // its white disc.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        icon->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (rumblix::test::GuiFixture::countPixelsNear (image, juce::Colours::white, 400), 0);
}
