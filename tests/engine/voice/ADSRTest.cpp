/*
 * Feeds hand-made trigger streams into one envelope of the real graph and checks its stages and
 * levels, often to the exact sample. In these streams 3 starts a note, 1 is a note-off and 0 means
 * the gate is closed. Parameters are set first, then prepare is called, then the trigger input is
 * set and rendered; each further render continues where the last one stopped. Many tests begin
 * from a held note in Sustain and then swap in a new trigger. Delay, thread and broken-input tests
 * also check memory use or bounds.
 */
#include "engine/voice/ADSR.h"
#include "support/AllocationCounter.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <thread>

using TestSignals::firstIndex;
using TestSignals::note;

namespace
{
/** One envelope of the real graph, driven through its trigger input. */
struct ADSRRig
{
    /** Sets parameters first so the smoothers start at them, then prepares. */
    void prepare (double rate, float delaySeconds = 0.0f, bool useDelayed = false)
    {
        adsr.setDelayTime (delaySeconds);
        adsr.setUseDelayedOutput (useDelayed);
        adsr.prepare (rate, 64);
    }

    // The result is the same for any block size, which only sets how the n samples are cut up.
    std::vector<float> render (int n, int block = 64) { return driver.run (n, block)["adsrOut"]; }

    GraphTestProcessor engine;
    // Refers to a module inside the engine, and the driver refers to both, so these three members
    // must keep their order.
    orv::ADSR& adsr = engine.module<orv::ADSR> ("synth0-voice0-ADSR1");
    ModuleSignalDriver driver { engine, adsr };
};

// Gives tests direct access to one rig; tests that need a fresh or a second envelope create an
// ADSRRig of their own.
struct ADSRFixture : ::testing::Test, ADSRRig
{
};

/** Renders until the envelope sits in Sustain with a note held from sample 0. */
void holdToSustain (ADSRRig& f, float sustain)
{
    f.driver.setParameter ("attack", 0.001f);
    f.driver.setParameter ("decay", 0.001f);
    f.driver.setParameter ("sustain", sustain);
    f.prepare (48000.0);
    f.driver.setInput ("trigIn", note (0));
    // Attack and decay take about 48 samples each at 1 ms, so 2048 samples are ample to reach
    // Sustain.
    f.render (2048);
    // A failed assert returns only from this helper; the calling test carries on.
    ASSERT_EQ (f.adsr.getStage(), orv::ADSR::Sustain);
}
} // namespace

TEST_F (ADSRFixture, AttackReachesOneAtTheAttackTimeAndTurnsToDecay)
{
    // Checks the value the parameter really took, because the sample numbers below come from it:
    // 0.01 * 48000 = 480.
    ASSERT_FLOAT_EQ (driver.setParameter ("attack", 0.01f), 0.01f);
    prepare (48000.0);
    driver.setInput ("trigIn", note (0));

    const auto out = render (600);
    EXPECT_EQ (out[0], 0.0f); // the note-on sample itself does not move
    EXPECT_LT (out[479], 1.0f);
    EXPECT_EQ (out[480], 1.0f); // the 480th gate sample
    for (int i = 1; i < 480; ++i)
        ASSERT_GT (out[(size_t) i], out[(size_t) i - 1]) << i;
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Decay);
}

TEST_F (ADSRFixture, DeclickedAttackIsARaisedCosineReachingOneAtThe241stGateSample)
{
    adsr.setDeclickAttack (true);
    driver.setParameter ("attack", 0.005f);
    prepare (48000.0);
    driver.setInput ("trigIn", note (0));

    // 240 steps of 1/240 add up to just under 1: the attack ends at the 241st gate sample.
    const auto out = render (241);
    // Sample 0 is the note-on, so 241 rendered samples hold only 240 gate samples. One more is the
    // 241st and ends the attack.
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Attack);
    render (1);
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Decay);
    EXPECT_EQ (adsr.getValue ("levelOut"), 1.0f);

    // A raised cosine from 0: one half half way through, a slow start.
    EXPECT_NEAR (out[120], 0.5f, 1e-3f);
    // The first of 240 steps along the half cosine is only about 0.000043.
    EXPECT_NEAR (out[1], (1.0f - std::cos (3.1415927f / 240.0f)) * 0.5f, 1e-6f);
}

