/*
 * Drives a pitch-and-gate module with note events and compares its output streams sample by
 * sample. Tests queue notes at sample offsets on the module, set parameters through the driver,
 * then render blocks and read the streams by name. The trigger stream codes the gate: 3 on the
 * sample of a note-on, 2 while it is held, 1 on the sample of a release and 0 at rest. The module
 * keeps notes, gate and glide between blocks, so it matters whether two events are queued before
 * or after a render. Tests that loop over settings therefore build a new rig for each case.
 */
#include "engine/voice/KeyFollow.h"
#include "support/AllocationCounter.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Members are initialised in declaration order: the module reference needs the engine, and the
// driver needs both. Moving one above what it depends on would bind it to something not yet built.
struct KeyFollowRig
{
    KeyFollowRig (double rate = 48000.0) { keyFollow.prepare (rate, 64); }

    /** One sub-block of n samples. */
    ModuleSignalDriver::Streams block (int n = 64) { return driver.run (n, n); }

    GraphTestProcessor engine;
    orv::KeyFollow& keyFollow = engine.module<orv::KeyFollow> ("synth0-voice0-KeyFollow1");
    ModuleSignalDriver driver { engine, keyFollow };
};

// Inheriting the rig lets a test use its members by name, while the rig alone can still be built
// inside a loop.
struct KeyFollowFixture : ::testing::Test, KeyFollowRig
{
};

// Pitch is 0 at note 60 and moves by 1 every 48 semitones: note 72 gives 12 / 48 = 0.25, note 48
// gives -0.25.
constexpr float pitchOf (int note) { return static_cast<float> ((note - 60) / 48.0); }
} // namespace

TEST_F (KeyFollowFixture, NoteOnTriggersAtItsOffsetAndJumpsThePitch)
{
    // An earlier, lower note leaves the pitch at -0.25, so the next note has something to jump
    // from.
    keyFollow.noteOn (48, 0, 1.0f);
    block();
    // This note has already been rendered for a block, so its release is not held back for the
    // shortest gate: the third block starts with the trigger at 0.
    keyFollow.noteOff (48, 0);
    block();

    keyFollow.noteOn (72, 5, 0.5f);
    auto s = block();
    for (int i = 0; i < 5; ++i)
    {
        // Up to the offset the gate is closed and the velocity is still that of the previous note.
        EXPECT_EQ (s["trigger"][(size_t) i], 0.0f);
        EXPECT_EQ (s["velocity"][(size_t) i], 1.0f);
    }
    EXPECT_EQ (s["trigger"][5], 3.0f);
    EXPECT_EQ (s["velocity"][5], 0.5f);
    for (size_t i = 6; i < 64; ++i)
        EXPECT_EQ (s["trigger"][i], 2.0f);
    // No glide from the previous note: the pitch is there from sample 0.
    EXPECT_EQ (s["follow"][0], 0.25f);
    // The note number, like the pitch, changes for the whole block, although the trigger waits for
    // sample 5.
    EXPECT_EQ (s["midinote"][0], 72.0f);
    EXPECT_TRUE (keyFollow.isGateOpen());
    EXPECT_EQ (keyFollow.getPlayingNote(), 72);

    keyFollow.noteOff (72, 10);
    s = block();
    EXPECT_EQ (s["trigger"][9], 2.0f);
    // The release code lasts one sample, at the note-off's own offset.
    EXPECT_EQ (s["trigger"][10], 1.0f);
    EXPECT_EQ (s["trigger"][11], 0.0f);
    EXPECT_EQ (s["follow"][63], 0.25f); // the pitch stays
    EXPECT_FALSE (keyFollow.isGateOpen());
    EXPECT_EQ (keyFollow.getPlayingNote(), -1);
}

TEST_F (KeyFollowFixture, APendingTriggerBeyondTheBlockFiresInALaterBlock)
{
    keyFollow.noteOn (60, 40, 1.0f);
    EXPECT_EQ (block (32)["trigger"], std::vector<float> (32, 0.0f));
    const auto s = block (64);
    // The waiting offset is not reduced by the 32 samples already rendered: the trigger comes at
    // index 40 of the second block, not at index 8.
    EXPECT_EQ (s.at ("trigger")[39], 0.0f);
    EXPECT_EQ (s.at ("trigger")[40], 3.0f);
    EXPECT_EQ (s.at ("trigger")[41], 2.0f);
}

