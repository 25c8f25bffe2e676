/*
 * Drives one oscillator module of a prepared test engine with chosen control inputs, renders its
 * outputs and checks pitch, levels, phase and muting against worked values. A rig owns the engine
 * and the signal driver, and the fixture joins that rig to the test framework, so each test starts
 * from a fresh engine with note 48 held. Inputs and parameters stay set from one run to the next,
 * so the order of steps within a test matters. The last test builds two rigs side by side and
 * compares their samples.
 */
#include "shared/dsp/CpuFeatures.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/TectraOscillator.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000.0;

struct TectraRig
{
    TectraRig()
    {
        engine.prepareAll (rate, 64);
        // With no delay and the direct output chosen, output samples line up with the inputs. The
        // phase test depends on this when it reads s[6] straight after a trigger at sample 5.
        sub.setDelayTime (0.0f);
        sub.setUseDelayedOutput (false);
        driver.setConstantInput ("trigger_in", 2.0f);
        setNote (48);
    }

    // The bend reaches only "keyfollow_in"; "midinote_in" keeps the plain note. Key follow is 0 at
    // note 60 and moves by 1 for 48 semitones, so note 48 gives -12 / 48 = -0.25 and note 50 bent
    // up by one gives -9 / 48 = -0.1875.
    void setNote (float note, float bendSemitones = 0.0f)
    {
        driver.setConstantInput ("midinote_in", note);
        driver.setConstantInput ("keyfollow_in", (note + bendSemitones - 60.0f) / 48.0f);
    }

    /** Frequency of the strongest partial over one second of "out0". */
    double measuredFrequency()
    {
        const auto out = driver.run ((int) rate)["out0"];
        // Order 15 means 32768 points, which fit in the 48000 samples rendered. A bin is then 1.46
        // Hz wide, so the 0.05 Hz tolerances below rely on spectralPeakFrequency placing the peak
        // between bins.
        constexpr int order = 15;
        return SignalMeasures::spectralPeakFrequency (SignalMeasures::powerSpectrum (out, order, 4096), rate, order);
    }

    // Declaration order matters: sub refers into engine and driver takes both, so engine has to be
    // constructed first and destroyed last.
    GraphTestProcessor engine;
    orv::TectraOscillator& sub = engine.module<orv::TectraOscillator> ("synth0-voice0-TectraOscillator1");
    ModuleSignalDriver driver { engine, sub };
};

struct TectraFixture : public ::testing::Test, public TectraRig
{
};

//==============================================================================
struct SubCase
{
    float note;
    bool wrap;
    double expectedHz;
};

class TectraOscillatorPitch : public TectraFixture, public ::testing::WithParamInterface<SubCase>
{
};

TEST_P (TectraOscillatorPitch, FoldsThePitchClassIntoTheSubOctave)
{
    const auto c = GetParam();
    setNote (c.note);
    driver.setParameter ("wrap_enabled", c.wrap ? 1.0f : 0.0f);
    EXPECT_NEAR (measuredFrequency(), c.expectedHz, 0.05) << "note " << c.note;
}

INSTANTIATE_TEST_SUITE_P (Notes, TectraOscillatorPitch,
                          ::testing::Values (SubCase { 48, false, 32.7 }, SubCase { 59, false, 61.74 },
                                             SubCase { 49, false, 34.65 }, SubCase { 36, false, 32.7 },
                                             SubCase { 23, false, 61.74 }, SubCase { 54, false, 46.25 },
                                             SubCase { 60, true, 32.7 }, SubCase { 72, true, 65.4 },
                                             SubCase { 43, true, 12.25 }));

TEST_F (TectraFixture, HarmonicsSitUnderTheFundamentalAtTheirLevels)
{
    setNote (48); // 32.7 Hz
    // Two seconds, since one would not fill the 65536 points that order 16 needs.
    const auto out = driver.run ((int) rate * 2)["out0"];
    constexpr int order = 16;
    const auto power = SignalMeasures::powerSpectrum (out, order, 4096);
    const double binHz = rate / (1 << order);
    auto level = [&] (double hz) {
        // 32.7 Hz falls at bin 44.65, so its power is shared between bins. Adding the neighbours
        // of the nearest bin, here 45, keeps the levels comparable wherever a partial falls.
        const auto k = (size_t) std::round (hz / binHz);
        return 10.0 * std::log10 (power[k - 1] + power[k] + power[k + 1]);
    };
    const double fundamental = level (32.7);
    EXPECT_NEAR (level (65.4) - fundamental, -20.0, 0.3);
    EXPECT_NEAR (level (98.1) - fundamental, -32.0, 0.3);
    EXPECT_NEAR (level (130.8) - fundamental, -55.0, 0.5);
}

TEST_F (TectraFixture, NotesFromMiddleCUpAreSilentUnlessWrapped)
{
    setNote (60);
    auto s = driver.run (2048);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (SignalMeasures::peak (s[port]), 0.0f) << port;
    driver.setParameter ("wrap_enabled", 1.0f);
    EXPECT_GT (SignalMeasures::peak (driver.run (2048)["out0"]), 0.5f);
}

