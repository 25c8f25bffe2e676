/*
 * Drives the standalone window the way a user and a window manager do, and checks the notes,
 * menus, saved settings, position and zoom that result. Both fixtures open a `RecordingWindow`,
 * which stores notes in `sent`, and give it a key predicate that answers from `held`, so a test
 * decides which keys are down. A typical test changes `held`, reports a key event and compares
 * `sent`. One fixture mostly calls the window directly; the other clicks and types through its
 * peer while pumping messages. The settings have to outlive the window, which writes to them as it
 * closes.
 */
#include "StandaloneTestSupport.h"
#include "app/standalone/StandaloneFilterWindow.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PersistentStore.h"
#include "library/PresetPack.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "library/SqlTable.h"
#include "support/GuiFixture.h"
#include "support/WavTestFile.h"
#include "ui/browser/BrowserLibrary.h"
#include "ui/browser/IconTextButton.h"
#include "ui/browser/NewPackDialog.h"
#include "ui/browser/PackList.h"
#include "ui/browser/PackListComponent.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetButton.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/TextFieldFocus.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/samples/EditSampleDialog.h"
#include "ui/samples/SampleEditor.h"
#include "ui/samples/SampleEditorOverlay.h"
#include "ui/synth/PanelSwitcher.h"
#include "ui/synth/SoundPanel.h"
#include "ui/synth/SynthPanel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using namespace StandaloneTestSupport;

// One recorded note event. Equality lets a test compare whole vectors, so the order and the number
// of events are checked along with the notes.
struct SentNote
{
    bool on;
    int note;
    bool operator== (const SentNote& other) const { return on == other.on && note == other.note; }
};

// googletest finds this operator through the namespace of `SentNote`, so it has to stay in the
// same one. A failed comparison then prints "on 24" instead of raw bytes.
std::ostream& operator<< (std::ostream& s, const SentNote& n)
{
    return s << (n.on ? "on " : "off ") << n.note;
}

/** The window with its notes recorded instead of queued. */
class RecordingWindow : public StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    // Notes in the order they were sent. The window does not clear the list, so a test either
    // clears it first or expects the whole history.
    std::vector<SentNote> sent;

protected:
    // The base version does not run, so no note reaches the processor through here. The answer is
    // true for each note.
    bool sendKeyboardNote (bool isNoteOn, int note) override
    {
        sent.push_back ({ isNoteOn, note });
        return true;
    }
};

class StandaloneFilterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but googletest still calls `TearDown`,
        // with `settings` and `window` both null.
        if (! prepareDesktop())
            GTEST_SKIP() << "needs an X display";
        settings = properties.open();
    }

    void TearDown() override
    {
        // The window closes first, then 20 ms of messages let anything it posted while closing be
        // handled before the next test.
        window = nullptr;
        pump (20);
    }

    // `make_unique` builds the new window before the assignment destroys the old one. A test that
    // wants the new window to see what the old one saved has to set `window` to null first.
    RecordingWindow& openWindow()
    {
        window = std::make_unique<RecordingWindow> ("Rumblix", juce::Colour (0xff1d1d1f), settings.get(), false);
        window->setKeyStatePredicate ([this] (const juce::KeyPress& key) {
            // JUCE's rule: the key is held and the held modifiers are exactly the key's.
            return held.count (key.getKeyCode()) > 0
                && modifiers.withoutMouseButtons() == key.getModifiers().withoutMouseButtons();
        });
        return *window;
    }

    /** Changes the held keys and reports the change to the window. */
    bool press (juce::juce_wchar c)
    {
        // The set has to change before the report: the event says only that some key changed, and
        // the window finds out which one by asking the predicate. The result is the window's
        // answer whether it used the event.
        held.insert ((int) c);
        return window->keyStateChanged (true);
    }

    // Reports a key going up, even when other keys are still held. The window looks at those again
    // in the same event, which the octave tests rely on.
    bool release (juce::juce_wchar c)
    {
        held.erase ((int) c);
        return window->keyStateChanged (false);
    }

    // `TearDown` closes the window while all of these still exist: the predicate reads `held` and
    // `modifiers`, and closing writes to `settings`.
    TemporaryProperties properties;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<RecordingWindow> window;
    std::set<int> held;
    juce::ModifierKeys modifiers;
};

TEST_F (StandaloneFilterWindowTest, NoteKeysPlayTheirSemitonesAtOctaveTwoAndReleaseOnKeyUp)
{
    auto& w = openWindow();
    ASSERT_EQ (w.getKeyboardOctave(), 2);

    // The order of the letters is the order of pitch. The note is 12 times the octave plus the
    // index: at octave 2, "s" (index 0) gives 24 and "l" (index 12) gives 36, one octave higher.
    const juce::String keys ("sedrfgyhujikl");
    for (int semitone = 0; semitone < keys.length(); ++semitone)
    {
        w.sent.clear();
        EXPECT_TRUE (press (keys[semitone]));
        EXPECT_TRUE (release (keys[semitone]));
        const std::vector<SentNote> expected { { true, 24 + semitone }, { false, 24 + semitone } };
        EXPECT_EQ (w.sent, expected) << "key " << keys.substring (semitone, semitone + 1);
    }

    // Any other key is not the keyboard's.
    w.sent.clear();
    // False tells JUCE that the event was not used, so it can be offered to other components.
    EXPECT_FALSE (press ('a'));
    EXPECT_FALSE (release ('a'));
    EXPECT_TRUE (w.sent.empty());
    EXPECT_TRUE (w.getKeysPressed().isZero());
}

