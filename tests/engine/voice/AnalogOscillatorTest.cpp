/*
 * Renders a voice oscillator from a fresh engine graph and checks pitch, stack mixing, detune,
 * delay, phase reset and stability. The scope outputs are the measuring points: scopeTriggerOut
 * carries the centre core without the stack gain, and scopeOut the mono sum with it, so the stack
 * can be separated by arithmetic. Exact comparisons use two rigs that start from the same state,
 * because a second run on one rig continues from the phase the first one left. The driver's
 * position counts samples across runs and places triggers in the next run.
 */
#include "engine/voice/ADSR.h"
#include "engine/voice/AnalogOscillator.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr float g1 = 0.8912509f; // -1 dB: the stack gain with one stack core

/** The oscillator of a fresh graph, prepared at 48 kHz, undelayed, no modulation. */
struct OscillatorRig
{
    OscillatorRig()
    {
        engine.prepareAll (rate, 64);
        // Tests that don't mention the delay compare outputs with the scopes sample by sample,
        // which only works while the outputs are undelayed.
        osc.setDelayTime (0.0f);
        osc.setUseDelayedOutput (false);
        for (const char* port : { "pitch_mod_in", "keyfollow_in", "trigger_in", "pitchModIn", "detuneModIn", "mixModIn" })
            driver.setConstantInput (port, 0.0f);
    }

    // One unit of key follow is 48 semitones with middle C at 0, so note 36 gives -0.5, note 0
    // gives -1.25 and note 132 gives 1.5.
    void setNote (int note) { driver.setConstantInput ("keyfollow_in", (float) (note - 60) / 48.0f); }

    GraphTestProcessor engine;
    orv::AnalogOscillator& osc = engine.module<orv::AnalogOscillator> ("synth0-voice0-AnalogOscillator1");
    ModuleSignalDriver driver { engine, osc };
};

struct OscillatorFixture : public ::testing::Test, public OscillatorRig
{
};

//==============================================================================
struct NoteCase
{
    int note;
    int octave;
    // Value 4 is the Super stack. The stack tests below all select it first, since the stack
    // settings have no effect in single-wave mode.
    int wavetype;
};

class AnalogOscillatorPitch : public OscillatorFixture, public ::testing::WithParamInterface<NoteCase>
{
};

TEST_P (AnalogOscillatorPitch, PlaysTheKeyFollowNoteFromMiddleC)
{
    const auto c = GetParam();
    setNote (c.note);
    driver.setParameter ("octave", (float) c.octave);
    driver.setParameter ("wavetype", (float) c.wavetype);
    driver.setParameter ("detune", 0.0f); // Super: every core on the same pitch
    const auto out = driver.run ((int) rate)["out0"];

    // Note 45 gives 261.63 x 2^(-15/12) = 110 Hz, and note 60 at octave -4 gives 16.35 Hz.
    const double expected = 261.63 * std::pow (2.0, (c.note - 60) / 12.0 + c.octave);
    constexpr int order = 15;
    const auto power = SignalMeasures::powerSpectrum (out, order, 4096);
    // The tolerance of 0.4 % is about 7 cents, far less than the 5.9 % of a semitone, so a wrong
    // note cannot pass.
    EXPECT_NEAR (SignalMeasures::spectralPeakFrequency (power, rate, order) / expected, 1.0, 0.004)
        << "note " << c.note << " octave " << c.octave;
    EXPECT_NEAR (SignalMeasures::mean (out, 4096), 0.0, 0.02);
}

// The cases run from 16.35 Hz (note 60, octave -4) to 1046.5 Hz (note 84, or note 60 at octave 2),
// and together they use every wavetype from 0 to 4.
INSTANTIATE_TEST_SUITE_P (Notes, AnalogOscillatorPitch,
                          ::testing::Values (NoteCase { 60, 0, 2 }, NoteCase { 24, 0, 2 }, NoteCase { 36, 0, 3 },
                                             NoteCase { 45, 0, 1 }, NoteCase { 69, 0, 0 }, NoteCase { 84, 0, 2 },
                                             NoteCase { 60, -4, 2 }, NoteCase { 60, 2, 2 }, NoteCase { 40, -1, 4 },
                                             NoteCase { 52, 1, 4 }));