TEST_F (TectraFixture, TuningReferenceScalesEveryNote)
{
    setNote (49);
    sub.setTuneInHz (442.0f);
    // The reference moves 34.65 Hz to 34.81 Hz, about three times the tolerance, so ignoring it
    // would fail here.
    EXPECT_NEAR (measuredFrequency(), 34.65 * 442.0 / 440.0, 0.05);
}

TEST_F (TectraFixture, AC_FollowsBendOnlyWithGlideEnabled)
{
    setNote (48, -1.0f); // a C bent down a semitone
    EXPECT_NEAR (measuredFrequency(), 32.7 / 1.0594631, 0.05);
    sub.setGlideWithSynth (false);
    EXPECT_NEAR (measuredFrequency(), 32.7, 0.05);
    // Glide is still off here. A D bent up a semitone sounds as D sharp, nine semitones below
    // 65.41 Hz, which is 38.89 Hz.
    setNote (50, 1.0f); // other notes always follow
    EXPECT_NEAR (measuredFrequency(), 65.41 * std::pow (1.0594631, -9.0), 0.05);
}

TEST_F (TectraFixture, GainsSnapAfterResetThenRamp)
{
    driver.setParameter ("overtonesLevel", -60.0f);
    driver.setParameter ("subLevel", -60.0f);
    // The reset makes the gains jump to the levels just set; without it they would still be
    // ramping down and the peak would be far above 0.001.
    sub.reset();
    auto quiet = driver.run (4800)["out0"];
    EXPECT_NEAR (SignalMeasures::peak (quiet), 0.001f, 1.0e-4f); // -60 dB is 0.001, not 0

    driver.setParameter ("subLevel", 0.0f);
    // The ramp lasts 0.046875 s, or 2250 samples. A straight rise would stand at 300 / 2250 = 0.13
    // where the early check ends. The extra 2400 samples hold more than one 1468-sample cycle, so
    // the later peak is sure to meet a crest.
    auto rising = driver.run ((int) (rate * 0.046875) + 2400)["out0"];
    const float early = SignalMeasures::peak (std::vector<float> (rising.begin(), rising.begin() + 300));
    EXPECT_LT (early, 0.15f);                                                    // ramping
    EXPECT_NEAR (SignalMeasures::peak (rising, (size_t) (rate * 0.046875)), 1.0f, 0.01f); // arrived
}

TEST_F (TectraFixture, PhaseResetRestartsFromZeroOrWaitsHalfACycle)
{
    driver.setParameter ("overtonesLevel", -60.0f);
    driver.setParameter ("intensity", -60.0f);
    sub.setPhaseResetMode (2);
    driver.run (1000);
    // Input positions count from the driver's running time, so this trigger lands at index 5 of
    // the next run.
    driver.setInput ("trigger_in", TestSignals::note (driver.position + 5));
    auto s = driver.run (64)["out0"];
    const double w = 32.7 * 6.28318 / rate;
    // Fundamental inverted ("phase_opt" off): after the reset sample, -sin(w), -sin(2w) ...
    EXPECT_NEAR (s[6], -std::sin (w), 2.0e-4);
    EXPECT_NEAR (s[7], -std::sin (2.0 * w), 2.0e-4);

    driver.setParameter ("phase_opt", 1.0f);
    driver.setInput ("trigger_in", TestSignals::note (driver.position));
    // One cycle is about 1467 samples and the expected wait about 688, so the entry falls well
    // inside this run.
    auto waitingOut = driver.run ((int) (rate / 32.7))["out0"];
    const auto firstSound = TestSignals::firstIndex (waitingOut, [] (float v) { return std::abs (v) > 0.01f; });
    // The fundamental stays silent until its phase has turned from 0.196 rad to pi.
    const double expectedWait = (3.14159 - 0.196348757) / w;
    // A sine turning at w = 0.00428 rad per sample needs between two and three samples to pass the
    // 0.01 threshold, which the tolerance of 3 allows for.
    EXPECT_NEAR ((double) firstSound, expectedWait, 3.0);
    EXPECT_LT (waitingOut[(size_t) firstSound + 2], 0.0f); // enters going negative
}

TEST_F (TectraFixture, SoftClipShapesFullScale)
{
    driver.setParameter ("overtonesLevel", -60.0f);
    driver.setParameter ("intensity", -60.0f);
    driver.setParameter ("soft_clip", 1.0f);
    const float peak = SignalMeasures::peak (driver.run ((int) rate / 8)["out0"]);
    // The expected value is about 0.748, so an unshaped peak near 1 would miss it clearly.
    EXPECT_NEAR (peak, std::tanh (1.12168932 * 1.0011) / 1.08068037, 2.0e-3);
}