TEST_F (StandaloneFilterWindowTest, OctaveKeysStepWithinZeroToNineAndBlockNoteKeysWhileHeld)
{
    auto& w = openWindow();

    struct Step
    {
        juce::juce_wchar key;
        int octaveAfter;
    };
    // The start is octave 2. The third "v" changes nothing at octave 0 but is still answered with
    // true, so an octave key counts as used even at its limit.
    const Step steps[] = { { 'v', 1 }, { 'v', 0 }, { 'v', 0 }, { 'b', 1 }, { 'b', 2 } };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (press (step.key));
        release (step.key);
        EXPECT_EQ (w.getKeyboardOctave(), step.octaveAfter);
    }

    // From octave 2, seven of the ten steps reach 9 and the other three meet the upper limit.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE (press ('b'));
        release ('b');
    }
    EXPECT_EQ (w.getKeyboardOctave(), 9);

    // While "v" is held each key change steps again and no note key is looked at.
    w.sent.clear();
    // Put straight into the set, so no event reports it yet. The event for "s" then finds "v" held
    // and steps from 9 to 8 instead of playing.
    held.insert ('v');
    EXPECT_TRUE (press ('s'));
    EXPECT_EQ (w.getKeyboardOctave(), 8);
    EXPECT_TRUE (w.sent.empty());
    // Both keys go up before the one event, otherwise "v" would step again. A single "b" then
    // leads from 8 back to 9.
    held.clear();
    w.keyStateChanged (false);

    // At octave 9 the top key plays note 120.
    press ('b');
    release ('b');
    w.sent.clear();
    press ('l');
    const std::vector<SentNote> expected { { true, 120 } };
    EXPECT_EQ (w.sent, expected);
}

TEST_F (StandaloneFilterWindowTest, ModifiersAndKeyRepeatPlayNothingNew)
{
    auto& w = openWindow();

    // Note keys carry no modifiers and the predicate wants an exact match, so "s" with Shift or
    // "d" with Ctrl matches none of them.
    modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (press ('s'));
    modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (press ('d'));
    EXPECT_TRUE (w.sent.empty());
    held.clear();

    // Auto-repeat reports the same held key again: one note-on only.
    modifiers = {};
    press ('s');
    w.keyStateChanged (true);
    w.keyStateChanged (true);
    std::vector<SentNote> expected { { true, 24 } };
    EXPECT_EQ (w.sent, expected);

    // A held note whose modifiers stop matching is released at the next key event.
    modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // With Alt down the predicate answers false for the held "s", which looks to the window just
    // like the key going up.
    EXPECT_TRUE (w.keyStateChanged (true));
    expected.push_back ({ false, 24 });
    EXPECT_EQ (w.sent, expected);
}

TEST_F (StandaloneFilterWindowTest, OctaveChangeWhileAKeyIsHeldLeavesNoStuckNote)
{
    auto& w = openWindow();

    press ('s');
    // Note 24 has to end with the step itself. From octave 3 on, "s" means note 36, so a later
    // key-up would end that note and leave 24 sounding. The new note does not start yet, because
    // "b" is still held and blocks the note keys.
    press ('b'); // octave 3, "s" still held
    std::vector<SentNote> expected { { true, 24 }, { false, 24 } };
    EXPECT_EQ (w.sent, expected);
    EXPECT_TRUE (w.getKeysPressed().isZero());

    // This event finds "s" still down with no octave key held, so it starts 12 * 3 = 36.
    release ('b'); // the held key now sounds in the new octave
    release ('s');
    expected.push_back ({ true, 36 });
    expected.push_back ({ false, 36 });
    EXPECT_EQ (w.sent, expected);
    EXPECT_TRUE (w.getKeysPressed().isZero());

    // Several held keys all end at the change.
    w.sent.clear();
    press ('s');
    press ('f');
    press ('v');
    // Counted, not compared in order, since it does not matter which of the two notes, 36 and 40,
    // ends first.
    int ons = 0, offs = 0;
    for (const auto& n : w.sent)
        (n.on ? ons : offs) += 1;
    EXPECT_EQ (ons, 2);
    EXPECT_EQ (offs, 2);
    EXPECT_TRUE (w.getKeysPressed().isZero());
}

