/*
 * Drives a TectraDisplay through its level parameters, the note sounding in the rendered audio and
 * its visibility, and checks the bars it computes and paints. Notes go in as MIDI through the
 * processor; pollNote() then brings the sounding note class into the display, and getBars()
 * combines it with the current levels. The order is therefore render, poll, read. Pixel checks use
 * tab coordinates, in which the display starts at y = 49 and is 154 px high.
 */
#include "ui/synth/TectraDisplay.h"

#include "TectraTabFixture.h"

#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/TectraOscillator.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
class TectraDisplayTest : public rumblix::test::TectraTabFixture
{
};
} // namespace

TEST_F (TectraDisplayTest, BarsFollowTheNoteAndTheThreeLevels)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& display = tab.getDisplay();
    // The tallest bar is the display height of 154 px less 26 px, so 128 px; a sub level of -8 dB
    // halves it to 64 px.
    const float full = 154.0f - 26.0f;

    // play() ends one 256-sample block after the note-off, so the voice is still in its release
    // and the poll finds note class 30 % 12 = 6.
    play (30); // F#: fundamental 46.25 Hz
    display.pollNote();
    ASSERT_EQ (display.getNoteIndex(), processor().getSynthManager().tectraOscillator->getCurrentNoteClass());
    ASSERT_EQ (display.getNoteIndex(), 6);

    struct Case
    {
        float sub, overtones, intensity;
        std::vector<float> frequencies; // bars drawn, fundamental first
        float fundamentalHeight;        // < 0: no fundamental
    };
    // At -60 dB a level takes its bars away: the sub level the fundamental, the overtones level
    // the other three, and the intensity the even multiples, 2 x 46.25 = 92.5 and 4 x 46.25 = 185,
    // while 3 x 46.25 = 138.75 stays.
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f, { 46.25f, 92.5f, 138.75f, 185.0f }, full },
                           Case { -8.0f, 0.0f, 0.0f, { 46.25f, 92.5f, 138.75f, 185.0f }, full / 2.0f },
                           Case { 0.0f, -60.0f, 0.0f, { 46.25f }, full },
                           Case { -60.0f, 0.0f, 0.0f, { 92.5f, 138.75f, 185.0f }, -1.0f },
                           Case { 0.0f, 0.0f, -60.0f, { 46.25f, 138.75f }, full } })
    {
        setDb (TectraTab::subLevelID, c.sub);
        setDb (TectraTab::overtonesLevelID, c.overtones);
        setDb (TectraTab::intensityID, c.intensity);
        // A level change needs no new poll: getBars() picks up the levels just set, and the note
        // index stays as polled.
        const auto bars = display.getBars();
        SCOPED_TRACE (juce::String (c.sub) + " / " + juce::String (c.overtones) + " / " + juce::String (c.intensity));
        ASSERT_EQ (bars.size(), c.frequencies.size());
        for (size_t i = 0; i < bars.size(); ++i)
        {
            EXPECT_NEAR (bars[i].frequency, c.frequencies[i], 0.01f);
            EXPECT_GT (bars[i].height, 0.0f);
            EXPECT_LE (bars[i].height, full);
        }
        if (c.fundamentalHeight >= 0.0f)
        {
            EXPECT_NEAR (bars[0].height, c.fundamentalHeight, 0.5f);
        }

    }

    // Drawn: one 4 px bar per frequency, at its place on the axis.
    setDb (TectraTab::subLevelID, 0.0f);
    setDb (TectraTab::overtonesLevelID, 0.0f);
    setDb (TectraTab::intensityID, 0.0f);
    const auto image = snapshot (tab, "tectra-tab-bars-f-sharp");
    for (float f : { 46.25f, 92.5f, 138.75f, 185.0f })
    {
        const int x = (int) (TectraTab::frequencyToAxis (f) * 480.0f);
        // A strip 3 px wide and 10 px high around the bar, 30 pixels in all. 20 have to match, so
        // one of the three columns may miss.
        const auto column = image.getClippedImage ({ x - 1, 49 + 140, 3, 10 });
        EXPECT_GE (countPixelsNear (column, ThemePalette::tectra, 6), 20) << f << " Hz";
    }
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 49, 480, 154 }), ThemePalette::tectra, 10), 4 * 4 * 20);
}

