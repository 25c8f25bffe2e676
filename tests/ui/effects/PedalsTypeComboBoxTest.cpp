/*
 * Drives the pedal type box through a live processor and editor, checking its sorted rows against
 * the parameter's choice numbers. The fixture finds the module and its choice parameter, empties
 * the impulses folder and starts from choice 1. Tests then go in a fixed order: write files,
 * rescan the module, set the parameter, build the box. Values travel both ways between box and
 * parameter. Changes made to the parameter after the box is built are awaited by pumping messages,
 * while a selection made in the box is expected in the parameter at once.
 */
#include "support/GuiFixture.h"
#include "engine/effects/Pedals.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/PedalsTypeComboBox.h"

#include <thread>

namespace
{
constexpr const char* typeId = "fx1-fx0-Pedals1-type";

// Writes a mono 24-bit file at 48 kHz whose first sample is 1 and whose other 63 are 0. The data
// is WAV whatever the name's extension, so "zebra.flac" holds WAV data too.
void writeWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // A FileOutputStream opens an existing file at its end, so the old one has to go first or the
    // new data would be appended.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    writer->writeFromAudioSampleBuffer (impulse, 0, 64);
}

struct PedalsTypeComboBoxTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // The cast gives null both for a missing module and for one of another type, and the
        // assertion then ends the set-up.
        pedals = dynamic_cast<orv::Pedals*> (processor().getSynthManager().getGraph().getModule ("fx1-fx0-Pedals1"));
        ASSERT_NE (pedals, nullptr);
        param = dynamic_cast<juce::AudioParameterChoice*> (processor().getParamManager().getParameter (typeId));
        ASSERT_NE (param, nullptr);
        clearImpulses();
        setType (1);
    }
    void TearDown() override
    {
        // The box was built from the editor and the raw module pointer, so it goes before the
        // impulses are cleared and the base fixture is torn down.
        box.reset();
        clearImpulses();
        // GoogleTest runs TearDown even when an assertion ended SetUp early, so param may still be
        // null. The cast to the base class is needed because AudioParameterChoice overrides
        // getDefaultValue privately.
        if (param != nullptr)
            param->setValueNotifyingHost (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue());
        GuiFixture::TearDown();
    }
    // Deleting the folder does not by itself tell the module anything; the scan afterwards makes
    // it take in the empty state.
    void clearImpulses()
    {
        FileManager::getImpulsesFolder().deleteRecursively();
        pedals->scanUserImpulses();
    }
    void addImpulses (std::initializer_list<const char*> names)
    {
        for (auto* n : names)
            writeWav (FileManager::getImpulsesFolder().getChildFile (n));
        pedals->scanUserImpulses();
    }
    // Takes a choice number, not a row. Hosts deal in normalised values, so the number is
    // converted to 0..1 first.
    void setType (int index) { param->setValueNotifyingHost (param->convertTo0to1 ((float) index)); }
    void make()
    {
        box = std::make_unique<PedalsTypeComboBox> (ed(), typeId, pedals);
        box->setBounds (0, 0, 140, 31);
    }
    // Pairs each row's text with the choice number held in the entry at the same position, so it
    // relies on rows and entries having the same order.
    std::vector<std::pair<juce::String, int>> items() const
    {
        std::vector<std::pair<juce::String, int>> list;
        for (int i = 0; i < box->getNumItems(); ++i)
            list.emplace_back (box->getItemText (i), box->getEntries()[(size_t) i].first);
        return list;
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    orv::Pedals* pedals = nullptr;
    juce::AudioParameterChoice* param = nullptr;
    std::unique_ptr<PedalsTypeComboBox> box;
};
} // namespace

TEST_F (PedalsTypeComboBoxTest, ListsImpulsesAndModelsSortedByName)
{
    make();
    // The second number is the parameter's choice, which is independent of the row: "Warm Drive"
    // is choice 0 yet comes last, and choice 1, set by the fixture, comes first.
    const std::vector<std::pair<juce::String, int>> expected {
        { "Bass Cab", 1 },  { "Bass Grind", 10 }, { "Combo", 12 },       { "Crunch Hi", 4 }, { "Crunch Lo", 3 },
        { "Grit", 5 },      { "Jazz Clean", 2 },  { "Modern", 6 },       { "Nasty", 9 },     { "Stack Clean", 7 },
        { "Stack OD", 8 },  { "Tape Sat", 11 },   { "Warm Drive", 0 },
    };
    EXPECT_EQ (items(), expected);
    // Ids are the row plus one because a ComboBox keeps id 0 for "nothing selected".
    for (int i = 0; i < box->getNumItems(); ++i)
        EXPECT_EQ (box->getItemId (i), i + 1);
    EXPECT_EQ (box->getText(), "Bass Cab");
    EXPECT_EQ (PedalsTypeComboBox::buildEntries (nullptr).size(), 13u) << "no module: the built-in entries";
}

TEST_F (PedalsTypeComboBoxTest, UserFilesJoinTheSortedList)
{
    // User files take choices from 32 upwards, here Amp 32 and zebra 33. With the 13 built-in
    // entries that makes 15 rows.
    addImpulses ({ "Amp.wav", "zebra.flac" });
    // Set before the box is built, so the box has to open on a user file.
    setType (33);
    make();
    const auto list = items();
    ASSERT_EQ (list.size(), 15u);
    EXPECT_EQ (list.front(), std::make_pair (juce::String ("Amp"), 32));
    EXPECT_EQ (list[1], std::make_pair (juce::String ("Bass Cab"), 1)) << "the others move down by one";
    EXPECT_EQ (list.back(), std::make_pair (juce::String ("zebra"), 33)) << "sorted without regard to case";
    EXPECT_EQ (box->getText(), "zebra");
}