TEST_F (StandaloneFilterWindowTest, CommandsAndMenusAreTheOptionsTables)
{
    auto& w = openWindow();

    juce::Array<juce::CommandID> commands;
    w.getAllCommands (commands);
    // The expected array holds two elements, the ids 1 and 2, not one element and a size.
    EXPECT_EQ (commands, juce::Array<juce::CommandID> (1, 2));

    struct Info
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
    };
    for (const auto& c : { Info { 1, "Audio & Midi Settings", "Shows the audio & midi settings" }, Info { 2, "Reset", "Reset" } })
    {
        juce::ApplicationCommandInfo info (c.id);
        w.getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.shortName);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, "Options");
        // No flags means neither disabled nor ticked. With no default key either, the commands
        // claim no key that the note keyboard uses.
        EXPECT_EQ (info.flags, 0);
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        EXPECT_NE (w.getCommandManager().getCommandForID (c.id), nullptr);
    }
    // An unknown id is refused, and the null target below ends JUCE's search for another handler.
    EXPECT_FALSE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (99)));
    EXPECT_EQ (w.getNextCommandTarget(), nullptr);

    EXPECT_EQ (w.getMenuBarNames(), juce::StringArray ("Options"));
    EXPECT_NE (w.getMenuBarComponent(), nullptr);

    struct Item
    {
        int id;
        const char* text;
    };
    // Flattens a menu into pairs of id and text, so one comparison covers content and order. A
    // separator becomes { 0, "-" }, so its place is checked as well.
    auto itemsOf = [] (const juce::PopupMenu& menu) {
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.emplace_back (it.getItem().itemID, it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
        return items;
    };
    const std::vector<std::pair<int, juce::String>> menuBar { { 1, "Audio & Midi Settings" }, { 2, "Reset Rumbla" } };
    EXPECT_EQ (itemsOf (w.getMenuForIndex (0, "Options")), menuBar);
    EXPECT_TRUE (itemsOf (w.getMenuForIndex (1, {})).empty());

    // The two menus number their items independently: id 2 is the reset in the menu bar but "Save
    // current state..." here, where the reset is 4. An id means nothing without the menu it came
    // from.
    const std::vector<std::pair<int, juce::String>> popup { { 1, "Audio/MIDI Settings..." }, { 0, "-" },
                                                            { 2, "Save current state..." },  { 3, "Load a saved state..." },
                                                            { 0, "-" },                      { 4, "Reset to default state" } };
    EXPECT_EQ (itemsOf (w.createOptionsMenu()), popup);
    EXPECT_EQ (w.getOptionsButton().getButtonText(), "Test");
}

TEST_F (StandaloneFilterWindowTest, SettingsCommandOpensTheDeviceDialogWithItsNoDeviceState)
{
    auto& w = openWindow();
    ASSERT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (1)));
    pump (100);

    StandalonePluginHolder::SettingsComponent* panel = nullptr;
    juce::DialogWindow* dialog = nullptr;
    // The window gives no access to its dialog, so it is looked up by name among the open
    // top-level windows. `panel` stays null if the content is of another type, and the assertion
    // then stops the test.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (d->getName() == "Audio/MIDI Settings")
            {
                dialog = d;
                panel = dynamic_cast<StandalonePluginHolder::SettingsComponent*> (d->getContentComponent());
            }
    ASSERT_NE (panel, nullptr);
    // Holds on machines with and without sound hardware: both sides are true when no device is
    // open and both false when one is.
    EXPECT_EQ (panel->isShowingNoDeviceNotice(), w.getDeviceManager().getCurrentAudioDevice() == nullptr);
    // Deleted before `TearDown` destroys the window whose devices it shows.
    delete dialog;
}

TEST_F (StandaloneFilterWindowTest, WindowFollowsTheEditorsZoomAndRemembersItsPosition)
{
    // The position has to be stored before the window opens, as it is applied while opening.
    settings->setValue ("windowX", 123);
    settings->setValue ("windowY", 77);
    {
        auto& w = openWindow();
        EXPECT_EQ (w.getX(), 123);
        EXPECT_EQ (w.getY(), 77);

        auto* editor = dynamic_cast<RumblixAudioProcessorEditor*> (w.getEditor());
        ASSERT_NE (editor, nullptr);
        // The height the window adds to its editor. It is measured before the zoom because it
        // stays the same while the editor scales.
        const auto border = w.getHeight() - editor->getHeight();
        EXPECT_EQ (w.getContentComponent()->getHeight(), editor->getHeight());

        // The zoom keys reach the editor through the window as well.
        const auto zoom = juce::jmin (editor->getZoom() + 0.1f, 2.0f);
        EXPECT_TRUE (w.keyPressed (juce::KeyPress ('=', juce::ModifierKeys::commandModifier, 0)));
        // The editor is 1176 by 808 px at zoom 1. At zoom 1.1 that rounds to 1294 by 889, and only
        // the height gets the border added.
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1176.0f * zoom));
        EXPECT_EQ (w.getWidth(), editor->getWidth());
        EXPECT_EQ (w.getHeight(), juce::roundToInt (808.0f * zoom) + border);

        w.setTopLeftPosition (40, 50);
    }
    // The position is written when the window is destroyed, so the settings are read after this
    // line. The inner scope keeps `w` and `editor` from being used once they are gone.
    window = nullptr;
    EXPECT_EQ (settings->getIntValue ("windowX"), 40);
    EXPECT_EQ (settings->getIntValue ("windowY"), 50);
    EXPECT_TRUE (settings->containsKey ("audioSetup"));
}