TEST_F (TectraDisplayTest, NoNoteClassDrawsNoBarsAndUnknownIdsStayEmpty)
{
    // Identifiers that name nothing: no parameters, no module, no bars, nothing polled.
    TectraDisplay display (ed(), "none-subLevel", "none-overtonesLevel", "none-intensity", "synth0-voice0-Nothing1");
    display.setSize (480, 154);
    ed().getMainWindow().addAndMakeVisible (display);
    // Called by hand, the poll has to cope with the missing module and leave the index at -1, the
    // value for no note.
    display.pollNote();
    EXPECT_EQ (display.getNoteIndex(), -1);
    EXPECT_TRUE (display.getBars().empty());
    EXPECT_FALSE (display.isPolling());
    EXPECT_FALSE (display.getSubPad().isEnabled());
    EXPECT_FALSE (display.getMainPad().isEnabled());
    snapshot (display, "tectra-display-unbound");
}

TEST_F (TectraDisplayTest, TheNotePollRunsOnlyWhileTheDisplayIsShowing)
{
    auto& window = ed().getMainWindow();
    juce::Component holder;
    window.addAndMakeVisible (holder);
    holder.setBounds (0, 0, 480, 280);
    TectraTab tab (ed());
    holder.addAndMakeVisible (tab);
    tab.setSize (480, 280);
    hover (tab); // puts the window on the screen
    ASSERT_TRUE (tab.isShowing());

    auto& display = tab.getDisplay();
    EXPECT_TRUE (display.isPolling());
    // The tab's own visible flag stays true here; what changes is isShowing(), which takes the
    // ancestors into account.
    holder.setVisible (false);
    EXPECT_FALSE (display.isPolling()) << "hiding an ancestor stops the poll";
    holder.setVisible (true);
    EXPECT_TRUE (display.isPolling());
    tab.setVisible (false);
    EXPECT_FALSE (display.isPolling());
    tab.setVisible (true);
    EXPECT_TRUE (display.isPolling());
    exit (tab);
    window.removeChildComponent (&holder);
}

TEST_F (TectraDisplayTest, BarsShowOnlyWhileAVoiceSounds)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& display = tab.getDisplay();
    auto& synth = processor().getSynthManager();
    OfflineRender::prepare (processor(), 48000.0, 256, 2);

    // Tectra-coloured pixels along the display's bottom edge, where every bar stands.
    const auto barPixels = [&] (const char* name) {
        // The poll comes before the snapshot, or the image would still show the note state of the
        // poll before.
        display.pollNote();
        const auto image = snapshot (tab, name);
        return countPixelsNear (image.getClippedImage ({ 0, 49 + 130, 480, 24 }), ThemePalette::tectra, 10);
    };
    const auto render = [&] (const juce::MidiBuffer& midi, int samples) { OfflineRender::render (processor(), midi, samples, 256, 2); };

    // At start the module reports C, but nothing sounds.
    render ({}, 1024);
    EXPECT_EQ (barPixels ("tectra-display-start"), 0);
    EXPECT_EQ (display.getNoteIndex(), -1);
    EXPECT_TRUE (display.getBars().empty());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 30, (juce::uint8) 100), 0);
    render (midi, 2048);
    EXPECT_GT (barPixels ("tectra-display-held"), 4 * 2 * 20) << "four bars of F#";
    EXPECT_EQ (display.getNoteIndex(), 6);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 30), 0);
    render (midi, 256);
    ASSERT_TRUE (synth.isFirstVoiceActive()) << "the release tail still sounds";
    EXPECT_GT (barPixels ("tectra-display-releasing"), 4 * 2 * 20);

    // Once the tail has ended, the last note's bars go.
    for (int block = 0; block < 2000 && synth.isFirstVoiceActive(); ++block)
        render ({}, 256);
    // The loop above gives up after 2000 blocks, about 10.7 s at 48 kHz, so a release that does
    // not end fails here instead of hanging the test.
    ASSERT_FALSE (synth.isFirstVoiceActive());
    render ({}, 256);
    EXPECT_EQ (barPixels ("tectra-display-after-release"), 0);
    EXPECT_EQ (display.getNoteIndex(), -1);
    EXPECT_EQ (synth.tectraOscillator->getCurrentNoteClass(), 6) << "the module itself is left as it was";
}
