/*
 * Checks the pedal effect's panel and the impulse files that users drop on it. A dropped file is
 * copied into the impulse folder, the pedals rescan that folder, and the "-type" parameter moves
 * to the new file's choice, from which the chooser's text follows later through the message loop.
 * One fixture tests a single panel; the other runs a real row of effects, where several pedals
 * share the folder and have to agree on what a choice number means. User files are numbered from
 * choice 32 in sorted order.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "engine/effects/Pedals.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoParamSlider.h"
#include "ui/effects/FXModuleBase.h"
#include "ui/effects/FXPanel.h"
#include "ui/effects/PedalsCtrls.h"

namespace
{
/** A short impulse in the format the file's extension names (WAV or AIFF). */
void writeAudio (const juce::File& file)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    // Any extension other than aiff or aif gets WAV data.
    juce::AudioFormat& format = file.hasFileExtension ("aiff;aif") ? static_cast<juce::AudioFormat&> (aiff) : wav;
    // A FileOutputStream on an existing file continues at its end, so an old file has to go first.
    file.deleteFile();
    // The writer takes over the stream. It is destroyed when the function returns, which completes
    // the header and closes the file, so callers can read it at once.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    writer->writeFromAudioSampleBuffer (impulse, 0, 64);
}

struct PedalsCtrlsTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        pedals = PedalsCtrls::findPedalsModule (ed(), "fx1-fx0-Pedals1");
        ASSERT_NE (pedals, nullptr);
        type = dynamic_cast<juce::AudioParameterChoice*> (processor().getParamManager().getParameter ("fx1-fx0-Pedals1-type"));
        ASSERT_NE (type, nullptr);
        clearImpulses();
        // Choice 1 is a known start that differs from the user choices, so a test can tell whether
        // a drop changed it.
        type->setValueNotifyingHost (type->convertTo0to1 (1.0f));
        // A fresh folder outside the impulse folder, so that dropping a file from it means a real
        // copy.
        sources = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pedal-drops", "");
        sources.createDirectory();
    }
    void TearDown() override
    {
        panel.reset();
        clearImpulses();
        sources.deleteRecursively();
        // The cast is needed because AudioParameterChoice keeps getDefaultValue() private, while
        // its base class has it public.
        if (type != nullptr)
            type->setValueNotifyingHost (static_cast<juce::AudioProcessorParameter*> (type)->getDefaultValue());
        GuiFixture::TearDown();
    }
    // Deleting the files is not enough: the pedal holds its own list until it scans again.
    void clearImpulses()
    {
        FileManager::getImpulsesFolder().deleteRecursively();
        pedals->scanUserImpulses();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    ModuleInfo info() { return pedals->getInfo(); }
    // The panel belongs to the fixture, and another call destroys the one before. References from
    // an earlier call are then no longer valid.
    PedalsCtrls& make (bool on = true)
    {
        std::unique_ptr<FXControls> built;
        makePedalsControls (built, ed(), info(), on);
        panel.reset (dynamic_cast<PedalsCtrls*> (built.release()));
        panel->setSize (224, 295);
        return *panel;
    }
    juce::File audioSource (const juce::String& name)
    {
        const auto file = sources.getChildFile (name);
        writeAudio (file);
        return file;
    }
    // Folders are listed along with files, so a folder copied by mistake would show up in the
    // comparison. Sorting ignores case and makes the text independent of the order on disk.
    juce::String impulseFiles() const
    {
        juce::StringArray names;
        for (const auto& f : FileManager::getImpulsesFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names.joinIntoString (", ");
    }

    orv::Pedals* pedals = nullptr;
    juce::AudioParameterChoice* type = nullptr;
    juce::File sources;
    std::unique_ptr<PedalsCtrls> panel;
};
} // namespace