TEST_F (StandaloneFilterWindowTest, ReopensWhereItWasClosedWhateverTheWindowManagersFrame)
{
    // A window manager puts a new window's frame, not the window, where the window system
    // last had the window. It tells the frame once it has made it: before the window
    // shows, or only when it shows. Without one there is no frame.
    using Frame = juce::ComponentPeer::OptionalBorderSize;
    struct Case
    {
        const char* what;
        Frame frame;
        bool toldBeforeShowing;
    };
    const Case cases[] = {
        { "no window manager", {}, false },
        { "a frame without borders", Frame (juce::BorderSize<int>()), false },
        { "a 20 px title bar and 1 px borders, told when shown", Frame (juce::BorderSize<int> (20, 1, 1, 1)), false },
        { "a 20 px title bar and 1 px borders, told before", Frame (juce::BorderSize<int> (20, 1, 1, 1)), true },
        { "a 29 px title bar and 4 px borders, told when shown", Frame (juce::BorderSize<int> (29, 4, 4, 4)), false },
        { "a 29 px title bar and 4 px borders, told before", Frame (juce::BorderSize<int> (29, 4, 4, 4)), true },
    };
    const juce::Point<int> where (300, 200);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settings->removeValue ("windowX");
        settings->removeValue ("windowY");
        // How far the window sits inside its frame. `BorderSize` takes top, left, bottom, right,
        // so (20, 1, 1, 1) gives the offset (1, 20).
        const auto frameCorner = c.frame ? juce::Point<int> (c.frame->getLeft(), c.frame->getTop()) : juce::Point<int>();
        const auto tellFrame = [&c] { return c.frame; };

        // The starts of one case share the saved position: the first has none and is moved by the
        // user, and the next two open from what the one before saved on closing. A window that
        // forgot to allow for the frame would creep further with each start.
        for (int start = 0; start < 3; ++start)
        {
            auto& w = openWindow();
            // Here the frame is known before the window shows and the test adds no shift, so a
            // correction made anyway would show up as a wrong position.
            if (c.toldBeforeShowing)
                w.setFrameSource (tellFrame);
            w.setVisible (true);
            if (! c.toldBeforeShowing)
            {
                // Plays the window manager's part: it puts the frame's corner at the saved point
                // and so pushes the window inwards, from (300, 200) to (301, 220) for the 20 px
                // title bar. Once told of the frame, the window has to undo that shift. The first
                // start has no saved position to shift from.
                if (start > 0)
                    w.setTopLeftPosition (w.getPosition() + frameCorner); // the window manager frames it
                w.setFrameSource (tellFrame);
            }
            if (start == 0)
                w.setTopLeftPosition (where); // the user moves it
            // Compared as text, so that a failure prints the coordinates.
            EXPECT_EQ (w.getPosition().toString(), where.toString()) << "start " << start;
            window = nullptr;
        }
    }
}

TEST_F (StandaloneFilterWindowTest, ASavedZoomAndPositionOffTheScreenOpenInsideTheDisplay)
{
    // The user's settings ask for zoom 100, the window was last below the screen's corner.
    const auto userSettings = FileManager::getInstance()->dataFolder.getChildFile ("settings.xml");
    // Kept apart from the text, because a missing file and an empty one both read as an empty
    // string.
    const auto hadSettings = userSettings.existsAsFile();
    const auto savedSettings = userSettings.loadFileAsString();
    // Puts the user's own settings back on each way out of the test, including a failed `ASSERT`,
    // which returns early. `window` is a reference to the fixture's pointer, so the destructor
    // closes whichever window is open at that moment.
    struct Restore
    {
        ~Restore()
        {
            window = nullptr; // saves its settings first
            if (had)
                file.replaceWithText (text);
            else
                file.deleteFile();
        }
        std::unique_ptr<RecordingWindow>& window;
        juce::File file;
        bool had;
        juce::String text;
    } restore { window, userSettings, hadSettings, savedSettings };
    ASSERT_TRUE (userSettings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<GlobalSettings interfaceZoom=\"100\"/>\n"));
    settings->setValue ("windowX", 1688);
    settings->setValue ("windowY", 1184);

    auto& w = openWindow();
    auto* editor = dynamic_cast<RumblixAudioProcessorEditor*> (w.getEditor());
    ASSERT_NE (editor, nullptr);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (w.getBounds());
    ASSERT_NE (display, nullptr);
    // A native title bar lies outside the window's bounds, so room for it is kept free above them.
    // JUCE's own title bar is part of the bounds and needs none.
    const int titleRoom = w.isUsingNativeTitleBar() ? StandaloneFilterWindow::titleBarAllowance : 0;
    const auto usable = display->userArea.withTrimmedTop (titleRoom);
    EXPECT_TRUE (usable.contains (w.getBounds())) << w.getBounds().toString() << " outside " << usable.toString();
    // The stored zoom of 100 would make the editor 117,600 px wide. At the upper limit of 2 it is
    // 2352 px, and a smaller display can bring it down further.
    EXPECT_LE (editor->getZoom(), 2.0f);
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (1176.0f * editor->getZoom()));

    // Other displays, given as areas: a small one to the right, a large one the window
    // sits above and left of, the large one again with the window inside it.
    struct Case
    {
        const char* name;
        juce::Rectangle<int> area;
        juce::Point<int> start;
        bool fitsAsItIs;
    };
    const Case cases[] = {
        { "small display to the right", { 1920, 0, 1280, 720 }, { 100, 100 }, false },
        { "large display, window above and left of it", { 0, 0, 3840, 2160 }, { -500, -300 }, true },
        { "large display, window inside", { 0, 0, 3840, 2160 }, { 200, 300 }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        w.setTopLeftPosition (c.start);
        // Read anew for each case: the small display shrinks the editor, and the large ones must
        // not enlarge it again, so they are compared with the reduced zoom.
        const auto zoomBefore = editor->getZoom();
        w.keepInside (c.area);

        const auto inside = c.area.withTrimmedTop (titleRoom);
        EXPECT_TRUE (inside.contains (w.getBounds())) << w.getBounds().toString();
        EXPECT_EQ (w.getContentComponent()->getHeight(), editor->getHeight()) << "the window follows the editor";
        if (c.fitsAsItIs)
        {
            EXPECT_EQ (editor->getZoom(), zoomBefore);
            // Separates the two large cases: from (-500, -300) the window has to move, while a
            // start that already fits must be left alone.
            if (inside.contains (juce::Rectangle<int> (c.start.x, c.start.y, w.getWidth(), w.getHeight())))
            {
                EXPECT_EQ (w.getPosition(), c.start) << "a window inside stays where it is";
            }
        }
        else
        {
            EXPECT_LT (editor->getZoom(), zoomBefore);
            // The height decides how far the zoom drops: the editor's shape, 1176 to 808 or about
            // 1.46, is narrower than 1280 to 720, about 1.78. The 2 px allow for rounding.
            EXPECT_GE (w.getHeight(), inside.getHeight() - 2) << "no smaller than it must be";
        }
    }
}

