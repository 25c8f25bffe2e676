/*
 * Tests the small readout that shows an output module's level and held peak in decibels. The
 * fixture plays a held note through the real processor and gives the readout a clock that the test
 * moves by hand, so six seconds pass without waiting. Timer ticks are fired directly, and each
 * tick makes the readout fetch its values. For the colour tests a subclass returns fixed values
 * instead. A note once started keeps sounding across play calls until TearDown ends it.
 */
#include "ui/synth/MeterValueDisplay.h"

#include "engine/graph/Output.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "tools/render/OfflineRender.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
const juce::String outputID { "master2-master0-Output1" };

struct MeterValueDisplayTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Builds a readout bound to the real output. Its clock reads the fixture's nowMs at each call,
    // so adding to nowMs moves time for a readout that already exists.
    std::unique_ptr<MeterValueDisplay> makeReadout()
    {
        auto readout = std::make_unique<MeterValueDisplay> (ed(), outputID, outputID + "-level", outputID + "-mag");
        readout->clock = [this] { return nowMs; };
        return readout;
    }
    orv::Output& output() { return *processor().getSynthManager().output; }
    /** Plays a held note through the real processor; returns the rendered peak. */
    float play (int samples)
    {
        juce::MidiBuffer midi;
        // Only the first call prepares the processor and starts the note. Later calls pass an
        // empty MIDI buffer and so continue the same note.
        if (! prepared)
        {
            OfflineRender::prepare (processor(), 44100.0, 256, 2);
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
            prepared = true;
        }
        const auto block = OfflineRender::render (processor(), midi, samples, 256, 2);
        // The largest absolute sample over all channels of the block, as a linear value like the
        // module's mag.
        return block.getMagnitude (0, samples);
    }
    void TearDown() override
    {
        // Rendering needs a prepared processor, so a test that never played skips this. The second
        // of audio after the notes-off lets the note end before the next test.
        if (prepared)
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            OfflineRender::render (processor(), off, 44100, 256, 2);
            processor().releaseResources();
        }
        GuiFixture::TearDown();
    }

    // In milliseconds; it changes only when a test adds to it.
    double nowMs = 1000.0;
    bool prepared = false;
};

/** A readout whose two values the test sets. */
struct FixedValues : public MeterValueDisplay
{
    using MeterValueDisplay::MeterValueDisplay;
    // The peak id ends in "mag", so any other id gets the level.
    float readValue (const juce::String& id) override { return id.endsWith ("mag") ? peakValue : levelValue; }
    float peakValue = 0.0f, levelValue = 0.0f;
};
} // namespace

TEST (MeterValueDisplayText, FormatsDecibelsByRange)
{
    // The tab stands before the minus sign here, while the threshold text of the volume column has
    // it after.
    const juce::String silence = juce::String ("\t-") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
    // Below 10 in size there is one decimal, rounded, so 9.99 becomes "+10.0". From 10 on the
    // decimals are cut off, so 10.9 becomes "+10" and -42.7 becomes "-42". Zero takes the minus
    // sign, and -100 and below count as silence.
    const std::pair<float, juce::String> cases[] = {
        { 12.0f, "+12" },   { 10.0f, "+10" },  { 10.9f, "+10" },   { 9.99f, "+10.0" }, { 3.5f, "+3.5" },
        { 1.0f, "+1.0" },   { 0.2f, "+0.2" },  { 0.0f, "-0.0" },   { -3.5f, "-3.5" },  { -9.99f, "-10.0" },
        { -10.0f, "-10" },  { -42.7f, "-42" }, { -99.9f, "-99" },  { -100.0f, silence }, { -300.0f, silence },
    };
    for (const auto& [dB, text] : cases)
        EXPECT_EQ (MeterValueDisplay::formatDecibels (dB), text) << dB;

    // A logarithm has no finite value at or below zero, so such levels give the floor of -100 dB,
    // which formatDecibels shows as silence.
    EXPECT_EQ (MeterValueDisplay::toDecibels (0.0f), -100.0f);
    EXPECT_EQ (MeterValueDisplay::toDecibels (-1.0f), -100.0f);
    EXPECT_NEAR (MeterValueDisplay::toDecibels (1.0f), 0.0f, 1.0e-6f);
}

