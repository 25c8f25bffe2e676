/*
 * Tests the TectraTab as a whole: its layout at 480 x 280, the parameters its two pads edit, the
 * frequency axis, and how notes and levels reach the keyboard and the bars. Rendered MIDI takes
 * two paths to the screen: the editor's receiver passes the playing note to the keyboard, and
 * pollNote() fetches the note class for the display. Levels are parameters of the processor and
 * not of the tab, so TearDown() sets them back to their defaults. Child bounds are relative to the
 * parent, snapshot positions to the tab.
 */
#include "ui/synth/TectraTab.h"

#include "OfflineRender.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/TectraOscillator.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Helpers for driving the tab through the processor. Each test builds its own tab as a local, so
// the tab is gone before TearDown() resets the parameters.
class TectraTabTest : public rumblix::test::GuiFixture
{
protected:
    // The cast is to a reference, so an editor of another type throws std::bad_cast here.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const char* id) { return *processor().getParamManager().getParameter (id); }

    void setDb (const char* id, float db)
    {
        auto& p = param (id);
        // setValueNotifyingHost() takes a value from 0 to 1, so the level in dB first goes through
        // the parameter's own range.
        p.setValueNotifyingHost (p.convertTo0to1 (db));
    }

    void TearDown() override
    {
        for (auto* id : { TectraTab::subLevelID, TectraTab::overtonesLevelID, TectraTab::intensityID })
            param (id).setValueNotifyingHost (param (id).getDefaultValue());
        // The base class comes last, since the resets above still go through processor().
        GuiFixture::TearDown();
    }

    /** Plays the MIDI note through the processor until the sub-oscillator has sounded it. */
    void play (int note)
    {
        OfflineRender::prepare (processor(), 48000.0, 256, 2);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        OfflineRender::render (processor(), midi, 2048, 256, 2);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // A single block: the note-off is handled, but the release still sounds when a test polls
        // the display next.
        OfflineRender::render (processor(), midi, 256, 256, 2);
    }

    // Returns the whole set of lit keys, so that a comparison also catches keys that are lit but
    // should be dark.
    std::set<int> litKeys (const TectraKeyboard& k)
    {
        std::set<int> lit;
        for (int i = 0; i < TectraKeyboard::numKeys; ++i)
            if (k.getKey (i).lit)
                lit.insert (i);
        return lit;
    }
};
} // namespace

