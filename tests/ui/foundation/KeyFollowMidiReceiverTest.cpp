/*
 * Plays notes into a key-follow module and checks which note changes a polled receiver passes on
 * to its listener. A change is a pair of previous and new note, with -1 for no note, and a poll
 * that finds the same note as before reports nothing. The tests call poll themselves, so they
 * don't depend on a timer.
 */
#include "ui/foundation/KeyFollowMidiReceiver.h"

#include "engine/voice/KeyFollow.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
struct Recorder : KeyFollowMidiReceiver::Listener
{
    void keyFollowNoteChanged (int previousNote, int newNote) override { changes.emplace_back (previousNote, newNote); }
    std::vector<std::pair<int, int>> changes;
};

using Changes = std::vector<std::pair<int, int>>;
} // namespace

TEST (KeyFollowMidiReceiver, ReportsTheFirstKeyALegatoChangeAndTheLastRelease)
{
    GraphTestProcessor engine;
    engine.prepareAll (48000.0, 64);
    auto* keyFollow = &engine.module<orv::KeyFollow> ("synth0-voice0-KeyFollow1");

    KeyFollowMidiReceiver receiver (keyFollow);
    EXPECT_TRUE (receiver.isPolling());
    Recorder recorder;
    receiver.addListener (&recorder);

    // The order matters: the note event goes in, the engine renders a block with it, and only then
    // does the poll read the outcome.
    auto playAndPoll = [&] (auto&& action) {
        action();
        engine.renderSubBlock (64);
        receiver.poll();
    };

    playAndPoll ([] {});
    EXPECT_TRUE (recorder.changes.empty()); // no key held at start: nothing to report

    playAndPoll ([&] { keyFollow->noteOn (40, 0, 0.8f); });
    playAndPoll ([&] { keyFollow->noteOn (43, 0, 0.8f); });
    playAndPoll ([&] { keyFollow->noteOff (40, 0); });    // the playing note stays 43
    playAndPoll ([&] { keyFollow->noteOff (43, 0); });
    playAndPoll ([] {});

    // Six polls give three pairs: the first and last find nothing new, and releasing 40 leaves 43
    // playing.
    EXPECT_EQ (recorder.changes, (Changes { { -1, 40 }, { 40, 43 }, { 43, -1 } }));
    EXPECT_EQ (receiver.getCurrentNote(), -1);
}

TEST (KeyFollowMidiReceiver, WithoutAKeyFollowModuleNeverPollsOrCalls)
{
    KeyFollowMidiReceiver receiver (nullptr);
    EXPECT_FALSE (receiver.isPolling());
    Recorder recorder;
    receiver.addListener (&recorder);
    receiver.poll();
    EXPECT_TRUE (recorder.changes.empty());
}