TEST_F (OscillatorFixture, SingleWaveModeSendsTheCentreCoreToEveryOutputAndIgnoresTheStack)
{
    setNote (48);
    driver.setParameter ("wavetype", 2.0f);
    const auto first = driver.run (2048);
    // Equality with the scopes also shows that no stack gain is applied in this mode.
    EXPECT_EQ (first.at ("out0"), first.at ("out1"));
    EXPECT_EQ (first.at ("out0"), first.at ("scopeOut"));
    EXPECT_EQ (first.at ("out0"), first.at ("scopeTriggerOut"));

    // The same stretch again with every stack setting changed renders the same samples.
    OscillatorRig other;
    other.setNote (48);
    other.driver.setParameter ("wavetype", 2.0f);
    for (const auto& [name, value] : { std::pair { "mix", -40.0f }, { "width", 1.0f }, { "detune", 1.0f },
                                       { "stack", 5.0f }, { "classic_model", 1.0f }, { "num_osc", 7.0f } })
        other.driver.setParameter (name, value);
    EXPECT_EQ (other.driver.run (2048).at ("out0"), first.at ("out0"));
}

TEST_F (OscillatorFixture, SuperStackWithOneCoreSpreadsItFullyRight)
{
    setNote (45);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("num_osc", 1.0f);
    // At full width the only stack core goes to the right alone, leaving the left with just the
    // centre times the stack gain.
    driver.setParameter ("width", 1.0f);
    driver.setParameter ("mix", 0.0f);
    auto s = driver.run (4096);
    for (size_t i = 0; i < 4096; ++i)
    {
        ASSERT_NEAR (s["out0"][i], s["scopeTriggerOut"][i] * g1, 1.0e-6f) << i;
        ASSERT_NEAR (s["out1"][i], s["scopeOut"][i], 1.0e-6f) << i; // (centre + core 1) x g
    }
    // The stack core is detuned against the centre: the two channels differ.
    EXPECT_GT (SignalMeasures::peak (s["out1"]), SignalMeasures::peak (s["out0"]) * 1.2f);
}

TEST_F (OscillatorFixture, SuperStackAtMixFloorIsTheCentreTimesTheStackGain)
{
    setNote (40);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("num_osc", 5.0f);
    driver.setParameter ("mix", -100.0f);
    auto s = driver.run (2048);
    // The stack gain is -5 dB for five cores, a factor of 0.562, as it is -1 dB for one core in
    // g1. It applies even though the mix floor makes the stack itself inaudible.
    const float g = std::pow (10.0f, -5.0f / 20.0f);
    for (size_t i = 0; i < 2048; ++i)
    {
        ASSERT_NEAR (s["out0"][i], s["scopeTriggerOut"][i] * g, 1.0e-6f);
        ASSERT_EQ (s["out0"][i], s["out1"][i]);
        ASSERT_NEAR (s["scopeOut"][i], s["out0"][i], 1.0e-6f);
    }
}

TEST (AnalogOscillator, ClassicDetuneCurveHasItsMeasuredEndPoints)
{
    EXPECT_NEAR (orv::AnalogOscillator::classicDetune (0.0), 0.0030115596, 1.0e-10);
    EXPECT_NEAR (orv::AnalogOscillator::classicDetune (1.0), 0.99995, 5.0e-5);
    // The 0.001 allowance tolerates small dips between neighbouring points, so this checks the
    // overall rise and not strict monotonicity.
    for (double s = 0.0; s <= 1.0; s += 0.05) // rises through its range
        EXPECT_LE (orv::AnalogOscillator::classicDetune (s), orv::AnalogOscillator::classicDetune (s + 0.05) + 1.0e-3);
}