TEST_F (TectraTabTest, AtTheSoundPanelsTabSizeTheDisplayKeyboardAndPadsSplitAt64Hz)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);

    // The legend covers the display completely and reaches 25 px into the keyboard, which starts
    // at y = 203.
    EXPECT_EQ (tab.getLegend().getBounds(), juce::Rectangle<int> (0, 0, 480, 228));
    EXPECT_EQ (tab.getDisplay().getBounds(), juce::Rectangle<int> (0, 49, 480, 154));
    EXPECT_EQ (tab.getKeyboard().getBounds(), juce::Rectangle<int> (0, 203, 480, 77));
    // 64 Hz lies at 0.3785 x 480 = 181.7, between the keyboard's split at 181 and the pads' common
    // edge at 182. The pads fill the display's width: 182 + 298 = 480.
    EXPECT_EQ (tab.getKeyboard().splitX, 181);
    // The block widths follow from the white keys: 6 steps of 20 px and a last key of 21 px give
    // 141, 13 steps give 281. The height of 33 is one 21 px key plus the 12 px between the two
    // rows.
    EXPECT_EQ (tab.getKeyboard().getSubBlock(), juce::Rectangle<float> (14, 24, 141, 33));
    EXPECT_EQ (tab.getKeyboard().getMainBlock(), juce::Rectangle<float> (182, 24, 281, 33));
    EXPECT_EQ (tab.getDisplay().getSubPad().getBounds(), juce::Rectangle<int> (0, 0, 182, 154));
    EXPECT_EQ (tab.getDisplay().getMainPad().getBounds(), juce::Rectangle<int> (182, 0, 298, 154));

    // The pads: "Sub" edits the sub level alone; "Main Bass" the weighting across and
    // the level up, listed as "Harmonics" and "Level" in a wider popup.
    auto& sub = tab.getDisplay().getSubPad();
    auto& main = tab.getDisplay().getMainPad();
    EXPECT_TRUE (sub.isVerticalOnly());
    EXPECT_EQ (sub.getYParameter(), &param (TectraTab::subLevelID));
    // Both sides are addresses of the same base type, so this checks that the active popup is the
    // value popup itself.
    EXPECT_EQ (&sub.getActivePopup(), static_cast<PopupComponent*> (&sub.getValuePopup()));
    EXPECT_EQ (main.getXParameter(), &param (TectraTab::intensityID));
    EXPECT_EQ (main.getYParameter(), &param (TectraTab::overtonesLevelID));
    ASSERT_EQ (main.getParamList().getRows().size(), 2u);
    EXPECT_EQ (main.getParamList().getRows()[0]->getShownName(), "Harmonics");
    EXPECT_EQ (main.getParamList().getRows()[1]->getShownName(), "Level");
    EXPECT_EQ (main.getParamList().getListWidth(), 130);
    EXPECT_NEAR (tab.getDisplay().getLevelRange().convertTo0to1 (-8.0f), 0.5f, 1e-4) << "-8 dB is half height";

    // The axis: 30 Hz at 0, 260 Hz at 1, 64 Hz at 0.3785, and back again.
    EXPECT_FLOAT_EQ (TectraTab::frequencyToAxis (30.0f), 0.0f);
    EXPECT_NEAR (TectraTab::frequencyToAxis (260.0f), 1.0f, 1e-6);
    EXPECT_NEAR (TectraTab::frequencyToAxis (64.0f), 0.3785f, 1e-4);
    for (float f : { 30.0f, 64.0f, 100.0f, 260.0f })
        EXPECT_NEAR (TectraTab::axisToFrequency (TectraTab::frequencyToAxis (f)), f, 1e-3);

    auto& legend = tab.getLegend();
    EXPECT_EQ (legend.labelFrequencies, (std::vector<int> { 30, 64, 260 }));
    EXPECT_EQ (legend.dividerFrequencies, (std::vector<int> { 64 }));
    EXPECT_EQ (legend.unitStyle, 2);
    EXPECT_FALSE (legend.showBandNames);
    EXPECT_FALSE (legend.showHoverReadout);
    // The legend has its own mapping function, which has to agree with the tab's axis, or its
    // labels would not line up with the bars.
    EXPECT_NEAR (legend.frequencyToPosition (64.0f), TectraTab::frequencyToAxis (64.0f), 1e-6);
    EXPECT_EQ (tab.getChildComponent (tab.getNumChildComponents() - 1), &legend) << "the legend lies on top";
    // Both start as true, so a false read below must come from the legend. As it lies over the
    // pads, it would keep clicks from them if it took any.
    bool clicks = true, childClicks = true;
    legend.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST_F (TectraTabTest, KeysStepByTwentyPixelsWithGapsAtEFAndBC)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& k = tab.getKeyboard();
    struct Case
    {
        // Within the sub block the whites take steps 0 to 6, so B is at 14 + 6 x 20 = 134. A black
        // key sits 10 px right of the white before it and 12 px higher: key 10 is at 114 + 10 =
        // 124.
        int key;
        juce::Rectangle<int> bounds;
    };
    // Sub block at (14, 24): whites on the lower row, blacks above, shifted 10 px.
    for (const auto& c : { Case { 0, { 14, 36, 21, 21 } }, Case { 2, { 34, 36, 21, 21 } },
                           Case { 4, { 54, 36, 21, 21 } }, Case { 5, { 74, 36, 21, 21 } },
                           Case { 11, { 134, 36, 21, 21 } }, Case { 1, { 24, 24, 21, 21 } },
                           Case { 3, { 44, 24, 21, 21 } }, Case { 6, { 84, 24, 21, 21 } },
                           Case { 10, { 124, 24, 21, 21 } }, Case { 12, { 182, 36, 21, 21 } },
                           Case { 24, { 322, 36, 21, 21 } }, Case { 13, { 192, 24, 21, 21 } },
                           Case { 35, { 442, 36, 21, 21 } } })
        EXPECT_EQ (k.getKey (c.key).getBounds(), c.bounds) << "key " << c.key;

    // Black keys lie over the whites.
    EXPECT_GT (k.getIndexOfChildComponent (&k.getKey (1)), k.getIndexOfChildComponent (&k.getKey (2)));
    // JUCE paints children in index order, so where a black and a white key overlap, the one with
    // the higher index is on top.
    EXPECT_GT (k.getIndexOfChildComponent (&k.getKey (34)), k.getIndexOfChildComponent (&k.getKey (35)));
}

TEST_F (TectraTabTest, ThePlayedNoteLightsItsPitchClassAndItsMainKey)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& k = tab.getKeyboard();
    struct Case
    {
        int note;
        std::set<int> lit;
    };
    // The notes cover the edges of the range: 24 and 59 still light keys, 23 and 60 do not. The
    // main block starts at 36, which lights key 36 - 24 = 12 besides key 0.
    for (const auto& c : { Case { 30, { 6 } }, Case { 40, { 4, 16 } }, Case { 24, { 0 } }, Case { 36, { 0, 12 } },
                           Case { 59, { 11, 35 } }, Case { 23, {} }, Case { 60, {} }, Case { -1, {} } })
    {
        k.keyFollowNoteChanged (0, c.note);
        EXPECT_EQ (litKeys (k), c.lit) << "note " << c.note;
    }

    // The last case left all keys dark. Note 40 lights two keys of 21 x 21 px, at most 882 pixels,
    // of which more than 450 have to match.
    k.keyFollowNoteChanged (-1, 40);
    const auto image = snapshot (tab, "tectra-tab-keys-note-40");
    EXPECT_GT (countPixelsNear (image.getClippedImage (k.getBounds()), ThemePalette::tectra, 10), 2 * 15 * 15);
}