TEST_F (KeyFollowFixture, ANoteReleasedBeforeItSoundsKeepsItsGateForTheShortestGate)
{
    // Released one sample after its note-on, in the same block, then rendered in blocks
    // of 64 and of 20: the gate stays open for 5 ms (240 samples) from the note-on.
    for (int blockSize : { 64, 20 })
    {
        KeyFollowRig rig;
        rig.keyFollow.noteOn (60, 10, 0.5f);
        rig.keyFollow.noteOff (60, 11);
        // Both events are queued but nothing is rendered yet, which is what makes this a short
        // note.
        EXPECT_TRUE (rig.keyFollow.isShortNotePending());
        const auto s = rig.driver.run (320, blockSize);

        std::vector<float> expected (320, 0.0f);
        expected[10] = 3.0f;
        for (size_t i = 11; i < 250; ++i)
            expected[i] = 2.0f;
        // The note-on at 10 plus 240 samples puts the release at 250, not at the note-off's 11.
        // Both block sizes divide 320, so each run ends on a whole block.
        expected[250] = 1.0f;
        EXPECT_EQ (s.at ("trigger"), expected) << blockSize;
        EXPECT_EQ (s.at ("velocity")[10], 0.5f);
        EXPECT_FALSE (rig.keyFollow.isGateOpen());
        EXPECT_FALSE (rig.keyFollow.isInShortestGate());
    }

    // The next note-on before that release comes retriggers and plays on.
    keyFollow.noteOn (48, 0, 1.0f);
    keyFollow.noteOff (48, 0);
    block();
    // This comes 64 + 30 = 94 samples after the first note-on, inside its 240-sample gate.
    keyFollow.noteOn (50, 30, 1.0f);
    const auto s = block();
    EXPECT_EQ (std::count (s.at ("trigger").begin(), s.at ("trigger").end(), 1.0f), 0);
    EXPECT_EQ (s.at ("trigger")[30], 3.0f);
    EXPECT_EQ (s.at ("trigger")[63], 2.0f);
    EXPECT_EQ (keyFollow.getPlayingNote(), 50);
}

TEST_F (KeyFollowFixture, LegatoGlidesLinearlyAndRetriggersOnlyWhenAsked)
{
    for (bool retrigger : { false, true })
    {
        KeyFollowRig rig;
        // The value is in seconds: 0.01 gives the 480-sample glide measured below.
        rig.driver.setParameter ("glide_ms", 0.01f);
        rig.driver.setParameter ("retrig_on", retrigger ? 1.0f : 0.0f);
        rig.keyFollow.noteOn (60, 0, 1.0f);
        // The first note must sound and stay held, or the second would not be legato.
        rig.block();
        rig.keyFollow.noteOn (72, 4, 0.25f);

        const auto s = rig.driver.run (640);
        EXPECT_EQ (s.at ("trigger")[4], retrigger ? 3.0f : 2.0f);
        // Without a retrigger the velocity of the first note is kept as well.
        EXPECT_EQ (s.at ("velocity")[10], retrigger ? 0.25f : 1.0f);
        // The note number goes to the new key at once; only the pitch glides.
        EXPECT_EQ (s.at ("midinote")[0], 72.0f);

        // Linear in time from the block after the key: a quarter of the way after
        // 120 samples, there after 480 (10 ms at 48 kHz).
        const auto& follow = s.at ("follow");
        EXPECT_NEAR (follow[119], 0.25f * 0.25f, 1e-5f);
        EXPECT_NEAR (follow[239], 0.125f, 1e-5f);
        EXPECT_LT (follow[477], 0.25f);
        EXPECT_NEAR (follow[479], 0.25f, 1e-5f);
        // After the glide the value must be exactly the target, with no rounding left over from
        // the steps.
        EXPECT_EQ (follow[481], 0.25f);
    }
}

TEST_F (KeyFollowFixture, TwoNoteOnsInOneBlockGlideFromLowestToHighest)
{
    driver.setParameter ("glide_ms", 0.01f);
    keyFollow.noteOn (72, 0, 1.0f);
    keyFollow.noteOn (48, 2, 1.0f);
    const auto s = driver.run (640);
    // Note 72 was played first, yet it is the one shown: the highest note wins here, not the
    // latest.
    EXPECT_EQ (s.at ("midinote")[0], 72.0f);
    // The first sample has already taken one of the 480 steps: -0.25 + 0.5 / 480, about -0.24896.
    EXPECT_NEAR (s.at ("follow")[0], pitchOf (48) + (pitchOf (72) - pitchOf (48)) / 480.0f, 1e-6f);
    EXPECT_EQ (s.at ("follow")[600], pitchOf (72));
}