/** Classic mode levels: the centre scales by 0.99785 - 0.55366 m, the stack by -0.73764 m^2 + 1.2841 m + 0.044372. */
TEST (AnalogOscillator, ClassicModeMixCurvesScaleCentreAndStack)
{
    // One complete render with its own oscillator, so every run starts from the same state and two
    // runs differ only in the constructor arguments.
    struct Run
    {
        Run (bool classic, float mix, int stackCores)
        {
            f.setNote (41);
            f.driver.setParameter ("wavetype", 4.0f);
            f.driver.setParameter ("super_wave_type", 2.0f); // square: no random phases
            f.driver.setParameter ("num_osc", (float) stackCores);
            f.driver.setParameter ("classic_model", classic ? 1.0f : 0.0f);
            f.driver.setParameter ("mix", mix);
            s = f.driver.run (1024);
        }
        OscillatorRig f;
        ModuleSignalDriver::Streams s;
    };

    // With no stack cores only the centre is left. The mix range of -100 to 0 dB corresponds to m
    // = 0 to 1, so the centre factor goes from 0.99785 to 0.99785 - 0.55366 = 0.44419.
    Run plain (false, -100.0f, 0), classicFloor (true, -100.0f, 0), classicFull (true, 0.0f, 0);
    for (size_t i = 100; i < 1024; i += 37)
    {
        EXPECT_NEAR (classicFloor.s["scopeTriggerOut"][i], plain.s["scopeTriggerOut"][i] * 0.99785f, 1.0e-5f);
        EXPECT_NEAR (classicFull.s["scopeTriggerOut"][i], plain.s["scopeTriggerOut"][i] * 0.44419f, 1.0e-5f);
    }

    // The stack part of the mono sum, (scopeOut / g - centre), at m = 0 and m = 1.
    Run floorStack (true, -100.0f, 1), fullStack (true, 0.0f, 1);
    double floorEnergy = 0.0, fullEnergy = 0.0;
    for (size_t i = 0; i < 1024; ++i)
    {
        // Dividing by g1 undoes the stack gain, and subtracting the centre leaves the stack core.
        // The centre's own classic scaling is already in scopeTriggerOut, so it cancels in both
        // runs.
        const double a = floorStack.s["scopeOut"][i] / g1 - floorStack.s["scopeTriggerOut"][i];
        const double b = fullStack.s["scopeOut"][i] / g1 - fullStack.s["scopeTriggerOut"][i];
        floorEnergy += a * a;
        fullEnergy += b * b;
    }
    // The root of an energy ratio is an amplitude ratio. At m = 1 the stack curve gives -0.73764 +
    // 1.2841 + 0.044372 = 0.590832, about 13.3 times its value at m = 0.
    EXPECT_NEAR (std::sqrt (fullEnergy / floorEnergy), 0.590832 / 0.044372, 0.01);
}

TEST_F (OscillatorFixture, ClassicDetuneMovesTheFirstStackCoreByItsSlope)
{
    setNote (60);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("super_wave_type", 3.0f); // sine
    driver.setParameter ("classic_model", 1.0f);
    driver.setParameter ("num_osc", 1.0f);
    // Full width puts the core on the right only, while the centre is equal on both sides. That is
    // why subtracting the channels below isolates the core.
    driver.setParameter ("width", 1.0f);
    driver.setParameter ("detune", 1.0f);
    auto s = driver.run ((int) rate);
    std::vector<float> stackCore (s["out0"].size());
    for (size_t i = 0; i < stackCore.size(); ++i)
        stackCore[i] = s["out1"][i] - s["out0"][i]; // the high-passed stack core alone
    // 0.99995 is the classic curve at full detune and 0.01991221 the slope of this core. The
    // result is about 266.84 Hz, 5.2 Hz above the centre, so the 0.3 Hz tolerance clearly tells
    // the two apart.
    const double expected = 261.63 * (1.0 + 0.01991221 * 0.99995);
    EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (stackCore, rate, 4800), expected, 0.3);
}

TEST_F (OscillatorFixture, ClassicSawGetsNewRandomPhasesOnEveryNoteOn)
{
    setNote (36);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("classic_model", 1.0f);
    driver.setInput ("trigger_in", TestSignals::note (0));
    driver.run (64);
    const float first = osc.getCore (3).getSawPhase();
    // The position is absolute, so adding 10 puts the note-on inside the next block. A fixed index
    // of 10 would already lie in the past.
    driver.setInput ("trigger_in", TestSignals::note (driver.position + 10));
    driver.run (64);
    const float second = osc.getCore (3).getSawPhase();
    driver.run (64); // no note-on: the phase just runs on
    EXPECT_NE (first, second);
    EXPECT_GE (second, 0.0f);
    EXPECT_LT (second, 1.0f);
}