TEST_F (StandaloneFilterWindowTest, ResetBuildsAFreshProcessorAndForgetsTheSavedState)
{
    auto& w = openWindow();
    // Saves the state now, so that there is an entry for the reset to remove.
    w.getPluginHolder()->savePluginState();
    ASSERT_TRUE (settings->containsKey ("filterState"));

    // This note is held across the reset, to show that the pressed keys are forgotten along with
    // the old processor.
    press ('s');
    ASSERT_FALSE (w.getKeysPressed().isZero());

    ASSERT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (2)));
    EXPECT_FALSE (settings->containsKey ("filterState"));
    // The reset replaces both processor and editor, so they are fetched again here. A pointer
    // taken before the reset must not be used after it.
    EXPECT_NE (w.getAudioProcessor(), nullptr);
    EXPECT_NE (w.getEditor(), nullptr);
    EXPECT_EQ (w.getEditor()->getAudioProcessor(), w.getAudioProcessor());
    EXPECT_TRUE (w.getKeysPressed().isZero());

    // The key still held sounds on the new processor at the next key event.
    w.sent.clear();
    w.keyStateChanged (true);
    const std::vector<SentNote> expected { { true, 24 } };
    EXPECT_EQ (w.sent, expected);
}
} // namespace

TEST_F (StandaloneFilterWindowTest, MenusAndAlertWindowsTakeTheEditorsLook)
{
    auto& w = openWindow();
    w.setVisible (true);
    pump (20);

    // Tests the type of the look and not which instance it is, so components may share one or have
    // their own.
    const auto isProgramLook = [] (juce::Component& c) { return dynamic_cast<orv::LookAndFeel*> (&c.getLookAndFeel()) != nullptr; };
    EXPECT_TRUE (isProgramLook (w));
    ASSERT_NE (w.getMenuBarComponent(), nullptr);
    EXPECT_TRUE (isProgramLook (*w.getMenuBarComponent()));

    // The options menu opens as a desktop window drawn by the shared look, its rows
    // sized by it.
    auto menu = w.createOptionsMenu();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&w.getOptionsButton()));
    juce::Component* menuWindow = nullptr;
    // `showMenuAsync` does not hand back the window it opens. JUCE names it "menu", so it is
    // picked out of the desktop's components by that name.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == "menu")
            menuWindow = c;
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_TRUE (isProgramLook (*menuWindow));
    auto& look = menuWindow->getLookAndFeel();
    std::vector<int> heights;
    for (auto* row : menuWindow->getChildren())
        heights.push_back (row->getHeight());
    std::vector<int> expected;
    // One expected height for each item, separators included, in the order of the rows. The 0
    // stands for no standard item height, matching the options above, which set none.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, 0, width, height);
        expected.push_back (height);
    }
    EXPECT_EQ (heights, expected);
    // `dismissAllActiveMenus` answers true as long as it found a menu to close, so the loop pumps
    // until none is left, for about two seconds at most.
    for (int i = 0; i < 200 && juce::PopupMenu::dismissAllActiveMenus(); ++i)
        pump (10);

    // Alert windows (the holder's save and load errors) use the default look, which the
    // editor made the program's.
    juce::AlertWindow alert ("Error whilst saving", "Couldn't write to the specified file!",
                             juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (isProgramLook (alert));
    EXPECT_EQ (alert.getLookAndFeel().getAlertWindowTitleFont().getTypefacePtr(), orv::LookAndFeel::getSemiBoldTypeface());
    // The same ARGB value as `popupBackground` in the palette.
    EXPECT_EQ (alert.findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xff24262bu);
}

TEST_F (StandaloneFilterWindowTest, LettersTypedIntoATextFieldPlayNoNotesButHeldNotesStillEnd)
{
    auto& w = openWindow();
    w.setVisible (true);
    w.toFront (true);
    pump (50);
    auto* peer = w.getPeer();
    ASSERT_NE (peer, nullptr);
    auto* editor = dynamic_cast<RumblixAudioProcessorEditor*> (w.getPluginHolder()->getProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);

    // A note held before the field takes the focus.
    held.insert ('s');
    // Goes through the peer and not through `press`: JUCE gives the event to the focused component
    // first and then to its parents, and that route is what the text field changes later on.
    peer->handleKeyUpOrDown (true);
    const std::vector<SentNote> sOn { { true, 24 } };
    ASSERT_EQ (w.sent, sOn);

    juce::TextEditor field;
    editor->addAndMakeVisible (field);
    field.setBounds (10, 10, 200, 24);
    // The window needs the X focus first, which another window of the run may hold a while.
    for (int attempt = 0; attempt < 25 && ! field.hasKeyboardFocus (false); ++attempt)
    {
        w.toFront (true);
        field.grabKeyboardFocus();
        pump (20);
    }
    if (! field.hasKeyboardFocus (false))
    {
        editor->removeChildComponent (&field);
        GTEST_SKIP() << "the window cannot take the keyboard focus on this display";
    }
    // Confirms the precondition: without a focused field the silence checked below would prove
    // nothing.
    EXPECT_TRUE (guihelpers::isTextFieldFocused());

    // Typing "d" then letting "s" go: the key events go through the field to the window,
    // as JUCE delivers them. "d" starts nothing, "s" still ends its note.
    held.insert ('d');
    peer->handleKeyUpOrDown (true);
    held.erase ('s');
    peer->handleKeyUpOrDown (false);
    const std::vector<SentNote> expected { { true, 24 }, { false, 24 } };
    EXPECT_EQ (w.sent, expected);

    // Nor does an octave key step the keyboard.
    held = { 'b' };
    peer->handleKeyUpOrDown (false);
    EXPECT_EQ (w.getKeyboardOctave(), 2);

    editor->removeChildComponent (&field);
    held.clear();
}