TEST_F (KeyFollowFixture, ReleasingTheNewestKeyGlidesBackToTheHighestHeld)
{
    // One millisecond is 48 samples, so each glide is over well within the 128 samples rendered
    // after it.
    driver.setParameter ("glide_ms", 0.001f);
    keyFollow.noteOn (60, 0, 1.0f);
    block();
    keyFollow.noteOn (67, 0, 1.0f);
    // Note 64 is the newest key but not the highest, so its release leaves 60 and 67 held and 67
    // must win.
    keyFollow.noteOn (64, 1, 1.0f);
    driver.run (128);
    keyFollow.noteOff (64, 0);
    const auto s = driver.run (128);
    EXPECT_EQ (s.at ("follow").back(), pitchOf (67));
    EXPECT_EQ (s.at ("midinote").back(), 67.0f);
    EXPECT_EQ (s.at ("trigger"), std::vector<float> (128, 2.0f)); // the gate stays open
    EXPECT_EQ (keyFollow.getNumHeldNotes(), 2);
}

TEST_F (KeyFollowFixture, SyncedGlideFollowsTheTempo)
{
    struct Case { int choice; float tempo; int samples; };
    // "Instant" is no glide; "full bar" at 120 BPM lasts 2 s, "1/4" 0.5 s; a host
    // tempo that is no finite positive number counts as 120.
    for (const auto& c : { Case { 0, 120.0f, 1 }, Case { 7, 120.0f, 96000 }, Case { 5, 120.0f, 24000 },
                           Case { 5, 0.0f, 24000 }, Case { 5, std::numeric_limits<float>::quiet_NaN(), 24000 },
                           Case { 5, -60.0f, 24000 } })
    {
        KeyFollowRig rig;
        rig.driver.setParameter ("glide_bpm_sync", 1.0f);
        rig.driver.setParameter ("glide", (float) c.choice);
        rig.keyFollow.setTempo (c.tempo);
        rig.keyFollow.noteOn (60, 0, 1.0f);
        // Both notes start before anything is rendered, so the glide runs from the lower to the
        // higher one.
        rig.keyFollow.noteOn (84, 0, 1.0f); // from pitch 0 to 0.5
        const auto follow = rig.driver.run (c.samples + 640).at ("follow");

        // Adding 1 turns the index of the first sample at the target into a count of samples
        // taken.
        const long arrival = TestSignals::firstIndex (follow, [] (float v) { return v >= 0.5f; }) + 1;
        // The tolerance grows with the length, 25 samples for 24000, because the error of a small
        // step adds up over the glide.
        EXPECT_NEAR ((double) arrival, (double) c.samples, 1.0 + c.samples * 0.001) << c.choice << " " << c.tempo;
        // For the instant case the index is 1 / 2 = 0, and the first sample must already be at the
        // target.
        EXPECT_NEAR (follow[(size_t) c.samples / 2], c.samples > 1 ? 0.25f : 0.5f, 1e-3f);
        EXPECT_EQ (follow.back(), 0.5f);
    }
}

TEST_F (KeyFollowFixture, BendRampsOverTenMillisecondsToItsRange)
{
    driver.setParameter ("bend", 12.0f);
    keyFollow.noteOn (60, 0, 1.0f);
    block();
    // The highest 14-bit wheel position mapped to -1..1, about 0.99988, so the bend ends just
    // short of the full 12 semitones.
    keyFollow.setBendInput (16383.0f / 16384.0f * 2.0f - 1.0f);
    const auto follow = driver.run (480 + 64).at ("follow");
    // The factor is 1 / 48, the pitch of one semitone.
    const auto full = static_cast<float> (12.0 * ((16383.0f / 16384.0f * 2.0f - 1.0f) * 0.020833333333333));
    EXPECT_NEAR (full, 0.24997f, 1e-5f);
    // A linear ramp of floor (0.01f x 48000) = 479 steps; each sample takes the value
    // before its step.
    EXPECT_EQ (follow[0], 0.0f);
    EXPECT_NEAR (follow[240], full * 240.0f / 479.0f, 1e-4f);
    EXPECT_LT (follow[478], full);
    EXPECT_NEAR (follow[479], full, 1e-6f);
    EXPECT_NEAR (follow.back(), full, 1e-6f);
}