TEST_F (PedalsCtrlsTest, LaysOutTheDrawingChooserAndKnob)
{
    auto& p = make();
    EXPECT_EQ (p.topAreaHeight, 160);
    EXPECT_EQ (p.animation.getBounds(), juce::Rectangle<int> (0, 0, 224, 97));
    EXPECT_EQ (p.typeBox.getY(), 97);
    EXPECT_EQ (p.typeBox.getHeight(), 31);
    EXPECT_EQ (p.typeBox.getX(), (224 - p.typeBox.getWidth()) / 2);
    // Centred across: (224 - 72) / 2 = 76. It starts 24 px below the 160 px top area.
    EXPECT_EQ (p.amountKnob.getBounds(), juce::Rectangle<int> (76, 184, 72, 108));
    EXPECT_EQ (p.getDropArea(), juce::Rectangle<int> (0, 0, 224, 160));
    EXPECT_EQ (p.getOverlayIconArea(), juce::Rectangle<float> (76.0f, 44.0f, 72.0f, 72.0f)) << "72 px centred at (112, 80)";
    EXPECT_EQ (p.amountKnob.getShownName(), "Amount");

    const std::vector<FadingComp*> order { p.cutSlider.get(), &p.animation, &p.amountKnob, &p.typeBox };
    EXPECT_EQ (p.fadingComps, order);

    p.setSize (224, 120);
    EXPECT_EQ (p.amountKnob.getHeight(), 0) << "no room below the top area";
}

TEST_F (PedalsCtrlsTest, DroppingCabTwiceAddsTwoPedalsAndSelectsEach)
{
    auto& p = make();
    const auto cab = audioSource ("Cab.wav");
    const juce::StringArray drop { cab.getFullPathName() };
    ASSERT_TRUE (p.isInterestedInFileDrag (drop));

    p.fileDragEnter (drop, 10, 10);
    EXPECT_EQ (p.getDropState(), PedalsCtrls::dragging);
    p.filesDropped (drop, 10, 10);
    EXPECT_EQ (impulseFiles(), "Cab.wav");
    EXPECT_EQ (p.getDropState(), PedalsCtrls::copied);
    // The parameter has changed by the time filesDropped() returns, while the chooser's text needs
    // the message loop to run.
    EXPECT_EQ (type->getIndex(), 32);
    ASSERT_TRUE (pumpUntil ([&] { return p.typeBox.getText() == "Cab"; }, 2000));

    p.fileDragEnter (drop, 10, 10);
    p.filesDropped (drop, 10, 10);
    // The same source dropped again is kept under a new name and does not replace the first copy.
    // Cab_1 sorts after Cab, hence choice 33.
    EXPECT_EQ (impulseFiles(), "Cab.wav, Cab_1.wav");
    EXPECT_EQ (type->getIndex(), 33);
    ASSERT_TRUE (pumpUntil ([&] { return p.typeBox.getText() == "Cab_1"; }, 2000));
    // Two dropped files among 15 items leave 13 others, so an item's position in the list is not
    // its choice number: Cab is choice 32.
    EXPECT_EQ (p.typeBox.getNumItems(), 15);

    // Taken before the message loop gets a chance to time out the mark of the second drop.
    rumblix::test::EffectPanelHost host (p);
    const auto shown = snapshot (host, "pedals-panel-dropped");
    EXPECT_GT (countPixelsNear (shown, ThemePalette::accent, 10), 30) << "the check mark";
    EXPECT_TRUE (pumpUntil ([&] { return p.getDropState() == PedalsCtrls::noOverlay; }, 3000)) << "the mark goes after 1.5 s";
}