namespace
{
/** The real window with its editor, driven as a user drives it: clicks through the GUI
    fixture, keys through the window's peer as the X server delivers them. */
class StandaloneFilterWindowGui : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display";
        settings = properties.open();
        window = std::make_unique<RecordingWindow> ("Rumblix", juce::Colour (0xff1d1d1f), settings.get(), false);
        // Takes the modifiers from JUCE's global state and not from a member, because `typeKey`
        // sets that state and the key handling in JUCE reads it too.
        window->setKeyStatePredicate ([this] (const juce::KeyPress& key)
                                      {
                                          return held.count (key.getKeyCode()) > 0
                                                 && juce::ModifierKeys::currentModifiers.withoutMouseButtons()
                                                        == key.getModifiers().withoutMouseButtons();
                                      });
        window->setVisible (true);
        window->toFront (true);
        // Presets load in the background, and the tests compare the current one. The result is not
        // checked, so a load slower than 5 s lets the test go on.
        pumpUntil ([this] { return ! presets().isLoading(); }, 5000);
        // The page fades in.
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 2000);
    }

    void TearDown() override
    {
        // A menu left open would stay modal and catch the clicks of the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
        window = nullptr;
        library.reset();
        pump (20);
        // The rows were added to the program's own database, which outlives the test, so they are
        // removed one by one by uuid. By now the window and its sampler are gone. A test that
        // loaded no sample has an empty list and deletes nothing.
        for (const auto& uuid : sampleRows)
        {
            const auto fields = PersistentStore::createSamplesFieldSet();
            SqlTable (PersistentStore::getInstance()->database, "samples", *fields).deleteWhere ("uuid", uuid);
        }
        sampleFile.deleteFile();
        GuiFixture::TearDown();
    }

    // Looked up on each call and not stored, so no caller keeps an editor that has been replaced.
    // A null or different editor ends in an exception or a failed test, not in a wrong cast.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (*window->getEditor()); }
    MainWindow& mainWindow() { return ed().getMainWindow(); }
    RumblixAudioProcessor& windowProcessor() { return *window->getPluginHolder()->getRumblixProcessor(); }
    PresetManager& presets() { return windowProcessor().getPresetManager(); }

    /** One key as X delivers it: the state change, the key with its character (a
        capital with Shift held), then the key going up. */
    void typeKey (juce::juce_wchar character)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // The held set works with lower-case codes. Typing "N" puts "n" into the set, turns Shift
        // on and sends the key press as "N" with Shift, while "n" has no modifiers at all.
        const auto lower = juce::CharacterFunctions::toLowerCase (character);
        juce::ModifierKeys::currentModifiers = lower != character ? juce::ModifierKeys::shiftModifier : 0;
        held.insert ((int) lower);
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (juce::KeyPress ((int) character, juce::ModifierKeys::currentModifiers, character));
        held.erase ((int) lower);
        peer->handleKeyUpOrDown (false);
        // The state is global, so a Shift left on here would turn the letters typed next into
        // shortcuts.
        juce::ModifierKeys::currentModifiers = {};
        pump (10);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            typeKey (c);
    }

    /** Clicks the item with this text in the menu on the screen (made from the given menu). */
    void chooseFromShownMenu (const juce::PopupMenu& menu, const juce::String& text)
    {
        // An open menu is modal, which is how its window is found.
        ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000));
        auto* shown = juce::Component::getCurrentlyModalComponent();
        // Rows are children of the menu window in item order, so separators count too. If no item
        // has the text, the index ends at the number of items and the assertion below fails.
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
            if (it.getItem().text == text)
                break;
        ASSERT_LT (index, shown->getNumChildComponents()) << text;
        auto& item = *shown->getChildComponent (index);
        pump (300); // a menu takes no clicks in its first 250 ms
        hover (item);
        pump (50);
        // The X server hands a press to JUCE, which first brings the pressed window to
        // the front with the keyboard focus; the fixture's press skips that step.
        shown->getPeer()->toFront (true);
        // Waits for the state a real press leads to: the menu is in front and no component has the
        // keyboard focus. A dialog opened by the click then has to take the focus for itself.
        pumpUntil ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 1000);
        click (item);
        pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
        pump (50);
    }

    /** A sample in the library (a WAV of its own), loaded on the window's sampler. */
    void loadASample()
    {
        orv::SampleDescriptor d;
        // A new uuid on each call, so neither the row nor the file meets one from an earlier run.
        d.uuid = "typing-into-dialogs-" + juce::Uuid().toDashedString();
        d.name = "Dialog Sample";
        d.primaryTag = "Imported";
        d.local_path = "/Imported/" + d.uuid + ".wav";
        d.midiNote = "36";
        sampleFile = FileManager::getInstance()->samplesFolder.getChildFile ("Imported").getChildFile (d.uuid + ".wav");
        // The order matters from here on: the file has to exist and the row has to be stored
        // before the list is read again, and the sampler finds the sample through that list. 8820
        // samples at 44,100 Hz make 0.2 s.
        rumblix::test::writeWavFile (sampleFile, rumblix::test::sineBuffer (8820, 110.0, 44100.0), 44100.0);
        ASSERT_TRUE (PersistentStore::getInstance()->addSample (d));
        // Noted right after the row is stored, so `TearDown` removes it even if a later step
        // fails.
        sampleRows.add (d.uuid);
        windowProcessor().getSampleManager().loadSampleList (orv::MessageBroadcaster::direct);
        windowProcessor().getSynthManager().loadSampleByUuid (d.uuid, -1, false);
        auto& synth = windowProcessor().getSynthManager();
        // The sample may arrive later, hence the wait. A failed `ASSERT` leaves only this helper,
        // and the caller carries on.
        ASSERT_TRUE (pumpUntil ([&synth] { return synth.sampler->hasSampleLoaded(); }, 3000));
    }

    TemporaryProperties properties;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<RecordingWindow> window;
    std::set<int> held;
    juce::StringArray sampleRows;
    juce::File sampleFile;
    std::unique_ptr<BrowserLibrary> library;
};
} // namespace