TEST_F (OscillatorFixture, DelayedOutputsLagByTheAlignmentDelayButScopesDoNot)
{
    osc.setDelayTime (0.005f);
    osc.setUseDelayedOutput (true);
    setNote (50);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("width", 1.0f);
    auto s = driver.run (4096);
    // The lag comes from the delay's own conversion, and the next line pins it to 239 so that a
    // change in rounding is noticed.
    const size_t lag = (size_t) Delay::samplesFor (0.005f, rate);
    ASSERT_EQ (lag, 239u);
    // The delay line starts empty, so silence must come out until the first rendered sample has
    // passed through it.
    for (size_t i = 0; i < lag; ++i)
        ASSERT_EQ (s["out0"][i], 0.0f);

    OscillatorRig undelayed;
    undelayed.setNote (50);
    undelayed.driver.setParameter ("wavetype", 4.0f);
    undelayed.driver.setParameter ("width", 1.0f);
    auto u = undelayed.driver.run (4096);
    // Sample 239 of the delayed rig must equal sample 0 of the undelayed one, bit for bit. The
    // scopes are compared without any shift.
    for (size_t i = lag; i < 4096; ++i)
    {
        ASSERT_EQ (s["out0"][i], u["out0"][i - lag]);
        ASSERT_EQ (s["out1"][i], u["out1"][i - lag]);
    }
    EXPECT_EQ (s["scopeOut"], u["scopeOut"]);
}

TEST (AnalogOscillator, PhaseResetFollowsTheModeAndTheAmplitudeEnvelope)
{
    struct Case
    {
        // Mode 0 leaves the phase alone, mode 1 resets it only if the amplitude envelope is idle
        // at the note-on, and mode 2 resets it even while the envelope sounds.
        int mode;
        bool envelopeIdle;
        bool resets;
    };
    // Two oscillators reach the note-on with different phases; a reset lines them up.
    auto renderAfterNoteOn = [] (const Case& c, int samplesBefore) {
        OscillatorRig f;
        auto& adsr = f.engine.module<orv::ADSR> ("synth0-voice0-ADSR1");
        // The oscillator is handed a pointer to the envelope module of the same graph, so that
        // graph has to live as long as the oscillator renders.
        f.osc.setAmplitudeEnvelope (&adsr);
        f.osc.setPhaseResetMode (c.mode);
        f.setNote (48);
        f.driver.setParameter ("wavetype", 2.0f);

        // A second driver steps the envelope on its own, so its state is settled before the
        // oscillator sees the note-on.
        ModuleSignalDriver env (f.engine, adsr);
        env.setInput ("trigIn", TestSignals::note (0));
        env.run (c.envelopeIdle ? 0 : 128); // a sounding envelope needs a note-on first
        EXPECT_EQ (adsr.isIdleAtBlockStart(), c.envelopeIdle);

        f.driver.run (samplesBefore);
        // Taking the current position puts the note-on at the first sample of the next run,
        // whatever length was rendered before.
        f.driver.setInput ("trigger_in", TestSignals::note (f.driver.position));
        return f.driver.run (192)["scopeTriggerOut"];
    };

    for (const auto c : { Case { 0, true, false }, Case { 1, true, true }, Case { 1, false, false }, Case { 2, false, true } })
    {
        // The two runs reach the note-on 128 samples apart. Note 48 has a period of about 367
        // samples, so without a reset the phases differ by about 0.35 of a cycle.
        const auto a = renderAfterNoteOn (c, 320);
        const auto b = renderAfterNoteOn (c, 448);
        float largestDifference = 0.0f;
        for (size_t i = 96; i < 192; ++i) // past the pending corrections of the old phase
            largestDifference = std::max (largestDifference, std::abs (a[i] - b[i]));
        // The runs must match exactly in those cases that reset. A missing reset and an unwanted
        // one both fail here.
        EXPECT_EQ (largestDifference < 1.0e-4f, c.resets) << "mode " << c.mode << " idle " << c.envelopeIdle;
    }
}