TEST_F (ADSRFixture, NoteOnStartsTheAttackFromTheCurrentLevelUnlessZeroReset)
{
    struct Case { float sustain; bool zeroReset; float start; };
    // The first two cases differ only in zeroReset. In the third the level is already 1, and the
    // attack starts a little lower, at 0.9999.
    for (const auto& c : { Case { 0.5f, false, 0.5f }, Case { 0.5f, true, 0.0f }, Case { 1.0f, false, 0.9999f } })
    {
        ADSRRig f;
        f.driver.setParameter ("zeroReset", c.zeroReset ? 1.0f : 0.0f);
        holdToSustain (f, c.sustain);

        f.driver.setInput ("trigIn", std::vector<float> (64, 3.0f));
        // Back to the start of the new trigger. One rendered sample is enough: it shows the level
        // from which the attack sets out.
        f.driver.position = 0;
        const auto out = f.render (1);
        EXPECT_EQ (out[0], c.start) << c.sustain << " " << c.zeroReset;
        EXPECT_EQ (f.adsr.getStage(), orv::ADSR::Attack);
    }
}

TEST_F (ADSRFixture, DecayFallsTowardsJustBelowSustainAndHoldsSustain)
{
    driver.setParameter ("attack", 0.001f);
    driver.setParameter ("decay", 0.1f);
    driver.setParameter ("sustain", 0.5f);
    prepare (48000.0);
    driver.setInput ("trigIn", note (0));

    const auto out = render (20000);
    const long peak = firstIndex (out, [] (float v) { return v == 1.0f; });
    ASSERT_GT (peak, 0);
    // The search starts at the peak because the attack also passes through levels below 0.5.
    const long crossing = firstIndex (out, [] (float v) { return v <= 0.5f; }, (size_t) peak);
    ASSERT_GT (crossing, peak);

    // The exponential aims at 0.48, 0.02 below sustain, so it crosses 0.5 after
    // ln (0.52 / 0.02) / ln (1.02 / 0.02) of the decay time.
    const double expected = 4800.0 * std::log (26.0) / std::log (51.0);
    // About 3977.5 samples out of a decay time of 4800.
    EXPECT_NEAR ((double) (crossing - peak), expected, 2.0);
    // The crossing sample may lie slightly under 0.5, but never as low as the target of 0.48; the
    // next one is exactly the sustain level.
    EXPECT_GT (out[(size_t) crossing], 0.48f);
    EXPECT_EQ (out[(size_t) crossing + 1], 0.5f);
    EXPECT_EQ (out.back(), 0.5f);
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Sustain);
}

TEST_F (ADSRFixture, ReleaseReachesSilenceAt4794ThenHoldsBeforeIdle)
{
    driver.setParameter ("release", 0.1f);
    holdToSustain (*this, 1.0f);

    // Note-off at sample 0, gate closed from sample 1 on.
    driver.setInput ("trigIn", [] (juce::int64 i) { return i == 0 ? 1.0f : 0.0f; });
    // The new trigger depends on the sample index, so without going back to 0 its note-off would
    // never be seen.
    driver.position = 0;
    const auto out = render (1 + 4794);
    EXPECT_GT (out[4793], 0.0f);
    EXPECT_EQ (out[4794], 0.0f); // the 4794th gate-closed sample
    EXPECT_EQ (adsr.getStage(), orv::ADSR::ReleaseHold);
    EXPECT_EQ (adsr.getValue ("stageOut"), 6.0f);

    // The silent sample 4794 already counts, so 44098 more make 44099 and the stage is still the
    // hold; the next sample ends it.
    render (44098); // the hold lasts 44099 silent samples in all
    EXPECT_EQ (adsr.getStage(), orv::ADSR::ReleaseHold);
    render (1);
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Idle);
}