namespace
{
// Declared ahead because the two types need each other: `TypedIntoDialog` points to a member
// function of the class, and the class takes `TypedIntoDialog` as its parameter.
class StandaloneFilterWindowTypingGui;

/** A dialog opened through its menu, and what the user types into it. */
struct TypedIntoDialog
{
    // Also the last part of the test's name, where googletest allows no blanks or punctuation.
    const char* dialog;
    // Should hold note keys in lower case and capitals that are shortcuts with Shift. "Big sed
    // Sub" has the note keys "s", "e" and "d" and the shortcut Shift+S.
    const char* typed;
    // Opens the dialog and returns the field to type into, or null if it did not come up.
    juce::TextEditor* (StandaloneFilterWindowTypingGui::*open)();
};

// Adds the ways into the three dialogs. They are public because the parameter table further down
// takes their addresses from outside the class.
class StandaloneFilterWindowTypingGui : public StandaloneFilterWindowGui,
                                        public ::testing::WithParamInterface<TypedIntoDialog>
{
public:
    juce::TextEditor* openSavePreset()
    {
        auto& button = *mainWindow().topBar->presetButton;
        click (*button.optionsButton);
        chooseFromShownMenu (button.optionsMenu, "Save Preset");
        auto* dialog = mainWindow().getSaveAsDialog();
        pumpUntil ([dialog] { return dialog->isShowing(); }, 2000);
        return dialog->nameEditor.get();
    }

    juce::TextEditor* openSampleMetadata()
    {
        loadASample();
        auto& card = mainWindow().synthPanel->getSoundPanel();
        click (*card.getSwitcher().getButton (1));
        tick (1.0); // the tabs' cross-fade
        auto& sampleEditor = card.getSampleTab().getSampleEditor();
        click (*sampleEditor.overlay, {}, {}, Mods::rightButtonModifier);
        // The right click is what makes the menu. Returning null lets the test stop at its own
        // assertion instead of crashing here.
        if (sampleEditor.editMenu == nullptr)
            return nullptr;
        chooseFromShownMenu (*sampleEditor.editMenu, "Edit Sample Metadata");
        auto& main = mainWindow();
        // The dialog may not exist until the menu item has run, so the wait covers both its
        // creation and its showing, and reads the pointer again each time.
        pumpUntil ([&main] { return main.editSampleDialog != nullptr && main.editSampleDialog->isShowing(); }, 2000);
        return main.editSampleDialog != nullptr ? main.editSampleDialog->displayNameEditor.get() : nullptr;
    }

    juce::TextEditor* openPackRename()
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make ({ { "Dialog Pack", { "p1" } } });
        auto& browser = *mainWindow().presetBrowser;
        click (*mainWindow().topBar->presetButton);
        pumpUntil ([&browser] { return browser.isShowing(); }, 2000);
        auto& packs = *browser.packList;
        // A tile can have no pack, so that is checked before the name is read.
        for (auto& tile : packs.rows)
            if (tile->pack != nullptr && tile->pack->name == "Dialog Pack")
            {
                click (*tile, {}, {}, Mods::rightButtonModifier);
                chooseFromShownMenu (packs.packMenu, "Rename Pack");
                // Renaming happens in the tile's label. JUCE gives a label a text editor only
                // while it is being edited, so null here means that the rename did not start.
                return tile->nameLabel->getCurrentTextEditor();
            }
        return nullptr;
    }
};
} // namespace

TEST_P (StandaloneFilterWindowTypingGui, TextTypedIntoADialogOpenedFromItsMenuFillsItsFieldAndNeverPlaysOrRunsShortcuts)
{
    // A sound of the user's own, which Shift+N would replace.
    const auto soundBefore = presets().getCurrentPreset();
    auto* field = (this->*GetParam().open)();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (field->isShowing());
    // Read after opening, because the dialog may put a name into its field by itself.
    const auto textBefore = field->getText();

    const juce::String typed (GetParam().typed);
    type (typed);
    pump (100);

    EXPECT_TRUE (field->hasKeyboardFocus (false));
    // Typed after the name (the dialogs) or over it (the rename field, all selected).
    EXPECT_TRUE (field->getText() == textBefore + typed || field->getText() == typed) << field->getText();
    EXPECT_TRUE (window->sent.empty()) << "notes played: " << window->sent.size();
    EXPECT_EQ (presets().getCurrentPreset(), soundBefore) << "the default preset replaced the sound";
    // Shift+S would put the save dialog at the end of the stack, so the last entry still has to be
    // the one that contains the field.
    EXPECT_TRUE (mainWindow().getDialogStack().back()->isParentOf (field)) << "the dialog stays on top";

    // Escape leaves the field without a change.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (20);
}