TEST_F (MeterValueDisplayTest, ShowsLevelAndPeakGreyUntilThePeakPassesATenthOfADecibel)
{
    struct Case { const char* name; float peak; float level; bool red; };
    // A peak of 1 is exactly 0 dB and must stay grey. The last case is 0.2 dB, a factor of about
    // 1.023, just past the tenth of a decibel that is tolerated.
    const Case cases[] = { { "silence", 0.0f, 0.0f, false },
                           { "zero-db", 1.0f, 0.5f, false },
                           { "over", std::pow (10.0f, 0.2f / 20.0f), 0.8f, true } };
    for (const auto& c : cases)
    {
        // A new readout for each case, so that no held peak carries over from the one before.
        FixedValues readout (ed(), outputID, outputID + "-level", outputID + "-mag");
        EXPECT_EQ (readout.getBounds(), juce::Rectangle<int> (0, 0, 140, 24));
        readout.peakValue = c.peak;
        readout.levelValue = c.level;
        fireTimer (readout);
        const auto image = snapshot (readout, juce::String ("meter-value-") + c.name);
        EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 60), 30) << c.name << ": level and unit in the accent";
        EXPECT_EQ (countPixelsNear (image, ThemePalette::alertRed, 40) > 10, c.red) << c.name;
        if (! c.red)
        {
            EXPECT_GT (countPixelsNear (image, ThemePalette::outline, 30), 10) << c.name << ": grey peak";
        }
    }
}

TEST_F (MeterValueDisplayTest, FollowsTheRealOutputAndAClickClearsItsHeldPeak)
{
    auto readout = makeReadout();
    // The module is found by its id; a click needs it to clear the peak.
    ASSERT_EQ (readout->getOutputModule(), &output());

    const float rendered = play (8192);
    ASSERT_GT (rendered, 0.01f) << "the note sounds";
    fireTimer (*readout);
    EXPECT_NEAR (readout->getPeak(), output().getValue ("mag"), 1.0e-6f);
    // The tolerance is relative, 5 % of the rendered peak.
    EXPECT_NEAR (readout->getPeak(), rendered, 0.05f * rendered) << "the held peak is the output's largest sample";
    EXPECT_NEAR (readout->getLevel(), output().getValue ("level"), 1.0e-6f);

    // The click clears the peak in the output module itself, not just the number on display.
    readout->mouseDown (eventFor (*readout));
    EXPECT_EQ (output().getValue ("mag"), 0.0f);
    // The note is still held, so these four blocks give a new peak of their own.
    const float next = play (1024);
    fireTimer (*readout);
    EXPECT_NEAR (readout->getPeak(), next, 0.05f * next) << "the peak restarts from the next blocks";

    // With no module behind it, a click must leave the real output's peak alone, which the last
    // check confirms.
    FixedValues unbound (ed(), "master2-master0-NoSuchModule1", "x-level", "x-mag");
    EXPECT_EQ (unbound.getOutputModule(), nullptr);
    unbound.mouseDown (eventFor (unbound)); // does nothing
    EXPECT_NEAR (output().getValue ("mag"), next, 0.05f * next);
}

TEST_F (MeterValueDisplayTest, APeakThatBeatsNothingIsClearedEverySixSeconds)
{
    auto readout = makeReadout();
    play (4096);
    fireTimer (*readout);
    const float first = readout->getPeak();
    ASSERT_GT (first, 0.0f);
    EXPECT_EQ (readout->getHighestPeak(), first);

    // The first tick was at 1000 ms, so this one is at 6900 and the next at 7000, exactly six
    // seconds later. The limit itself already clears.
    nowMs += 5900.0;
    fireTimer (*readout);
    EXPECT_EQ (readout->getPeak(), first) << "held for six seconds";
    nowMs += 100.0;
    fireTimer (*readout);
    EXPECT_EQ (readout->getPeak(), 0.0f);
    EXPECT_EQ (output().getValue ("mag"), 0.0f);
    EXPECT_EQ (readout->getHighestPeak(), first) << "the loudest peak is kept";

    play (512); // the same note again: never louder than the first peak
    fireTimer (*readout);
    EXPECT_GT (readout->getPeak(), 0.0f);
    // Counted from the clear at 7000 ms: 12999 still holds and 13000 clears.
    nowMs += 5999.0;
    fireTimer (*readout);
    EXPECT_GT (readout->getPeak(), 0.0f);
    nowMs += 1.0;
    fireTimer (*readout);
    EXPECT_EQ (readout->getPeak(), 0.0f) << "six seconds after the last clear";
}

TEST_F (MeterValueDisplayTest, ItsTimerRunsOnlyWhileShowing)
{
    // The timer depends on the component really showing, and that takes a native window.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    juce::Component window;
    window.setSize (200, 60);
    auto readout = makeReadout();
    EXPECT_FALSE (readout->isTimerRunning());
    window.addAndMakeVisible (*readout);
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (readout->isTimerRunning());
    // Hiding the parent must stop the timer although the readout's own visible flag stays set;
    // further down the readout itself is hidden.
    window.setVisible (false);
    EXPECT_FALSE (readout->isTimerRunning());
    window.setVisible (true);
    EXPECT_TRUE (readout->isTimerRunning());
    readout->setVisible (false);
    EXPECT_FALSE (readout->isTimerRunning());
    window.removeFromDesktop();
}