TEST_F (ADSRFixture, GateClosingWithoutNoteOffReleasesButKeepsTheStageUntilSilence)
{
    driver.setParameter ("release", 0.01f);
    holdToSustain (*this, 0.5f);

    driver.setConstantInput ("trigIn", 0.0f);
    auto out = render (64);
    EXPECT_LT (out[63], out[0]);
    // The stage does not show that the level is falling here: without a note-off it stays at
    // Sustain until silence.
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Sustain);

    // The release of 0.01 s is 480 samples, so this is well past its end.
    out = render (2048);
    EXPECT_EQ (out.back(), 0.0f);
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Idle); // no note-off armed a hold
}

TEST_F (ADSRFixture, LevelScalesBothOutputsAndRampsOverATenthOfASecond)
{
    driver.setParameter ("level", 0.5f);
    holdToSustain (*this, 1.0f);
    auto streams = driver.run (64);
    EXPECT_EQ (streams["adsrOut"][10], 0.5f);
    EXPECT_EQ (streams["adsrDelayedOut"][10], 0.5f);
    // levelOut gives the envelope before the level parameter is applied, so it stays at 1 while
    // both outputs are at 0.5.
    EXPECT_EQ (adsr.getValue ("levelOut"), 1.0f);

    driver.setParameter ("level", 1.0f);
    const auto out = render (4800 + 64);
    // Half way through a ramp of 4800 samples from 0.5 to 1.
    EXPECT_NEAR (out[2400], 0.75f, 1e-3f);
    EXPECT_LT (out[4798], 1.0f);
    EXPECT_EQ (out[4800], 1.0f);
}

struct ADSRDelayFixture : ADSRFixture, ::testing::WithParamInterface<std::pair<double, int>>
{
};

TEST_P (ADSRDelayFixture, DelayedOutputLagsByTheDelayInSamples)
{
    const auto [rate, lag] = GetParam();
    driver.setParameter ("attack", 0.002f);
    prepare (rate, 0.005f, false);
    driver.setInput ("trigIn", note (3, 400));
    // Blocks of 37 do not line up with the delay, so the history is carried over block borders at
    // changing places. The second rig below uses 64 and must match.
    auto streams = driver.run (2000, 37);
    const auto& direct = streams["adsrOut"];
    const auto& delayed = streams["adsrDelayedOut"];

    for (size_t i = 0; i + (size_t) lag < direct.size(); ++i)
        ASSERT_EQ (delayed[i + (size_t) lag], direct[i]) << i;
    for (int i = 0; i < lag; ++i)
        ASSERT_EQ (delayed[(size_t) i], 0.0f);

    // With the delayed output in use, "adsrOut" itself lags.
    ADSRRig other;
    other.driver.setParameter ("attack", 0.002f);
    other.prepare (rate, 0.005f, true);
    other.driver.setInput ("trigIn", note (3, 400));
    const auto lagged = other.render (2000, 64);
    for (size_t i = 0; i + (size_t) lag < direct.size(); ++i)
        ASSERT_EQ (lagged[i + (size_t) lag], direct[i]) << i;
}

// The lags fit the product being cut to whole samples: 0.005f lies just under 0.005, so at 48 kHz
// 239.99999 becomes 239, and at 44.1 kHz 220.5 becomes 220.
INSTANTIATE_TEST_SUITE_P (Rates, ADSRDelayFixture,
                          ::testing::Values (std::make_pair (48000.0, 239), std::make_pair (44100.0, 220)));

TEST_F (ADSRFixture, DelayTimeChangesTakeEffectAtTheNextBlockWithoutAllocating)
{
    prepare (48000.0, 0.0f, false);
    driver.setInput ("trigIn", note (0));
    render (64);

    adsr.setDelayTime (0.005f);
    // The new delay is picked up inside this run, so the allocation count covers the change
    // itself.
    const auto delayed = driver.run (300)["adsrDelayedOut"];
    EXPECT_EQ (driver.processAllocations, 0u);
    // The history is cleared by the change, so the first 239 samples are silent.
    EXPECT_EQ (delayed[238], 0.0f);
    EXPECT_GT (delayed[239], 0.0f);

    adsr.setDelayTime (0.0f);
    const auto streams = driver.run (64);
    // With no delay the two outputs must be identical, sample for sample.
    EXPECT_EQ (streams.at ("adsrDelayedOut"), streams.at ("adsrOut"));
}

