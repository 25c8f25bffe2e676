/*
 * Checks the picker that shows a sample's root note and detected pitch on a small keyboard and
 * changes the root note on a click. The usual path is to load a sample, build the picker with
 * make(), then read lit() and outlined() or click a button. Samples are loaded before make(), and
 * the table tests build a new picker for each case. Results are read from the buttons, the loaded
 * sample and the synth's state tree.
 */
#include "SampleTestSupport.h"
#include "support/GuiFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/RootNotePicker.h"

#include <limits>

namespace
{
using rumblix::test::ListedSampleFile;

struct RootNotePickerTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Gives the picker its full panel size, on which the pixel positions in the tests rest. The
    // new picker is built before the old one is destroyed, and references to the old one dangle
    // afterwards.
    RootNotePicker& make()
    {
        picker = std::make_unique<RootNotePicker> (ed());
        picker->setSize (RootNotePicker::panelWidth, RootNotePicker::panelHeight);
        return *picker;
    }

    // The picker refers to the editor, so it goes first.
    void TearDown() override
    {
        picker.reset();
        GuiFixture::TearDown();
    }

    // Names of the toggled buttons, notes before octaves, such as "F# 2". A second lit note or
    // octave would add a word, so comparing the whole string also proves that there is just one of
    // each.
    static juce::String lit (RootNotePicker& p)
    {
        juce::StringArray names;
        // The two arrays differ in length, so both are walked through a pointer: 12 notes, then 7
        // octaves.
        for (auto* group : { p.noteButtons.data(), p.octaveButtons.data() })
            for (int i = 0; i < (group == p.noteButtons.data() ? 12 : 7); ++i)
                if (group[i].getToggleState())
                    names.add (group[i].getName());
        return names.joinIntoString (" ");
    }

    // Same order and format as lit(), but for the mark of the detected pitch, which is independent
    // of the toggle state.
    static juce::String outlined (RootNotePicker& p)
    {
        juce::StringArray names;
        for (auto& b : p.noteButtons)
            if (b.isDetected)
                names.add (b.getName());
        for (auto& b : p.octaveButtons)
            if (b.isDetected)
                names.add (b.getName());
        return names.joinIntoString (" ");
    }

    // A higher child index is drawn later and lies in front.
    static int zOrder (RootNotePicker& p, juce::Component& c) { return p.getIndexOfChildComponent (&c); }

    std::unique_ptr<RootNotePicker> picker;
};
} // namespace

TEST (RootNotePicker, DetectedPitchGivesTheNearestNoteAndNothingBelowOne)
{
    // The note is 69 + 12 * log2 (hz / 440). For 4 Hz that is about -12, which is raised to 1.
    // Zero, negative and NaN inputs have no usable logarithm and give 1 as well. 453 Hz comes to
    // about 69.504.
    const struct
    {
        float hz;
        int note;
    } cases[] = {
        { 440.0f, 69 },   { 261.63f, 60 }, { 73.42f, 38 }, { 4.0f, 1 }, // below note 0
        { 0.0f, 1 },      { -20.0f, 1 },   { std::numeric_limits<float>::quiet_NaN(), 1 },
        { 453.0f, 70 },   // 69.5 rounds upward
    };
    for (const auto& c : cases)
        EXPECT_EQ (RootNotePicker::noteForPitch (c.hz), c.note) << c.hz << " Hz";
}