INSTANTIATE_TEST_SUITE_P (
    Dialogs, StandaloneFilterWindowTypingGui,
    ::testing::Values (
        TypedIntoDialog { "SavePreset", "My New Bass", &StandaloneFilterWindowTypingGui::openSavePreset },
        TypedIntoDialog { "EditSampleMetadata", "Big sed Sub", &StandaloneFilterWindowTypingGui::openSampleMetadata },
        TypedIntoDialog { "RenamePack", "My New Bass", &StandaloneFilterWindowTypingGui::openPackRename }),
    [] (const ::testing::TestParamInfo<TypedIntoDialog>& info) { return std::string (info.param.dialog); });

TEST_F (StandaloneFilterWindowGui, WhileADialogAsksForANameKeysNeitherPlayNorRunShortcutsWhereverTheFocusIs)
{
    auto& main = mainWindow();
    // How to open, close and locate one dialog. These are functions because a dialog may be built
    // only when shown, so its pointer and bounds have to be looked up at the time of the call.
    struct Dialog
    {
        const char* name;
        std::function<juce::Component*()> show;
        std::function<void()> hide;
        std::function<juce::Rectangle<float>()> panel;
    };
    const Dialog dialogs[] = {
        { "Save Preset",
          [&main]() -> juce::Component*
          {
              main.actionListenerCallback ("show saveas dialog");
              return main.getSaveAsDialog();
          },
          [&main] { main.actionListenerCallback ("hide saveas dialog"); },
          [&main] { return main.getSaveAsDialog()->panelBounds; } },
        { "New Pack",
          [&main]() -> juce::Component*
          {
              // The pack dialog belongs to the preset browser, so the browser is shown before it
              // and hidden after it.
              main.actionListenerCallback ("show preset dialog");
              main.presetBrowser->showNewPackDialog();
              return &main.presetBrowser->newPackDialog;
          },
          [&main]
          {
              main.presetBrowser->hideNewPackDialog();
              main.actionListenerCallback ("hide preset browser");
          },
          [&main] { return main.presetBrowser->newPackDialog.panelBounds; } },
        { "Edit Sample Metadata",
          [this, &main]() -> juce::Component*
          {
              // Built directly and not through the menu, so no sample has to be loaded.
              main.editSampleDialog = std::make_unique<EditSampleDialog> (ed());
              main.addChildComponent (*main.editSampleDialog);
              main.showDialog (main.editSampleDialog.get());
              return main.editSampleDialog.get();
          },
          [&main] { main.removeDialog (main.editSampleDialog.get()); },
          [&main] { return main.editSampleDialog->panelBounds; } },
    };
    // Two places for the focus once the field has lost it: on the editor, which handles shortcuts,
    // or nowhere, in which case JUCE gives the keys to the window itself.
    enum class Focus
    {
        editor,
        nothing
    };

    for (const auto& dialog : dialogs)
        for (const auto focus : { Focus::editor, Focus::nothing })
        {
            SCOPED_TRACE (juce::String (dialog.name)
                          + (focus == Focus::editor ? ", the editor focused" : ", nothing focused"));
            auto* shown = dialog.show();
            ASSERT_TRUE (pumpUntil ([shown] { return shown->isShowing(); }, 2000));
            const auto onTop = main.getDialogStack().back();

            // A click on the panel's empty corner ends the field's hold on the focus,
            // which then goes elsewhere.
            click (*shown, dialog.panel().getTopLeft() + juce::Point<float> (6.0f, 6.0f));
            if (focus == Focus::editor)
                ed().grabKeyboardFocus();
            else
                window->getPeer()->handleFocusLoss();
            pump (20);
            // With no text field focused, the open dialog is the only thing left that can silence
            // the keys, and that is the rule under test.
            ASSERT_FALSE (guihelpers::isTextFieldFocused());

            const auto soundBefore = presets().getCurrentPreset();
            window->sent.clear();
            // One key of each kind: "s" plays a note, Shift+N loads the default preset and Shift+S
            // opens the save dialog.
            type ("sNS");
            EXPECT_TRUE (window->sent.empty()) << "notes played: " << window->sent.size();
            EXPECT_EQ (presets().getCurrentPreset(), soundBefore) << "Shift+N loaded the default preset";
            EXPECT_EQ (main.getDialogStack().back(), onTop) << "Shift+S opened the save dialog";

            // With the dialog gone, the same key plays its note again.
            dialog.hide();
            pumpUntil ([shown] { return ! shown->isShowing(); }, 2000);
            // Gives the window its focus back after the `handleFocusLoss` above, so that the last
            // check and the next round start from a normal state.
            window->getPeer()->handleFocusGain();
            type ("s");
            // The counter-check: it shows that the silence before came from the dialog and not
            // from a key route that delivers nothing.
            EXPECT_FALSE (window->sent.empty()) << "the note key plays once the dialog is gone";
        }
}