TEST_F (TectraTabTest, TheEditorsNoteReceiverDrivesTheKeyboard)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& receiver = ed().getKeyFollowReceiver();
    auto* keyFollow = processor().getSynthManager().getKeyFollow();
    ASSERT_NE (keyFollow, nullptr);

    OfflineRender::prepare (processor(), 48000.0, 256, 2);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    OfflineRender::render (processor(), midi, 512, 256, 2);
    receiver.poll();
    // The note is read back from the engine and the key derived from it; for note 40 that is key
    // 40 % 12 = 4.
    const int played = keyFollow->getPlayingNote();
    ASSERT_GE (played, 24);
    ASSERT_LE (played, 59);
    EXPECT_TRUE (tab.getKeyboard().getKey (played % 12).lit);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
    OfflineRender::render (processor(), midi, 512, 256, 2);
    receiver.poll();
    EXPECT_TRUE (litKeys (tab.getKeyboard()).empty());
}

TEST_F (TectraTabTest, BarsFollowTheNoteAndTheThreeLevels)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& display = tab.getDisplay();
    const float full = 154.0f - 26.0f;

    play (30); // F#: fundamental 46.25 Hz
    // The tab has no parent here and is not showing, so its own poll does not run and the test has
    // to call it.
    display.pollNote();
    ASSERT_EQ (display.getNoteIndex(), processor().getSynthManager().tectraOscillator->getCurrentNoteClass());
    ASSERT_EQ (display.getNoteIndex(), 6);

    struct Case
    {
        float sub, overtones, intensity;
        std::vector<float> frequencies; // bars drawn, fundamental first
        float fundamentalHeight;        // < 0: no fundamental
    };
    // In the row with the sub level at -60 dB, bars[0] is the 92.5 Hz bar, so the negative height
    // skips the check on the fundamental.
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f, { 46.25f, 92.5f, 138.75f, 185.0f }, full },
                           Case { -8.0f, 0.0f, 0.0f, { 46.25f, 92.5f, 138.75f, 185.0f }, full / 2.0f },
                           Case { 0.0f, -60.0f, 0.0f, { 46.25f }, full },
                           Case { -60.0f, 0.0f, 0.0f, { 92.5f, 138.75f, 185.0f }, -1.0f },
                           Case { 0.0f, 0.0f, -60.0f, { 46.25f, 138.75f }, full } })
    {
        setDb (TectraTab::subLevelID, c.sub);
        setDb (TectraTab::overtonesLevelID, c.overtones);
        setDb (TectraTab::intensityID, c.intensity);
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
        // The strip starts one pixel left of the truncated position, which allows for rounding.
        // Its rows 189 to 198 lie just above the display's lower edge at y = 203, where the bars
        // stand.
        const int x = (int) (TectraTab::frequencyToAxis (f) * 480.0f);
        const auto column = image.getClippedImage ({ x - 1, 49 + 140, 3, 10 });
        EXPECT_GE (countPixelsNear (column, ThemePalette::tectra, 6), 20) << f << " Hz";
    }
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 49, 480, 154 }), ThemePalette::tectra, 10), 4 * 4 * 20);
}

TEST_F (TectraTabTest, NoNoteClassDrawsNoBarsAndUnknownIdsStayEmpty)
{
    // Identifiers that name nothing: no parameters, no module, no bars, nothing polled.
    TectraDisplay display (ed(), "none-subLevel", "none-overtonesLevel", "none-intensity", "synth0-voice0-Nothing1");
    display.setSize (480, 154);
    ed().getMainWindow().addAndMakeVisible (display);
    display.pollNote();
    EXPECT_EQ (display.getNoteIndex(), -1);
    EXPECT_TRUE (display.getBars().empty());
    EXPECT_FALSE (display.isPolling());
    // Without parameters to edit, both pads have to be disabled.
    EXPECT_FALSE (display.getSubPad().isEnabled());
    EXPECT_FALSE (display.getMainPad().isEnabled());
    snapshot (display, "tectra-display-unbound");
}

TEST_F (TectraTabTest, TheNotePollRunsOnlyWhileTheDisplayIsShowing)
{
    auto& window = ed().getMainWindow();
    // Declared before the tab, so the tab is destroyed first and does not outlive its parent.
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
    // Only the ancestor changes; the tab and the display keep their own visible flags, so the
    // display has to react to more than its own.
    holder.setVisible (false);
    EXPECT_FALSE (display.isPolling()) << "hiding an ancestor stops the poll";
    holder.setVisible (true);
    EXPECT_TRUE (display.isPolling());
    tab.setVisible (false);
    EXPECT_FALSE (display.isPolling());
    tab.setVisible (true);
    EXPECT_TRUE (display.isPolling());
    exit (tab);
    // The window lives on after the test, so the local holder is taken out of it before going out
    // of scope.
    window.removeChildComponent (&holder);
}