TEST_F (TectraFixture, DelayedOutputLagsAndKeepsItsContentWhileMuted)
{
    sub.setDelayTime (0.005f);
    sub.setUseDelayedOutput (true);
    auto s = driver.run (1024)["out0"];
    // 0.005 s is 240 samples at 48 kHz, and until they have passed the line gives exact zeros.
    EXPECT_EQ (SignalMeasures::peak (std::vector<float> (s.begin(), s.begin() + 239)), 0.0f);
    EXPECT_GT (std::abs (s[300]), 0.0f);

    setNote (64); // muted: the line holds its last 5 ms
    driver.run (640);
    setNote (48);
    // These 64 samples are fewer than the 240 of the delay, so what sounds here was written before
    // the mute. Had the line gone on taking in silence for the 640 muted samples, they would be
    // zero.
    auto resumed = driver.run (64)["out0"];
    EXPECT_GT (SignalMeasures::peak (resumed), 0.01f);
}

TEST_F (TectraFixture, PublishesTheNoteClass)
{
    setNote (50);
    driver.run (64);
    // The class counts semitones from C: 50 mod 12 = 2, a D.
    EXPECT_EQ (sub.getCurrentNoteClass(), 2);
}

TEST_F (TectraFixture, StaysFiniteAndDoesNotAllocateAtParameterCorners)
{
    sub.setDelayTime (0.005f);
    sub.setUseDelayedOutput (true);
    auto& adsr = engine.module<orv::ADSR> ("synth0-voice0-ADSR1");
    sub.setAmplitudeEnvelope (&adsr);
    // The fixed seed repeats the same rounds on each run, so the round number printed on failure
    // is enough to find the case again.
    juce::Random random (7);
    for (int round = 0; round < 200; ++round)
    {
        auto pick = [&] (float lo, float hi) { return random.nextBool() ? lo : hi; };
        driver.setParameter ("subLevel", pick (-60.0f, 0.0f));
        driver.setParameter ("overtonesLevel", pick (-60.0f, 12.0f));
        driver.setParameter ("intensity", pick (-60.0f, 6.0f));
        driver.setParameter ("wrap_enabled", pick (0.0f, 1.0f));
        driver.setParameter ("phase_opt", pick (0.0f, 1.0f));
        driver.setParameter ("soft_clip", pick (0.0f, 1.0f));
        sub.setPhaseResetMode (random.nextInt (3));
        sub.setGlideWithSynth (random.nextBool());
        setNote (pick (0.0f, 132.0f), pick (-48.0f, 48.0f));
        driver.setInput ("trigger_in", TestSignals::note (driver.position + random.nextInt (64)));
        // The second argument varies from 5 to 64, as nextInt (60) gives 0 to 59, and so stays
        // within the 64 samples the engine was prepared for.
        const auto s = driver.run (128, 64 - random.nextInt (60))["out0"];
        ASSERT_TRUE (SignalMeasures::allFinite (s)) << round;
        ASSERT_LT (SignalMeasures::peak (s), 6.0f) << round;
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}
} // namespace

// The steady rotation runs four partials in one AVX register where the processor has it;
// it must give the portable loop's samples exactly, through wraps, level ramps (which
// take the loop), either sign of the fundamental and notes from the lowest up.
TEST (TectraOscillator, TheWideRotationGivesThePortableSamplesExactly)
{
    if (! orvnn::cpu::useWideVectors())
        GTEST_SKIP() << "no AVX2/FMA on this processor";

    // Each rig has to be built while its setting is in force, since both render later with wide
    // vectors allowed. The setting also ends as allowed for the tests that follow.
    orvnn::cpu::setWideVectorsAllowed (false);
    auto portable = std::make_unique<TectraRig>();
    orvnn::cpu::setWideVectorsAllowed (true);
    auto wide = std::make_unique<TectraRig>();

    struct Step
    {
        float note;
        float overtones;
        float phaseOpt;
    };
    // The rigs are not reset between steps, so each change of overtone level starts from the
    // previous one. All four notes lie below 60 and therefore sound without wrapping.
    const Step steps[] = { { 24.0f, 0.0f, 0.0f }, { 47.0f, 12.0f, 0.0f }, { 35.0f, -20.0f, 1.0f }, { 59.0f, 6.0f, 1.0f } };
    for (const auto& step : steps)
    {
        for (auto* rig : { portable.get(), wide.get() })
        {
            rig->setNote (step.note);
            rig->driver.setParameter ("overtonesLevel", step.overtones);
            rig->driver.setParameter ("phase_opt", step.phaseOpt);
        }
        const auto expected = portable->driver.run (24000)["out0"];
        const auto actual = wide->driver.run (24000)["out0"];
        ASSERT_EQ (actual.size(), expected.size());
        // Guards against a hollow match, as two silent rigs would also agree on every sample.
        EXPECT_GT (SignalMeasures::peak (expected), 0.1f) << step.note;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "note " << step.note << ", sample " << i;
    }
}
