/*
 * Checks the root note button as it follows the synth's state, paints itself and opens its picker.
 * The fixture builds one button on the real editor, and samples come from a ListedSampleFile whose
 * load() sets the root note. Text tests change the synth and read the button straight back, with
 * no message loop in between. The picker test has to run the loop, because the call-out box
 * appears and goes away over time.
 */
#include "SampleTestSupport.h"
#include "support/GuiFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/Drawable.h"
#include "ui/main/MainWindow.h"
#include "ui/samples/RootNoteButton.h"
#include "ui/samples/RootNotePicker.h"

namespace
{
using rumblix::test::ListedSampleFile;

struct RootNoteButtonTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Replaces any earlier button, so a reference from a previous call dangles.
    RootNoteButton& make()
    {
        button = std::make_unique<RootNoteButton> (ed());
        button->setSize (90, 60);
        button->bindToRootNote();
        return *button;
    }

    // The button was built on the editor, so it goes before the base fixture is torn down.
    void TearDown() override
    {
        button.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<RootNoteButton> button;
};

// Adds nothing but a suite name of its own, by which a test filter can pick the call-out test.
struct RootNoteButtonGui : public RootNoteButtonTest
{
};
} // namespace

TEST (RootNoteButton, NoteNamesUseSharpsAndMiddleCAsC4)
{
    // The octave is note / 12 - 1: 38 is 3 * 12 + 2, so D in octave 2. Numbers outside 0..127 give
    // an empty text.
    const std::pair<int, const char*> cases[] = { { 60, "C4" }, { 61, "C#4" }, { 38, "D2" }, { 0, "C-1" },
                                                  { 12, "C0" }, { 127, "G9" }, { -1, "" },   { 128, "" } };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (RootNoteButton::getNoteName (note), juce::String (name)) << note;
}

TEST_F (RootNoteButtonTest, FollowsTheRootNoteThroughSamplesAndStateChanges)
{
    ListedSampleFile sample (processor());
    auto& synth = processor().getSynthManager();
    synth.clearSample();
    auto& b = make();
    EXPECT_EQ (b.getNoteText(), ""); // no sample: no note

    sample.load (60); // message 1 rebinds to the new "Sample" child
    EXPECT_EQ (b.getNoteText(), "C4");

    synth.setSampleRootNote (2, 2); // as the picker does: 2 + 24 + 12
    EXPECT_EQ (b.getNoteText(), "D2");

    // A replaced state tree (a preset, say) is followed too.
    juce::XmlElement xml ("SYNTH");
    auto* child = xml.createNewChildElement ("Sample");
    child->setAttribute ("name", "Root");
    child->setAttribute ("uuid", sample.uuid);
    child->setAttribute ("note", 61);
    synth.setState (xml);
    EXPECT_EQ (b.getNoteText(), "C#4");

    // 200 is no MIDI note: the text becomes empty and is not clamped to G9.
    synth.state.getChildWithName ("Sample").setProperty ("note", 200, nullptr);
    EXPECT_EQ (b.getNoteText(), "");

    // The state still holds 200 here, so the dash comes from the disabled state alone.
    b.setEnabled (false);
    EXPECT_EQ (b.getNoteText(), "-");
}

TEST_F (RootNoteButtonTest, PaintsCaptionAndNoteInStates)
{
    ListedSampleFile sample (processor());
    sample.load (60);
    auto& b = make();
    const auto normal = snapshot (b, "root-note-button");
    b.pickerOpen = true;
    const auto open = snapshot (b, "root-note-button-open");
    b.pickerOpen = false;
    b.setEnabled (false);
    const auto disabled = snapshot (b, "root-note-button-disabled");

    EXPECT_GT (countPixelsNear (normal, ThemePalette::samplerSpectrum, 30), 40); // the orange note
    EXPECT_GT (countPixelsNear (normal, ThemePalette::textSecondary, 30), 20);   // the caption
    // Open: the whole button is tinted and the caption turns orange.
    EXPECT_EQ (countPixelsNear (open, ThemePalette::textSecondary, 30), 0);
    EXPECT_LT (countPixelsNear (disabled, ThemePalette::samplerSpectrum, 30), 5);
    EXPECT_EQ (b.arrowIcon->getColour(), ThemePalette::outline);
}

TEST_F (RootNoteButtonGui, PickerOpensInACallOutBoxAndClearsTheHighlightWhenClosed)
{
    ListedSampleFile sample (processor());
    sample.load (38);
    auto& mainWindow = ed().getMainWindow();
    auto& b = make();
    // The button needs a place in the window, since the call-out box is looked for among the
    // window's children.
    mainWindow.addAndMakeVisible (b);
    b.setTopLeftPosition (200, 300);
    b.onClick = [&b] { b.showPicker(); };

    click (b);
    EXPECT_TRUE (b.pickerOpen);
    juce::CallOutBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto* c : mainWindow.getChildren())
            if ((box = dynamic_cast<juce::CallOutBox*> (c)) != nullptr)
                return true;
        return false;
    }));
    // The result is not asserted: a slow fade only delays the test.
    pumpUntil ([&] { return box->getAlpha() >= 1.0f; }, 2000);

    auto* picker = dynamic_cast<RootNotePicker*> (box->getChildComponent (0));
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (picker->noteButtons[2].getToggleState());
    snapshot (mainWindow, "root-note-picker-open");

    // Index 4 in the octave of the loaded D2 gives 4 + 24 + 12 = 40.
    click (picker->noteButtons[4]); // E2
    EXPECT_EQ (b.getNoteText(), "E2");

    // dismiss() only posts a message, so the flag clears once the loop has run.
    box->dismiss();
    ASSERT_TRUE (pumpUntil ([&] { return ! b.pickerOpen; }));
    // The fixture owns the button, not the window, so it is taken out again here.
    mainWindow.removeChildComponent (&b);
}