TEST_F (ADSRFixture, ConcurrentDelayTimeChangesKeepTheOutputSane)
{
    prepare (48000.0, 0.005f, true);
    driver.setInput ("trigIn", note (0, 20000));

    std::atomic<bool> running { true };
    std::thread messageThread ([&] {
        for (int k = 0; running.load(); ++k)
        {
            // The periods of 2 and 3 combine to reach all four pairings of delay time and output
            // choice.
            adsr.setDelayTime (k % 2 == 0 ? 0.0f : 0.005f);
            adsr.setUseDelayedOutput (k % 3 != 0);
            std::this_thread::yield();
        }
    });

    // Collected in a flag instead of asserted in the loop: leaving the test early would destroy a
    // thread that has not been joined, which ends the program.
    bool sane = true;
    for (int b = 0; b < 400; ++b)
        for (const auto& [name, stream] : driver.run (64))
            for (float v : stream)
                sane = sane && std::isfinite (v) && v >= 0.0f && v <= 1.0f;

    // Must be cleared before join, or the thread's loop would not end.
    running = false;
    messageThread.join();
    EXPECT_TRUE (sane);
}

TEST_F (ADSRFixture, BypassedClearsTheOutputsAndKeepsTheStage)
{
    holdToSustain (*this, 0.5f);
    // The last argument runs the bypassed path. It silences the outputs but leaves stage and level
    // alone, so the held note is not lost.
    const auto streams = driver.run (32, 64, true);
    EXPECT_EQ (streams.at ("adsrOut"), std::vector<float> (32, 0.0f));
    EXPECT_EQ (streams.at ("adsrDelayedOut"), std::vector<float> (32, 0.0f));
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Sustain);
    EXPECT_EQ (adsr.getValue ("levelOut"), 0.5f);
}

TEST_F (ADSRFixture, ResetVoiceSilencesAndIdles)
{
    holdToSustain (*this, 0.5f);
    // The retrigger level is not the current level: it is 1 while the envelope sits at 0.5, and
    // resetVoice has to clear it separately.
    EXPECT_EQ (adsr.getRetriggerLevel(), 1.0f);
    adsr.resetVoice();
    EXPECT_EQ (adsr.getStage(), orv::ADSR::Idle);
    EXPECT_EQ (adsr.getValue ("levelOut"), 0.0f);
    EXPECT_EQ (adsr.getRetriggerLevel(), 0.0f);
    EXPECT_TRUE (adsr.isIdleAtBlockStart());
    // An unknown name gives 0.
    EXPECT_EQ (adsr.getValue ("other"), 0.0f);
}

TEST_F (ADSRFixture, StaysFiniteAndBoundedAtExtremesAndForBrokenTriggers)
{
    const float broken[] = { 0.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 1e30f, -1e30f,
                             std::numeric_limits<float>::infinity(), 2.0f, 3.0f, 2.5f, 1.0f, -0.5f, 7.0f };
    for (float attack : { 0.001f, 2.0f })
        for (float release : { 0.001f, 10.0f })
            for (float sustain : { 0.0f, 1.0f })
            {
                ADSRRig f;
                f.driver.setParameter ("attack", attack);
                f.driver.setParameter ("decay", release);
                f.driver.setParameter ("release", release);
                f.driver.setParameter ("sustain", sustain);
                f.prepare (44100.0, 0.005f, true);
                // Each of the 13 values is held for 50 samples, so the list repeats every 650. The
                // 13 must match the length of the array. Blocks of 7 make the values change in the
                // middle of a block.
                f.driver.setInput ("trigIn", [&] (juce::int64 i) { return broken[(i / 50) % 13]; });

                // A decay to sustain 0 may end one sample below 0 (it aims 0.02 under).
                for (const auto& [name, stream] : f.driver.run (6000, 7))
                    for (float v : stream)
                        ASSERT_TRUE (std::isfinite (v) && v >= -0.02f && v <= 1.0f) << name << " " << v;
                f.driver.run (64, 64, true);
                EXPECT_EQ (f.driver.processAllocations, 0u);

                // Covers only the two resets, which must not allocate either.
                AllocationCounter::ScopedArm arm;
                f.adsr.reset();
                f.adsr.resetVoice();
                EXPECT_EQ (arm.count(), 0u);
            }
}