TEST_F (RootNotePickerTest, ButtonsSitOnTheKeyboardGridAndNarrowWhenCut)
{
    auto& p = make();
    // Naturals stand 25 px apart but are 26 px wide, so neighbours share one column: B is at 15 +
    // 6 * 25 = 165.
    EXPECT_EQ (p.noteButtons[0].getBounds(), juce::Rectangle<int> (15, 58, 26, 40));  // C
    EXPECT_EQ (p.noteButtons[11].getBounds(), juce::Rectangle<int> (165, 58, 26, 40)); // B
    // Sharps start 12 px further right on the same 25 px step. The slot between D# and F# stays
    // empty, so F# is in slot 3: 27 + 3 * 25 = 102.
    EXPECT_EQ (p.noteButtons[1].getBounds(), juce::Rectangle<int> (27, 36, 26, 38));  // C#
    EXPECT_EQ (p.noteButtons[6].getBounds(), juce::Rectangle<int> (102, 36, 26, 38)); // F#, after the empty slot
    EXPECT_EQ (p.noteButtons[10].getBounds(), juce::Rectangle<int> (152, 36, 26, 38)); // A#
    EXPECT_EQ (p.octaveButtons[6].getBounds(), juce::Rectangle<int> (165, 113, 26, 25));

    // 100 px more in both directions than the full panel moves the content by 50 each way.
    p.setSize (308, 254); // the panel is centred
    EXPECT_EQ (p.noteButtons[0].getBounds(), juce::Rectangle<int> (65, 108, 26, 40));

    // The width is 38 px short of the panel, so the centred origin is -38 / 2 = -19. B then starts
    // at 165 - 19 = 146 and is cut at 170.
    p.setSize (170, 154); // origin (-19, 0): "B" and "6" at x 146 have 24 px left
    EXPECT_EQ (p.noteButtons[11].getWidth(), 24);
    EXPECT_EQ (p.octaveButtons[6].getWidth(), 24);
}

TEST_F (RootNotePickerTest, WithoutASampleNothingIsLitAndClicksSetNoRootNote)
{
    processor().getSynthManager().clearSample();
    auto& p = make();
    EXPECT_TRUE (lit (p).isEmpty());
    EXPECT_TRUE (outlined (p).isEmpty());

    // The octave can be chosen without a sample, but no "Sample" child may appear in the state
    // because of it.
    click (p.octaveButtons[3]);
    EXPECT_EQ (p.selectedOctave, 3); // only the picker's own state changes
    EXPECT_FALSE (processor().getSynthManager().state.getChildWithName ("Sample").isValid());
}

TEST_F (RootNotePickerTest, RootNoteLightsItsNoteAndClampedOctave)
{
    ListedSampleFile sample (processor());
    // Seven octaves show C0 to B6, notes 12 to 95, and the root is clamped as a whole note: 100
    // would be E7 and shows as B 6, while 5 would be F-1 and shows as C 0.
    const struct
    {
        int root;
        const char* note;
        const char* octave;
    } cases[] = { { 60, "C", "4" }, { 61, "C#", "4" }, { 100, "B", "6" }, { 5, "C", "0" }, { 38, "D", "2" } };

    for (const auto& c : cases)
    {
        sample.load (c.root);
        auto& p = make();
        EXPECT_EQ (lit (p), juce::String (c.note) + " " + c.octave) << c.root;
        // The clamping is for display only. Opening the picker must not move a root note that lies
        // outside its range.
        EXPECT_EQ (processor().getSampleManager().currentSample->rootNote, c.root) << "unchanged until a click";
    }
}

TEST_F (RootNotePickerTest, DetectedPitchIsOutlined)
{
    ListedSampleFile sample (processor());
    // The detected note is clamped to the same range: 0 Hz gives note 1, shown as C 0, and 20000
    // Hz gives about note 135, shown as B 6.
    const struct
    {
        double hz;
        const char* note;
        const char* octave;
    } cases[] = { { 440.0, "A", "4" }, { 0.0, "C", "0" }, { 20000.0, "B", "6" }, { 65.41, "C", "2" } };

    for (const auto& c : cases)
    {
        sample.load (60, c.hz);
        auto& p = make();
        EXPECT_EQ (outlined (p), juce::String (c.note) + " " + c.octave) << c.hz;
    }
}