TEST_F (OscillatorFixture, NegativeDetunedFrequenciesStayBoundedWithoutDrift)
{
    setNote (0);
    driver.setParameter ("octave", -4.0f);
    driver.setParameter ("pitch", -12.0f);
    driver.setParameter ("wavetype", 4.0f);
    driver.setParameter ("num_osc", 7.0f);
    driver.setParameter ("detune", 1.0f);
    driver.setParameter ("mix", 0.0f);
    // The depth of 2 follows from 1 - (-1), as this input lowers the detune when positive. Offsets
    // larger than the note frequency make some cores run backwards.
    driver.setConstantInput ("detuneModIn", -1.0f); // d = 2: offsets down to -5 Hz on a 0.26 Hz note
    // The rig is not reset between waves, so each one takes over the phases the previous one left.
    for (int superWave = 0; superWave < 4; ++superWave)
    {
        driver.setParameter ("super_wave_type", (float) superWave);
        auto s = driver.run ((int) rate * 3);
        EXPECT_TRUE (SignalMeasures::allFinite (s["out0"])) << superWave;
        EXPECT_LT (SignalMeasures::peak (s["out0"]), 4.0f) << superWave;
        EXPECT_LT (SignalMeasures::peak (s["out1"]), 4.0f) << superWave;
    }
}

TEST_F (OscillatorFixture, StaysFiniteAndDoesNotAllocateAtParameterCorners)
{
    osc.setDelayTime (0.005f);
    osc.setUseDelayedOutput (true);
    juce::Random random (42);
    for (int round = 0; round < 300; ++round)
    {
        auto pick = [&] (float lo, float hi) { return random.nextBool() ? lo : hi; };
        driver.setParameter ("pitch", pick (-12.0f, 12.0f));
        driver.setParameter ("octave", pick (-4.0f, 2.0f));
        driver.setParameter ("wavetype", (float) random.nextInt (5));
        driver.setParameter ("num_osc", pick (1.0f, 7.0f));
        driver.setParameter ("stack", (float) random.nextInt (6));
        driver.setParameter ("detune", pick (0.0f, 1.0f));
        driver.setParameter ("mix", pick (-100.0f, 0.0f));
        driver.setParameter ("width", pick (0.0f, 1.0f));
        driver.setParameter ("super_wave_type", (float) random.nextInt (4));
        driver.setParameter ("classic_model", pick (0.0f, 1.0f));
        // Note 132 with octave 2 and pitch 12 lies nine octaves above middle C, about 134 kHz, so
        // the rounds also cover frequencies far beyond half the sample rate.
        setNote (random.nextBool() ? 0 : 132);
        for (const char* port : { "pitch_mod_in", "pitchModIn", "detuneModIn", "mixModIn" })
            driver.setConstantInput (port, pick (-1.0f, 1.0f));
        // Every round gets a note-on at its fourth sample, so phase handling in the middle of a
        // block is exercised with each set of parameters.
        driver.setInput ("trigger_in", TestSignals::note (driver.position + 3));
        const auto s = driver.run (256, 64);
        for (const auto& [port, samples] : s)
        {
            ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port << " round " << round;
            ASSERT_LT (SignalMeasures::peak (samples), 16.0f) << port << " round " << round;
        }
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (OscillatorFixture, ConcurrentDelayTimeChangesAreTakenOverByTheAudioThread)
{
    osc.setUseDelayedOutput (true);
    setNote (30);
    driver.setParameter ("wavetype", 4.0f);
    std::atomic<bool> running { true };
    // This thread changes the delay without pause while the test thread renders and so plays the
    // part of the audio thread.
    std::thread settings ([&] {
        for (int i = 0; running.load(); ++i)
        {
            osc.setDelayTime ((i % 2) == 0 ? 0.005f : 0.0f);
            std::this_thread::yield();
        }
    });
    const auto s = driver.run ((int) rate, 64);
    // The flag has to be cleared before the join, because the loop in the other thread ends only
    // when it reads false.
    running = false;
    settings.join();
    // Which block sees which delay depends on thread timing, so no exact samples are expected,
    // only finite output and processing without allocations.
    EXPECT_TRUE (SignalMeasures::allFinite (s.at ("out0")));
    EXPECT_EQ (driver.processAllocations, 0u);
}
} // namespace