TEST_F (PedalsTypeComboBoxTest, AValueTheListDoesNotHoldIsReplacedByTheFirstItem)
{
    // Records each value the parameter reports, so that the number of writes can be checked as
    // well as the final value.
    struct Counter : public juce::AudioProcessorParameter::Listener
    {
        std::vector<float> values;
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
    };
    struct Case
    {
        const char* what;
        std::vector<juce::String> files;
        int type;
        juce::String first;
        int firstChoice;
    };
    // Built-in choices end at 12 and user files start at 32, so 20 belongs to neither. Three files
    // fill 32 to 34, leaving 35 empty; one file fills 32 only, leaving 33 empty. In the last case
    // the replacement is itself a user file, as "Amp" sorts before "Bass Cab".
    const Case cases[] = {
        { "a reserved choice", {}, 20, "Bass Cab", 1 },
        { "a user slot without a file", { "x.wav", "y.wav", "z.wav" }, 35, "Bass Cab", 1 },
        { "a user file sorting first", { "Amp.wav" }, 33, "Amp", 32 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        box.reset();
        clearImpulses();
        for (const auto& name : c.files)
            writeWav (FileManager::getImpulsesFolder().getChildFile (name));
        pedals->scanUserImpulses();
        setType (c.type);
        Counter counter;
        // Attached after setType and detached right after make, so just the writes made during
        // construction are counted. The counter is local to the loop and must be detached before
        // it goes out of scope.
        param->addListener (&counter);
        make();
        param->removeListener (&counter);

        // When the box is built: the first item is shown and the parameter follows it,
        // written once with host notification.
        EXPECT_EQ (box->getSelectedItemIndex(), 0);
        EXPECT_EQ (box->getShownText(), c.first);
        EXPECT_EQ (param->getIndex(), c.firstChoice);
        EXPECT_EQ (counter.values.size(), 1u);

        // Also for a later change to such a value.
        setType (c.type);
        // The correction arrives through the message loop, so it is waited for. The extra 30 ms
        // then gives a late message the chance to disturb the result.
        ASSERT_TRUE (pumpUntil ([&] { return param->getIndex() == c.firstChoice; }, 2000));
        pump (30);
        EXPECT_EQ (box->getShownText(), c.first);
        EXPECT_EQ (param->getIndex(), c.firstChoice);
    }
}

TEST_F (PedalsTypeComboBoxTest, FollowsTheParameterAndWritesOnlyChanges)
{
    make();
    // Turns a choice number into its row, or -1 if absent: choice 9, "Nasty", is row 8 and choice
    // 6, "Modern", is row 7.
    const auto indexOf = [this] (int choice) {
        for (size_t i = 0; i < box->getEntries().size(); ++i)
            if (box->getEntries()[i].first == choice)
                return (int) i;
        return -1;
    };

    // The synchronous notification makes the write happen inside this call, so the parameter can
    // be read on the next line without pumping.
    box->setSelectedItemIndex (indexOf (9), juce::sendNotificationSync);
    EXPECT_EQ (param->getIndex(), 9);
    ASSERT_TRUE (pumpUntil ([this] { return box->getText() == "Nasty"; }, 2000));

    // A change from another thread reaches the box on the message thread.
    std::thread ([this] { setType (6); }).join();
    ASSERT_TRUE (pumpUntil ([this] { return box->getText() == "Modern"; }, 2000));
    EXPECT_EQ (box->getSelectedItemIndex(), indexOf (6));

    // The join guarantees that the change has been made, and no messages are pumped before the box
    // is destroyed.
    std::thread ([this] { setType (7); }).join();
    box.reset(); // the update queued for it must come to nothing
    pump (30);
}

TEST_F (PedalsTypeComboBoxTest, ColourFollowsHoverAndFade)
{
    make();
    struct Case
    {
        float hover, fade;
        juce::uint32 argb;
    };
    // The four corners of hover and fade: plain, hovered, off, and both together, which gives a
    // lighter grey.
    for (const auto& c : { Case { 0.0f, 0.0f, 0xfffcc400 }, Case { 1.0f, 0.0f, 0xfffddf78 }, Case { 0.0f, 1.0f, 0xff525660 },
                           Case { 1.0f, 1.0f, 0xffa3a6ab } })
    {
        box->hoverTrack.phase = c.hover;
        box->setFadeAmount (c.fade);
        EXPECT_EQ (box->getCurrentColour().getARGB(), c.argb) << c.hover << " " << c.fade;
    }

    // The last case left the box fully faded, which would hide the hover colour looked for below.
    box->setFadeAmount (0.0f);
    juce::Component parent;
    parent.setSize (140, 31);
    parent.addAndMakeVisible (*box);
    hover (*box);
    // The mouse event only starts the movement; the phase changes with the ticks, 8 x 0.02 s =
    // 0.16 s for the full way.
    EXPECT_EQ (box->hoverTrack.phase, 0.0f);
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_FLOAT_EQ (box->hoverTrack.phase, 1.0f) << "0.16 s at 20 ms ticks";
    // The timer has to stop once the phase reaches its end.
    EXPECT_FALSE (box->isTimerRunning());
    const auto image = snapshot (*box, "pedals-type-hovered");
    EXPECT_GT (countPixelsNear (image, juce::Colour (0xfffddf78), 30), 20);
    exit (*box);
    EXPECT_EQ (box->hoverTrack.phase, 1.0f);
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_FLOAT_EQ (box->hoverTrack.phase, 0.0f);
    // The box belongs to the fixture and outlives this local parent.
    parent.removeChildComponent (box.get());
}