TEST_F (RootNotePickerTest, ClickingNoteOrOctaveSetsTheRootNoteAtOnce)
{
    ListedSampleFile sample (processor());
    sample.load (62); // D4
    auto& p = make();
    auto& synth = processor().getSynthManager();

    // The note name stays and only the octave moves: D4 to D2 is 62 - 24 = 38.
    click (p.octaveButtons[2]);
    EXPECT_EQ (processor().getSampleManager().currentSample->rootNote, 38);
    // The loaded sample and the state tree hold the note separately, so both are checked after a
    // click.
    EXPECT_EQ ((int) synth.state.getChildWithName ("Sample")["note"], 38);

    // The octave chosen before is kept: 6 + 24 + 12 = 42.
    click (p.noteButtons[6]); // F#
    EXPECT_EQ (processor().getSampleManager().currentSample->rootNote, 42);
    EXPECT_EQ ((int) synth.state.getChildWithName ("Sample")["note"], 42);
    EXPECT_EQ (lit (p), juce::String ("F# 2"));

    click (p.noteButtons[6]); // a lit button stays lit (radio group)
    EXPECT_EQ (lit (p), juce::String ("F# 2"));
    EXPECT_EQ (processor().getSampleManager().currentSample->rootNote, 42);
}

TEST_F (RootNotePickerTest, SharpsAndMarkedButtonsLieOnTop)
{
    ListedSampleFile sample (processor());
    // Root and detected pitch share octave 4, so its button carries both marks.
    sample.load (64, 440.0); // root E4, detected A4
    auto& p = make();

    // Sharps overlap the upper part of the naturals, so they have to lie in front to be seen and
    // clicked whole.
    for (int sharp : { 1, 3, 6, 8, 10 })
        for (int natural : { 0, 2, 4, 5, 7, 9, 11 })
            EXPECT_GT (zOrder (p, p.noteButtons[(size_t) sharp]), zOrder (p, p.noteButtons[(size_t) natural]));

    // The selected octave "4" is on top of everything, its neighbours below it.
    EXPECT_EQ (zOrder (p, p.octaveButtons[4]), p.getNumChildComponents() - 1);
    EXPECT_GT (zOrder (p, p.octaveButtons[4]), zOrder (p, p.octaveButtons[3]));
    EXPECT_GT (zOrder (p, p.octaveButtons[4]), zOrder (p, p.octaveButtons[5]));

    // The order has to be renewed after a click, not just when the picker is built.
    click (p.noteButtons[3]); // D#: a selected sharp goes above the other sharps
    EXPECT_GT (zOrder (p, p.noteButtons[3]), zOrder (p, p.noteButtons[1]));
    EXPECT_GT (zOrder (p, p.noteButtons[3]), zOrder (p, p.noteButtons[6]));
}

TEST_F (RootNotePickerTest, PaintsLitOutlinedAndPlainButtons)
{
    ListedSampleFile sample (processor());
    sample.load (38, 440.0); // lit D 2, outlined A 4
    auto& p = make();
    const auto image = snapshot (p, "root-note-picker");

    const auto litPixels = [&] (juce::Component& b)
    {
        // The 3 px margin leaves out the edge, where an outline would be counted as fill.
        const auto area = b.getBounds().reduced (3);
        return countPixelsNear (image.getClippedImage (area), ThemePalette::samplerChannel, 10);
    };
    EXPECT_GT (litPixels (p.noteButtons[2]), 200);   // D filled
    EXPECT_GT (litPixels (p.octaveButtons[2]), 200); // 2 filled
    EXPECT_LT (litPixels (p.noteButtons[0]), 5);     // C plain

    // The outlined A: its edge is orange, its inside is not filled.
    const auto a = p.noteButtons[9].getBounds();
    // This pixel belongs to A alone: the sharps end further up, and the first column is shared
    // with G.
    EXPECT_EQ (image.getPixelAt (a.getX() + 1, a.getBottom() - 1), ThemePalette::samplerChannel);
    EXPECT_LT (litPixels (p.noteButtons[9]), 120); // only its orange text
}

TEST_F (RootNotePickerTest, DestructorCallsOnClose)
{
    auto& p = make();
    int calls = 0;
    p.onClose = [&] { ++calls; };
    // TearDown() resets an empty pointer afterwards, so the callback cannot run again once the
    // counter is gone.
    picker.reset();
    EXPECT_EQ (calls, 1);
}