TEST_F (KeyFollowFixture, TuningAndNotePitches)
{
    // The tuning adds in semitones: note 60 has pitch 0, so 12 gives 12 / 48 = 0.25.
    driver.setParameter ("global_tune", 12.0f);
    keyFollow.noteOn (60, 0, 1.0f);
    EXPECT_EQ (block()["follow"][0], 0.25f);

    driver.setParameter ("global_tune", 0.0f);
    // The fine tuning is in hundredths of a semitone: 100 gives 1 / 48. The coarse tuning is back
    // at 0 so that only this one shows.
    driver.setParameter ("global_fine_tune", 100.0f);
    EXPECT_NEAR (block()["follow"][0], 1.0f / 48.0f, 1e-7f);

    EXPECT_EQ (orv::KeyFollow::notePitch (0), -1.25f);
    EXPECT_EQ (orv::KeyFollow::notePitch (60), 0.0f);
    // Notes above the MIDI limit of 127 continue the same line: (128 - 60) / 48.
    EXPECT_NEAR (orv::KeyFollow::notePitch (128), 1.4166666f, 1e-6f);
    EXPECT_EQ (orv::KeyFollow::notePitch (132), 1.5f);
}

TEST_F (KeyFollowFixture, ResetVoiceForgetsNotesAndShowsNoNote)
{
    keyFollow.noteOn (60, 0, 1.0f);
    keyFollow.noteOn (64, 0, 1.0f);
    block();
    keyFollow.resetVoice();
    const auto s = block();
    EXPECT_FALSE (keyFollow.isGateOpen());
    EXPECT_FALSE (keyFollow.isHoldingNotes());
    // This is 2 to the power 64, which a float holds exactly, so comparing for equality is sound.
    EXPECT_EQ (s.at ("midinote")[0], 18446744073709551616.0f);
    EXPECT_EQ (s.at ("trigger")[0], 0.0f);
}

TEST_F (KeyFollowFixture, TriggerDelayLagsAndAChangeClearsTheLine)
{
    // The single-precision time times the rate, truncated: 0.01 s is 479 samples at 48 kHz.
    const float seconds = driver.setParameter ("trigger_delay_time", 0.01f);
    // The lag is worked out from the value setParameter returned, so the checks below hold even if
    // that is not exactly 0.01.
    const int lag = Delay::samplesFor (seconds, 48000.0);
    if (seconds == 0.01f)
    {
        EXPECT_EQ (lag, 479);
    }

    keyFollow.noteOn (60, 0, 1.0f);
    auto s = driver.run (1024);
    EXPECT_EQ (s["triggerDelayed"][(size_t) lag - 1], 0.0f);
    EXPECT_EQ (s["triggerDelayed"][(size_t) lag], 3.0f);
    EXPECT_EQ (s["triggerDelayed"][(size_t) lag + 1], 2.0f);

    // A note-off still inside the line is dropped when the delay changes.
    keyFollow.noteOff (60, 0);
    // Only 64 samples pass, fewer than the lag, so the release has entered the delay line but not
    // left it.
    driver.run (64);
    driver.setParameter ("trigger_delay_time", 0.005f);
    s = driver.run (1024);
    EXPECT_EQ (std::count (s["triggerDelayed"].begin(), s["triggerDelayed"].end(), 1.0f), 0);
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (KeyFollowFixture, NotesResetAndProcessNeverAllocate)
{
    driver.setParameter ("bend", 48.0f);
    driver.setParameter ("glide_ms", 2.0f);
    // Armed after the parameters are set, so that only the note, reset and process calls are
    // counted.
    AllocationCounter::ScopedArm arm;
    for (int k = 0; k < 200; ++k)
    {
        // Notes run from 0 to 132, past the MIDI range, at each offset of the block.
        keyFollow.noteOn ((k * 37) % 133, k % 64, 1.0f);
        // At k = 0 this releases the note just started, at the same offset; at later k it names a
        // different note.
        if (k % 3 == 0)
            keyFollow.noteOff ((k * 11) % 133, k % 64);
        keyFollow.setBendInput ((float) (k % 7) / 3.5f - 1.0f);
        keyFollow.process (64);
        if (k % 50 == 0)
        {
            keyFollow.resetVoice();
            keyFollow.reset();
        }
    }
    EXPECT_EQ (arm.count(), 0u);

    // The last reset is at k = 150, so these buffers hold the result of 49 more blocks of
    // overlapping notes.
    for (const auto& [name, buffer] : keyFollow.getOutputs())
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer->getSample (0, i))) << name;
}

TEST_F (KeyFollowFixture, TheFollowValueAtTheEndOfEachBlockIsPublished)
{
    EXPECT_EQ (keyFollow.getFollowValue(), 0.0f);
    keyFollow.noteOn (108, 0, 1.0f);
    auto s = block();
    EXPECT_EQ (keyFollow.getFollowValue(), s["follow"][63]);
    // Note 108 is 48 semitones above 60, hence 1.
    EXPECT_FLOAT_EQ (keyFollow.getFollowValue(), 1.0f);
    keyFollow.noteOn (12, 0, 1.0f);
    s = block();
    EXPECT_EQ (keyFollow.getFollowValue(), s["follow"][63]);
}