TEST_F (PedalsCtrlsTest, OnlyTheFirstReadableAudioFileOfADropIsCopied)
{
    auto& p = make();
    const auto text = sources.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    const auto folder = sources.getChildFile ("Folder.wav");
    folder.createDirectory();
    const auto fake = sources.getChildFile ("Fake.wav");
    fake.replaceWithText ("RIFF but not really");
    const auto first = audioSource ("First.aiff"), second = audioSource ("Second.wav");
    // The candidates fail for different reasons in turn: wrong extension, a folder, a missing file
    // and contents that cannot be read. First.aiff is the first to pass, and Second.wav, though
    // valid, is left alone.
    p.filesDropped ({ text.getFullPathName(), folder.getFullPathName(), sources.getChildFile ("Missing.wav").getFullPathName(),
                      fake.getFullPathName(), first.getFullPathName(), second.getFullPathName() },
                    0, 0);
    EXPECT_EQ (impulseFiles(), "First.aiff");

    struct Case
    {
        const char* what;
        juce::StringArray paths;
        bool interested;
    };
    // The answer rests on the extensions alone: these paths need not exist, and one acceptable
    // name is enough.
    const Case cases[] = {
        { "only non-audio names", { text.getFullPathName(), sources.getChildFile ("x.mp3").getFullPathName() }, false },
        { "one audio name among others", { text.getFullPathName(), "/a/B.FLAC" }, true },
        { "letter case is ignored", { "/x/y.AIF" }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isInterestedInFileDrag (c.paths), c.interested) << c.what;

    // A drop of nothing usable leaves the folder and the choice alone and clears the overlay.
    const int before = type->getIndex();
    p.fileDragEnter ({ fake.getFullPathName() }, 0, 0);
    p.filesDropped ({ fake.getFullPathName(), text.getFullPathName() }, 0, 0);
    EXPECT_EQ (p.getDropState(), PedalsCtrls::noOverlay);
    EXPECT_EQ (impulseFiles(), "First.aiff");
    EXPECT_EQ (type->getIndex(), before);

    p.fileDragEnter ({ first.getFullPathName() }, 0, 0);
    // Leaving without a drop clears the overlay as well.
    p.fileDragExit ({ first.getFullPathName() });
    EXPECT_EQ (p.getDropState(), PedalsCtrls::noOverlay);
}

TEST_F (PedalsCtrlsTest, AFailedCopyIsReportedAndShowsNoCheckMark)
{
    auto& p = make();
    const auto cab = audioSource ("Cab.wav");
    // A file where the impulse folder should be: the folder cannot be made.
    FileManager::getImpulsesFolder().deleteRecursively();
    // The path is kept in a variable, and getImpulsesFolder() is not called again before the
    // blocking file is written.
    const auto blocked = FileManager::getImpulsesFolder();
    blocked.deleteRecursively();
    ASSERT_TRUE (blocked.replaceWithText ("in the way"));

    // The report goes to stderr. The capture starts just before the drop and has to be closed by
    // GetCapturedStderr().
    testing::internal::CaptureStderr();
    p.fileDragEnter ({ cab.getFullPathName() }, 0, 0);
    p.filesDropped ({ cab.getFullPathName() }, 0, 0);
    const auto err = testing::internal::GetCapturedStderr();

    EXPECT_NE (err.find ("Pedals: could not copy"), std::string::npos) << err;
    EXPECT_EQ (p.getDropState(), PedalsCtrls::noOverlay);
    // Still the choice that SetUp() made.
    EXPECT_EQ (type->getIndex(), 1);
    blocked.deleteFile();
}

TEST_F (PedalsCtrlsTest, OverlayAndOffStateDrawings)
{
    auto& on = make();
    rumblix::test::EffectPanelHost host (on);
    const auto plain = snapshot (host, "pedals-panel-on");
    EXPECT_GT (countPixelsNear (plain, ThemePalette::accent, 10), 300) << "the pedal drawing";

    // The file does not exist, which shows that hovering judges the name without opening anything.
    on.fileDragEnter ({ "/x/a.wav" }, 0, 0);
    const auto dragging = snapshot (host, "pedals-panel-dragging");
    // The overlay hides the drawing and the chooser: inside the drop area only the
    // band colour and the plus icon remain.
    const auto top = dragging.getClippedImage ({ 0, 0, 224, 160 });
    const int band = countPixelsNear (top, ThemePalette::panelBackground, 3);
    // The tolerance is wide to take in the blended pixels at the icon's edges.
    const int icon = countPixelsNear (top, ThemePalette::accent, 60);
    EXPECT_GT (icon, 20);
    // At least 95 % of the 35840 pixels must be one or the other; the rest is left for edge
    // blending.
    EXPECT_GT (band + icon, 224 * 160 * 95 / 100);
    on.fileDragExit ({});

    // The first panel ends here, so the reference on must not be used below this line.
    panel.reset();
    auto& off = make (false);
    rumblix::test::EffectPanelHost offHost (off);
    const auto faded = snapshot (offHost, "pedals-panel-off");
    EXPECT_EQ (off.animation.getIcon()->getAlpha(), 0.0f);
    EXPECT_EQ (off.typeBox.getCurrentColour(), ThemePalette::mutedB);
    EXPECT_EQ (countPixelsNear (faded, ThemePalette::accent, 30), 0) << "nothing accent when off";
}

namespace
{
/** A real effects row holding a crusher and, in slot 2, a pedal, whose modules found
    "Zed.wav" in the impulse folder when they started. */
class PedalsChainTest : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override
    {
        auto folder = FileManager::getImpulsesFolder();
        folder.deleteRecursively();
        // Written before the panel and the stack are made, so the first scan already finds it.
        writeAudio (FileManager::getImpulsesFolder().getChildFile ("Zed.wav"));
        sources = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pedal-drops", "");
        sources.createDirectory();

        panel = std::make_unique<FXPanel> (ed());
        panel->setBounds (0, 0, 624, 370);
        fx().pushStack ({ "fx1-fx0-Crusher1", "fx1-fx0-Pedals2" }, { StackActionMeta::initialFill, {}, {} });
        // The row builds its frames through the message loop after pushStack(), so the test waits
        // for both.
        ASSERT_TRUE (pumpUntil ([this] { return panel->getRow().getModules().size() == 2; }));
    }
    void TearDown() override
    {
        // The panel goes before the stack is emptied, and pump() lets the change settle before the
        // parameters and files are reset.
        panel.reset();
        fx().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        for (int k = 1; k <= 4; ++k)
            if (auto* p = type (k))
                p->setValueNotifyingHost (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue());
        FileManager::getImpulsesFolder().deleteRecursively();
        sources.deleteRecursively();
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    FXManager& fx() { return processor().getFXManager(); }
    // slot is the number in the module's name and counts from 1, whereas frame() and pedalPanel()
    // count positions in the row from 0.
    orv::Pedals* pedals (int slot) { return PedalsCtrls::findPedalsModule (ed(), "fx1-fx0-Pedals" + juce::String (slot)); }
    juce::AudioParameterChoice* type (int slot)
    {
        return dynamic_cast<juce::AudioParameterChoice*> (
            processor().getParamManager().getParameter ("fx1-fx0-Pedals" + juce::String (slot) + "-type"));
    }
    FXModuleBase& frame (size_t k) { return *panel->getRow().getModules()[k]; }
    // Null when the frame at k holds another effect, such as the crusher at position 0 after
    // SetUp().
    PedalsCtrls* pedalPanel (size_t k) { return dynamic_cast<PedalsCtrls*> (frame (k).controls.get()); }
    static juce::String names (const juce::Array<juce::File>& files)
    {
        juce::StringArray list;
        for (const auto& f : files)
            list.add (f.getFileName());
        return list.joinIntoString (", ");
    }

    juce::File sources;
    std::unique_ptr<FXPanel> panel;
};
} // namespace

// A move to another position hands the choice number to that slot's own pedal. The number keeps
// its meaning if both pedals hold the same file list, which is what the drop has to ensure.
TEST_F (PedalsChainTest, AMovedPedalKeepsPlayingTheImpulseDroppedOnIt)
{
    auto* dropTarget = pedalPanel (1);
    ASSERT_NE (dropTarget, nullptr);
    const auto amp = sources.getChildFile ("Amp.wav");
    writeAudio (amp);
    dropTarget->filesDropped ({ amp.getFullPathName() }, 10, 10);
    ASSERT_EQ (type (2)->getIndex(), 32) << "Amp sorts before Zed";

    // The drop gives every slot's pedal the new list, not only the one dropped on.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (names (pedals (k)->getUserImpulses()), "Amp.wav, Zed.wav") << "slot " << k;

    // Drag the pedal's frame to the first slot.
    auto& grab = frame (1).grabButton;
    const juce::Point<float> start (10.0f, 10.0f);
    // Moving the grab button 128 px to the left takes the frame from the second position to the
    // first. dropTarget is not used after this, as the panels are rebuilt.
    press (grab, start);
    drag (grab, start - juce::Point<float> (128.0f, 0.0f));
    release (grab, start - juce::Point<float> (128.0f, 0.0f));
    ASSERT_TRUE (pumpUntil ([this] { return fx().getSlotName (0) == "fx1-fx0-Pedals"; }));

    // The first slot's pedal now has choice 32, and its choice 32 is Amp.wav.
    EXPECT_EQ (type (1)->getIndex(), 32);
    const auto files = pedals (1)->getUserImpulses();
    ASSERT_FALSE (files.isEmpty());
    EXPECT_EQ (files[0].getFileName(), "Amp.wav");
    // The panel may be missing while the frames are rebuilt, so the condition tests for null
    // before it reads the text.
    ASSERT_TRUE (pumpUntil ([this] { return pedalPanel (0) != nullptr && pedalPanel (0)->typeBox.getText() == "Amp"; }))
        << (pedalPanel (0) != nullptr ? pedalPanel (0)->typeBox.getText() : juce::String ("no pedal panel in the first frame"));
    EXPECT_EQ (type (1)->getIndex(), 32) << "the rebuilt panel keeps the choice";
}

TEST_F (PedalsChainTest, ADropOnOnePedalKeepsTheOtherOnItsFileAndEveryChooserListsEveryFile)
{
    const auto items = [] (const PedalsTypeComboBox& box) {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        return texts;
    };
    // Turns a slot's choice into a file name: choice 33 is files[1]. A choice outside the user
    // files comes back as text with its number, so a failed comparison shows what was selected.
    const auto chosenFile = [this] (int slot) {
        const auto files = pedals (slot)->getUserImpulses();
        const int j = type (slot)->getIndex() - PedalsTypeComboBox::firstUserChoice;
        return juce::isPositiveAndBelow (j, files.size()) ? files[j].getFileName()
                                                         : "choice " + juce::String (type (slot)->getIndex());
    };
    // Goes through the fixture's file drop at the centre of the drop area, not straight to
    // filesDropped().
    const auto dropOn = [this] (size_t frameIndex, const juce::String& fileName) {
        auto& target = *pedalPanel (frameIndex);
        const auto file = sources.getChildFile (fileName);
        writeAudio (file);
        dropFiles (target, { file.getFullPathName() }, target.getDropArea().toFloat().getCentre());
    };

    // Replaces the crusher by a second pedal. The references below stay usable because the stack
    // is not changed again in this test.
    fx().pushStack ({ "fx1-fx0-Pedals1", "fx1-fx0-Pedals2" }, { StackActionMeta::initialFill, {}, {} });
    ASSERT_TRUE (pumpUntil ([this] { return pedalPanel (0) != nullptr && pedalPanel (1) != nullptr; }));
    auto& first = pedalPanel (0)->typeBox;
    auto& second = pedalPanel (1)->typeBox;

    // The second file sorts before the first one (and every built-in name), or after it.
    for (const juce::String secondName : { "ahigh", "zz" })
    {
        SCOPED_TRACE (secondName);
        // Each pass starts from an empty folder, with the pedals rescanned and both choices at
        // their defaults, so no file of the previous pass is left in a list.
        FileManager::getImpulsesFolder().deleteRecursively();
        fx().rescanPedalImpulses();
        for (int k = 1; k <= 2; ++k)
            type (k)->setValueNotifyingHost (static_cast<juce::AudioProcessorParameter*> (type (k))->getDefaultValue());

        dropOn (0, "zlow.wav");
        ASSERT_TRUE (pumpUntil ([&] { return first.getText() == "zlow"; }));
        EXPECT_TRUE (pumpUntil ([&] { return items (second).contains ("zlow"); })) << "the other pedal lists it too";

        dropOn (1, secondName + ".wav");
        ASSERT_TRUE (pumpUntil ([&] { return second.getText() == secondName; }));
        // The wait above ends once the second chooser is right. This gives a late change to the
        // first one time to appear before it is checked.
        pump (100);
        EXPECT_EQ (first.getText(), "zlow");
        EXPECT_EQ (chosenFile (1), "zlow.wav") << "the first pedal still plays its file";
        EXPECT_EQ (chosenFile (2), secondName + ".wav");
        for (auto* box : { &first, &second })
            EXPECT_TRUE (items (*box).contains ("zlow") && items (*box).contains (secondName))
                << items (*box).joinIntoString (", ");

        // Each name picked from the first pedal's list is the file it plays.
        for (const auto& name : { secondName, juce::String ("zlow") })
        {
            // The notification is synchronous, so the parameter can be checked at once. After the
            // pump the text is read again, to catch a chooser that jumps back to another entry.
            first.setSelectedItemIndex (items (first).indexOf (name), juce::sendNotificationSync);
            EXPECT_EQ (chosenFile (1), name + ".wav");
            pump (30);
            EXPECT_EQ (first.getText(), name);
        }
    }

    // For a person to look at: both choosers, once the check marks have gone.
    EXPECT_TRUE (pumpUntil ([this] {
        return pedalPanel (0)->getDropState() == PedalsCtrls::noOverlay
               && pedalPanel (1)->getDropState() == PedalsCtrls::noOverlay;
    }));
    snapshot (*panel, "pedals-two-drops");
}
