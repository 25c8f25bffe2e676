/*
 * Checks where the TectraKeyboard puts its keys and which of them light up for a note, first by
 * calling keyFollowNoteChanged() directly, then through the editor's receiver. Keys 0 to 11 form
 * the sub block and show the pitch class; keys 12 to 35 form the main block and stand for the
 * notes 36 to 59. On the way through the receiver, each render is followed by poll(), which brings
 * the note to the keys.
 */
#include "ui/synth/TectraKeyboard.h"

#include "TectraTabFixture.h"

#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/TectraOscillator.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
class TectraKeyboardTest : public rumblix::test::TectraTabFixture
{
};
} // namespace

TEST_F (TectraKeyboardTest, KeysStepByTwentyPixelsWithGapsAtEFAndBC)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& k = tab.getKeyboard();
    struct Case
    {
        // White keys step by 20 px. Key 24 is the eighth white of the main block, at 182 + 7 x 20
        // = 322. Black key 3 is at x = 44 and key 6 at x = 84; the place at 64, between E and F,
        // stays empty.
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
    EXPECT_GT (k.getIndexOfChildComponent (&k.getKey (34)), k.getIndexOfChildComponent (&k.getKey (35)));
}

TEST_F (TectraKeyboardTest, ThePlayedNoteLightsItsPitchClassAndItsMainKey)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);
    auto& k = tab.getKeyboard();
    struct Case
    {
        int note;
        std::set<int> lit;
    };
    // A note n from 24 to 59 lights key n % 12, and from 36 on also key n - 24, so 40 lights 4 and
    // 16. A note outside the range also puts out the keys of the case before.
    for (const auto& c : { Case { 30, { 6 } }, Case { 40, { 4, 16 } }, Case { 24, { 0 } }, Case { 36, { 0, 12 } },
                           Case { 59, { 11, 35 } }, Case { 23, {} }, Case { 60, {} }, Case { -1, {} } })
    {
        k.keyFollowNoteChanged (0, c.note);
        EXPECT_EQ (litKeys (k), c.lit) << "note " << c.note;
    }

    k.keyFollowNoteChanged (-1, 40);
    const auto image = snapshot (tab, "tectra-tab-keys-note-40");
    EXPECT_GT (countPixelsNear (image.getClippedImage (k.getBounds()), ThemePalette::tectra, 10), 2 * 15 * 15);
}

TEST_F (TectraKeyboardTest, TheEditorsNoteReceiverDrivesTheKeyboard)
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
    const int played = keyFollow->getPlayingNote();
    // The range is asserted before the modulo below, as a negative note would give a negative key
    // index.
    ASSERT_GE (played, 24);
    ASSERT_LE (played, 59);
    EXPECT_TRUE (tab.getKeyboard().getKey (played % 12).lit);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
    OfflineRender::render (processor(), midi, 512, 256, 2);
    receiver.poll();
    EXPECT_TRUE (litKeys (tab.getKeyboard()).empty());
}
