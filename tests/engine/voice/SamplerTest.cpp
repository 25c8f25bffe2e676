/*
 * Drives the sampler of a voice graph with synthetic signals and checks its pitch, fades, loops,
 * retriggers, sample swaps, locking and allocations. A test typically builds a record with known
 * frames, hands it to the sampler, sets parameters and a trigger signal, then renders through the
 * driver. It judges the rendered output or the sampler's own copy of the data, because loop and
 * retrigger crossfades are mixed into that copy and later taken out again. Onsets count on the
 * driver's running position, so a later note in the same test starts from that position, not from
 * 0.
 */
#include "engine/voice/ADSR.h"
#include "engine/voice/Sampler.h"
#include "support/AllocationCounter.h"
#include "support/GraphTestProcessor.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// A file made at this rate and played at its own pitch advances one frame per output sample, which
// lets the tests turn an output index directly into a sample position.
constexpr double rate = 44100.0;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

using Generator = std::function<float (int channel, int index)>;

/** A sample record as the library would hand it over: length + 4 samples of audio. */
std::unique_ptr<orv::Sample> makeSample (int length, int numChannels, const Generator& signal,
                                         int rootNote = 69, double sampleRate = rate)
{
    auto sample = std::make_unique<orv::Sample>();
    // The four extra frames continue the signal but are not counted in length, so a 10000-sample
    // record holds 10004 frames. Some expected stop positions below are derived from the larger
    // number.
    sample->audio = std::make_unique<juce::AudioBuffer<float>> (numChannels, length + 4);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length + 4; ++i)
            sample->audio->setSample (c, i, signal (c, i));
    sample->length = length;
    sample->sampleRate = sampleRate;
    sample->rootNote = rootNote;
    // Equal temperament from A4: root note 69 gives 440 Hz, and 60 gives 440 x 2^(-9/12) =
    // 261.6256 Hz.
    sample->rootFrequency = 440.0 * std::pow (2.0, (rootNote - 69) / 12.0);
    sample->descriptor.midiNote = juce::String (rootNote);
    return sample;
}

Generator sine (double frequency, double sampleRate = rate, float amplitude = 0.5f)
{
    // The phase is computed afresh from the index, in double, so no rounding error builds up over
    // long files. Capturing by value lets the function outlive this call.
    return [=] (int, int i) { return amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate)); };
}

Generator noise (juce::int64 seed)
{
    // Draws are cached by key, so a frame reads the same however often and in whatever order it is
    // asked for, and one seed gives one fixed record. The keys interleave two channels; a third
    // would repeat channel 0 one frame later.
    auto values = std::make_shared<std::vector<float>>();
    juce::Random random (seed);
    return [values, random] (int channel, int i) mutable {
        const auto key = static_cast<size_t> (i * 2 + channel);
        while (values->size() <= key)
            values->push_back (random.nextFloat() - 0.5f);
        return (*values)[key];
    };
}

// Copies the whole buffer, extra frames included, so a comparison of two results also covers what
// lies beyond the sample's length.
std::vector<float> channelData (const orv::Sample& sample, int channel)
{
    const float* x = sample.audio->getReadPointer (channel);
    return { x, x + sample.audio->getNumSamples() };
}

// Click detector: a smooth wave has a small bound on the difference between neighbouring samples,
// and a jump in the waveform exceeds it. Fewer than two samples give 0.
float largestStep (const std::vector<float>& x)
{
    float largest = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}

/** The sampler of a real voice graph, prepared at 44.1 kHz, driven through its input nodes. */
class Sampler : public ::testing::Test
{
public:
    Sampler()
        : sampler (engine.module<orv::Sampler> ("synth0-voice0-Sampler1")),
          driver (engine, sampler)
    {
        // The rate of 44100 here has to match the constant that the expected positions and
        // frequencies are worked out from.
        sampler.prepare (rate, 64);
        // Plain playback: no fades to speak of, sample's own pitch, whole sample.
        set ("attack", 0.01f);
        set ("decay", 1.0f);
        set ("start", 0.0f);
        set ("end", 1.0f);
        set ("keyfollow", 0.0f);
    }

    void set (const char* name, float value) { driver.setParameter (name, value); }

    // Leaves cross_fade_amt as it is; tests that depend on the amount set it themselves.
    void setLoop (float loopStart, float loopEnd)
    {
        set ("loop_start", loopStart);
        set ("loop_end", loopEnd);
        set ("loop_on", 1.0f);
    }

    /** Renders n samples of the left output. */
    std::vector<float> play (int n) { return driver.run (n)["out0"]; }

    /** A note-on at each of the given sample indices, the gate held in between. */
    void notesAt (std::vector<juce::int64> onsets)
    {
        // 3 marks a note-on and 2 a held gate. The list must not be empty and its first entry must
        // be the earliest, because the gate is low up to that one. With onsets 0 and 300, samples
        // 0 and 300 read 3 and the others from 1 on read 2.
        driver.setInput ("trigger_in", [onsets] (juce::int64 i) {
            for (auto t : onsets)
                if (i == t)
                    return 3.0f;
            return i > onsets.front() ? 2.0f : 0.0f;
        });
    }

    /** The sampler's copy of the sample data, channel 0. */
    std::vector<float> recordData()
    {
        // The lock keeps the record from being swapped while it is read. The returned vector is a
        // copy, so it stays valid after the lock is released.
        const juce::ScopedLock lock (sampler.getSampleLock());
        return channelData (sampler.getSampleRecord(), 0);
    }

    // Declared before the sampler reference and the driver because both are initialised from it,
    // and members are constructed in declaration order.
    GraphTestProcessor engine;
    orv::Sampler& sampler;
    ModuleSignalDriver driver;
};

//==============================================================================
struct PitchCase
{
    // Used as the gtest name suffix, so it must be unique within the suite and hold nothing but
    // letters, digits and underscores.
    const char* name;
    bool keyFollow;
    int note;
    float cents;
    // In semitones: 12 on note 48 is expected to sound like note 60.
    float pitchMod;
    double fileRate;
    int rootNote;
    double rootFrequency; // < 0: equal-tempered from the root note
    int playedRootNote; // set after loading (the root-note picker); < 0: leave
    double expectedHz;
};

// gtest finds this by argument-dependent lookup and shows the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo (const PitchCase& c, std::ostream* os) { *os << c.name; }

class SamplerPitch : public Sampler, public ::testing::WithParamInterface<PitchCase>
{
};

double keyFollowHz (int note, double cents = 0.0) { return 261.62 * std::pow (2.0, (note - 60) / 12.0 + cents / 1200.0); }
} // namespace

TEST_P (SamplerPitch, PlaybackFrequencyFollowsTheKeyAgainstTheRoot)
{
    const auto& c = GetParam();
    // The sample's content sounds exactly at its root frequency.
    const double rootHz = c.rootFrequency > 0.0 ? c.rootFrequency : 440.0 * std::pow (2.0, (c.rootNote - 69) / 12.0);
    // Ten seconds outlast every row: the fastest, note 84 on root 69, reads at 1046.48 / 440 =
    // 2.38 times normal speed and uses about 3.6 s of the file in 1.5 s.
    auto sample = makeSample (static_cast<int> (c.fileRate * 10.0), 1, sine (rootHz, c.fileRate), c.rootNote, c.fileRate);
    // Zero passes this test but not the one for rootHz above, so that row's audio sounds at the
    // root note's pitch while its record claims 0 Hz.
    if (c.rootFrequency >= 0.0)
        sample->rootFrequency = c.rootFrequency;
    sampler.setSample (*sample);
    // Has to follow setSample, because the row describes a root note picked on top of the one the
    // loaded record brings.
    if (c.playedRootNote >= 0)
        sampler.setRootNote (c.playedRootNote);

    set ("keyfollow", c.keyFollow ? 1.0f : 0.0f);
    set ("pitch", c.cents);
    // The key signal is 0 at note 60 and moves by 1 over 48 semitones: note 24 is -0.75 and note
    // 84 is 0.5.
    driver.setConstantInput ("keyfollow_in", static_cast<float> ((c.note - 60) / 48.0));
    driver.setConstantInput ("pitchModIn", c.pitchMod);
    notesAt ({ 0 });

    const auto out = play (static_cast<int> (rate * 1.5));
    // Measurement starts after 0.2 s, which leaves the onset out of the result.
    const double measured = SignalMeasures::zeroCrossingFrequency (out, rate, static_cast<size_t> (rate * 0.2));
    ASSERT_GT (measured, 0.0);
    // The error is taken in cents so that the tolerance is equally strict for low and high notes.
    // Ignoring a file rate of 48000 would show up as about 147 cents.
    EXPECT_NEAR (1200.0 * std::log2 (measured / c.expectedHz), 0.0, 2.0) << measured << " Hz";
}

INSTANTIATE_TEST_SUITE_P (
    Notes,
    SamplerPitch,
    ::testing::Values (
        // Key follow on: 261.62 Hz at note 60 whatever the root, scaled by the key.
        PitchCase { "Note24", true, 24, 0, 0, rate, 60, -1, -1, keyFollowHz (24) },
        PitchCase { "Note36", true, 36, 0, 0, rate, 60, -1, -1, keyFollowHz (36) },
        PitchCase { "Note48", true, 48, 0, 0, rate, 60, -1, -1, keyFollowHz (48) },
        PitchCase { "Note60", true, 60, 0, 0, rate, 60, -1, -1, keyFollowHz (60) },
        PitchCase { "Note67", true, 67, 0, 0, rate, 60, -1, -1, keyFollowHz (67) },
        PitchCase { "Note72", true, 72, 0, 0, rate, 60, -1, -1, keyFollowHz (72) },
        PitchCase { "Note84RootA", true, 84, 0, 0, rate, 69, -1, -1, keyFollowHz (84) },
        PitchCase { "Note12", true, 12, 0, 0, rate, 60, -1, -1, keyFollowHz (12) },
        PitchCase { "Note0PlaysAt10Hz", true, 0, 0, 0, rate, 60, -1, -1, 10.0 },
        PitchCase { "FileAt48kHz", true, 72, 0, 0, 48000.0, 60, -1, -1, keyFollowHz (72) },
        PitchCase { "FineTuneUp100Cents", true, 60, 100, 0, rate, 60, -1, -1, keyFollowHz (60, 100) },
        PitchCase { "PitchModOctave", true, 48, 0, 12, rate, 60, -1, -1, keyFollowHz (60) },
        // A record without analysis has root frequency 0: its root note stands in.
        PitchCase { "RootFrequencyZero", true, 72, 0, 0, rate, 60, 0.0, -1, keyFollowHz (72) },
        // Key follow off: the sample's own pitch, moved by the root note and fine tune only.
        PitchCase { "OwnPitch", false, 30, 0, 0, rate, 60, -1, -1, 261.6256 },
        PitchCase { "OwnPitchIgnoresPitchMod", false, 30, 0, 12, rate, 60, -1, -1, 261.6256 },
        PitchCase { "OwnPitchFineTune", false, 30, 100, 0, rate, 60, -1, -1, 261.6256 * std::pow (2.0, 1.0 / 12.0) },
        PitchCase { "RootNoteSevenAbove", false, 30, 0, 0, rate, 60, -1, 67, 261.6256 * std::pow (2.0, 7.0 / 12.0) }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (Sampler, FadesInHoldsAndFadesOutBetweenTheMarkersThenStops)
{
    // With a constant signal of 1 the output is the fade envelope itself.
    auto sample = makeSample (10000, 1, [] (int, int) { return 1.0f; });
    sampler.setSample (*sample);
    set ("start", 0.25f);
    set ("end", 0.75f);
    set ("attack", 0.1f);
    set ("decay", 0.5f);
    notesAt ({ 0 });

    const auto out = play (6000);
    // Positions 2500 .. 7501 play; the note stops at 10004 x 0.75 - 1.
    const auto firstSilent = TestSignals::firstIndex (out, [] (float v) { return v == 0.0f; }, 1);
    EXPECT_EQ (firstSilent, 5002);
    // Attack 0.1 of the 5000 samples between the markers is a 500-sample rise. Decay 0.5 puts the
    // start of the fall halfway through the remaining 4500, at index 500 + 2250 = 2750, so index
    // 2700 is still at full level and 2900 is already falling.
    for (int i = 1; i < 500; ++i)
        ASSERT_GE (out[(size_t) i], out[(size_t) i - 1]) << "fade-in at " << i;
    EXPECT_GT (out[2700], 0.99f); // full level up to position 5250
    for (int i = 2900; i < 5002; ++i)
        ASSERT_LE (out[(size_t) i], out[(size_t) i - 1]) << "fade-out at " << i;
    EXPECT_LT (out[5001], 0.05f);
}

TEST_F (Sampler, ReversePlaysFromTheEndMarkerAndFadesInThere)
{
    auto sample = makeSample (10000, 1, [] (int, int) { return 1.0f; });
    sampler.setSample (*sample);
    set ("start", 0.25f);
    set ("end", 0.75f);
    set ("attack", 0.1f);
    set ("decay", 0.5f);
    set ("reverse", 1.0f);
    notesAt ({ 0 });

    const auto out = play (6000);
    // From position 7500 down to 10004 x 0.25 = 2501.
    EXPECT_EQ (TestSignals::firstIndex (out, [] (float v) { return v == 0.0f; }, 1), 4999);
    // In reverse the 2250-sample slope before the end marker becomes the fade-in. Ten samples into
    // it a linear rise has reached only 10 / 2250 = 0.004.
    EXPECT_LT (out[10], 0.01f);
    EXPECT_GT (out[2700], 0.95f); // full level from position 5250 down to 3000
}

TEST_F (Sampler, NoteOnsAreIgnoredWithoutASampleAndAfterClearing)
{
    notesAt ({ 0, 300 });
    EXPECT_EQ (SignalMeasures::peak (play (640)), 0.0f);

    auto sample = makeSample (20000, 2, sine (441.0));
    sampler.setSample (*sample);
    // The sampler has now rendered 640 samples without a sample loaded, and a fresh onset is
    // needed: the earlier ones lie in the past and must not have been kept for later.
    notesAt ({ driver.position });
    EXPECT_GT (SignalMeasures::peak (play (2000)), 0.1f);

    sampler.clearSample();
    notesAt ({ driver.position });
    EXPECT_EQ (SignalMeasures::peak (play (640)), 0.0f);
}

TEST_F (Sampler, SamplesWithoutPlayableAudioStaySilent)
{
    // Pairs of channels and frames. Each shape gets a note and a second strike 100 samples later,
    // so both a start and a retrigger meet a buffer with little or nothing to read.
    const std::pair<int, int> shapes[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 100 } };
    for (const auto& [channels, numSamples] : shapes)
    {
        orv::Sample sample;
        sample.audio = std::make_unique<juce::AudioBuffer<float>> (channels, numSamples);
        sample.audio->clear();
        sample.length = numSamples;
        sampler.setSample (sample);
        notesAt ({ driver.position, driver.position + 100 });
        const auto out = play (320);
        EXPECT_EQ (SignalMeasures::peak (out), 0.0f) << channels << " x " << numSamples;
    }

    // Audio with a rate no file can have is not played either.
    auto broken = makeSample (1000, 1, sine (441.0));
    // NaN compares false with everything, so a plain check for a rate at or below zero would let
    // it through.
    broken->sampleRate = std::numeric_limits<double>::quiet_NaN();
    sampler.setSample (*broken);
    notesAt ({ driver.position });
    EXPECT_EQ (SignalMeasures::peak (play (320)), 0.0f);
}

//==============================================================================
namespace
{
struct LoopCase
{
    const char* name;
    float loopStart, loopEnd, amount;
    // Row Quarter: the loop runs from 2000 to 6000, a quarter of its 4000 samples is 1000, so the
    // blend covers 5000 to 5999. In the second row only 500 samples precede the loop, which caps
    // the length at 500.
    int expectedStart, expectedLength; // of the baked region; length 0: nothing baked
};

void PrintTo (const LoopCase& c, std::ostream* os) { *os << c.name; }

class SamplerLoopCrossfade : public Sampler, public ::testing::WithParamInterface<LoopCase>
{
};
} // namespace

TEST_P (SamplerLoopCrossfade, IsBakedBeforeTheLoopEndAndWrittenBackWhenTheLoopGoesOff)
{
    const auto& c = GetParam();
    auto sample = makeSample (10000, 2, noise (3));
    const auto original = channelData (*sample, 0);
    sampler.setSample (*sample);
    set ("loop_start", c.loopStart);
    set ("loop_end", c.loopEnd);
    set ("cross_fade_amt", c.amount);
    set ("loop_on", 1.0f);
    // No note is struck: rendering a block is enough to bake the loop.
    play (64);

    const auto baked = recordData();
    // The blend fades towards the samples just before the loop start. For Quarter that is 2000 -
    // 1000 = 1000, so frame 5999 is nearly original 1999 and the jump from 6000 back to 2000
    // continues the same waveform.
    const int source = static_cast<int> (10000.0f * c.loopStart) - c.expectedLength;
    for (int i = 0; i < static_cast<int> (baked.size()); ++i)
    {
        const int t = i - c.expectedStart;
        if (t >= 0 && t < c.expectedLength)
        {
            const float fade = static_cast<float> (t) / static_cast<float> (c.expectedLength);
            ASSERT_NEAR (baked[(size_t) i], original[(size_t) i] * (1.0f - fade) + original[(size_t) (source + t)] * fade, 1.0e-4f) << i;
        }
        else
        {
            ASSERT_EQ (baked[(size_t) i], original[(size_t) i]) << i;
        }
    }

    set ("loop_on", 0.0f);
    play (64);
    // Exact equality, not a tolerance: the original values must come back bit for bit, which
    // subtracting the blend again could not guarantee.
    EXPECT_EQ (recordData(), original);
}

INSTANTIATE_TEST_SUITE_P (
    Loops,
    SamplerLoopCrossfade,
    ::testing::Values (LoopCase { "Quarter", 0.2f, 0.6f, 0.25f, 5000, 1000 },
                       // The crossfade never reads before sample 0.
                       LoopCase { "LimitedBySamplesBeforeTheLoop", 0.05f, 0.6f, 1.0f, 5500, 500 },
                       LoopCase { "NoCrossfade", 0.2f, 0.6f, 0.0f, 0, 0 },
                       // Crossed loop markers: the loop is off, nothing is baked.
                       LoopCase { "CrossedMarkers", 0.6f, 0.2f, 1.0f, 0, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Sampler, RepeatedResetsGiveTheSameDataAsOne)
{
    auto sample = makeSample (10000, 2, noise (4));
    sampler.setSample (*sample);
    set ("loop_start", 0.2f);
    set ("loop_end", 0.6f);
    set ("cross_fade_amt", 0.25f);
    set ("loop_on", 1.0f);
    play (64);
    const auto once = recordData();

    // Baking on top of data that is already baked would apply the blend twice. The second reset
    // and the prepare check that each starts from the original samples.
    sampler.reset();
    sampler.reset();
    sampler.prepare (rate, 64);
    play (64);
    EXPECT_EQ (recordData(), once);
}

//==============================================================================
namespace
{
struct RetriggerCase
{
    const char* name;
    int retriggerAt; // position of the playing note when it is struck again
    // Length of the mixed tail. The rows fit the frames left after the strike less 512, held
    // between 0 and 512: at 6400 there are 800 left, giving 288; at 6720 there are 480, giving 0.
    int expectedLength;
};

void PrintTo (const RetriggerCase& c, std::ostream* os) { *os << c.name; }

class SamplerRetrigger : public Sampler, public ::testing::WithParamInterface<RetriggerCase>
{
};
} // namespace

TEST_P (SamplerRetrigger, MixesTheFadingTailIntoTheStartAndRestoresItOncePassed)
{
    const auto& c = GetParam();
    auto sample = makeSample (7200, 2, noise (5));
    const auto original = channelData (*sample, 0);
    sampler.setSample (*sample);
    notesAt ({ 0, c.retriggerAt });

    // The last sample rendered here carries the second note-on, so the tail has been mixed in but
    // the restarted note has not yet passed it.
    play (c.retriggerAt + 1);
    const auto mixed = recordData();
    const int m = c.expectedLength;
    for (int t = 0; t < static_cast<int> (mixed.size()); ++t)
    {
        // No envelope reference: the tail starts at full level and ramps to 0.
        const float tail = t < m ? original[(size_t) (c.retriggerAt + t)] * (1.0f - static_cast<float> (t) / static_cast<float> (m)) : 0.0f;
        ASSERT_NEAR (mixed[(size_t) t], original[(size_t) t] + tail, 1.0e-5f) << t;
    }

    // The restarted note runs past the mixed region, after which the sampler must have put the
    // original frames back.
    play (m + 64);
    EXPECT_EQ (recordData(), original);
}

INSTANTIATE_TEST_SUITE_P (
    Positions,
    SamplerRetrigger,
    ::testing::Values (RetriggerCase { "FarFromTheEnd", 2000, 512 },
                       RetriggerCase { "EightHundredBeforeTheEnd", 6400, 288 },
                       RetriggerCase { "FewerThan512BeforeTheEnd", 6720, 0 },
                       // The tail overlaps the region it is mixed into.
                       RetriggerCase { "SoonAfterTheStart", 100, 512 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Sampler, RetriggerWithoutCrossfadeOrEnvelopeLevelLeavesTheDataAlone)
{
    auto sample = makeSample (7200, 2, noise (6));
    const auto original = channelData (*sample, 0);
    sampler.setSample (*sample);

    // An envelope that has seen no note-on has retrigger level 0: the tail is silent.
    sampler.setEnvelopeReference (&engine.module<orv::ADSR> ("synth0-voice0-ADSR1"));
    notesAt ({ 0, 2000 });
    play (2001);
    EXPECT_EQ (recordData(), original);

    sampler.setEnvelopeReference (nullptr);
    sampler.setCrossfadeSample (false);
    // The note struck at 2000 is still sounding, so the first of these onsets is a retrigger too,
    // now with the crossfade switched off.
    notesAt ({ driver.position, driver.position + 1000 });
    play (1001);
    EXPECT_EQ (recordData(), original);
    play (1000);
    EXPECT_EQ (recordData(), original);
}

//==============================================================================
namespace
{
struct PlaybackCase
{
    const char* name;
    // Runs after the sample is loaded and decay is set, so a case can override either.
    std::function<void (Sampler&)> setUp;
    std::vector<juce::int64> noteOns;
    bool soundsAtTheEnd; // a loop keeps playing; anything else ends in silence
};

void PrintTo (const PlaybackCase& c, std::ostream* os) { *os << c.name; }

class SamplerPlayback : public Sampler, public ::testing::WithParamInterface<PlaybackCase>
{
};
} // namespace

TEST_P (SamplerPlayback, IsClickFreeAndNeverStuck)
{
    const auto& c = GetParam();
    // 110.25 Hz has a period of exactly 400 samples; the loop markers fall on whole periods.
    auto sample = makeSample (132000, 2, sine (110.25));
    sampler.setSample (*sample);
    set ("decay", 0.5f);
    // The loop markers 0.2 and 0.6 are frames 26400 and 79200, which are 66 and 198 whole periods,
    // so a correct wrap joins without a step even when nothing is blended.
    c.setUp (*this);
    notesAt (c.noteOns);

    const auto out = play (static_cast<int> (rate * 5));
    EXPECT_TRUE (SignalMeasures::allFinite (out));
    // A sine of 0.5 at 110 Hz moves at most 0.008 per sample; a click is far larger.
    EXPECT_LT (largestStep (out), 0.03f);

    // Starts at sample 176400. The latest unlooped ending is the note struck at 41000, which is
    // over by 41000 + 132000 = 173000 at the latest.
    const std::vector<float> lastSecond (out.end() - static_cast<long> (rate), out.end());
    if (c.soundsAtTheEnd)
        EXPECT_NEAR (SignalMeasures::zeroCrossingFrequency (lastSecond, rate), 110.25, 1.0);
    else
        EXPECT_EQ (SignalMeasures::peak (lastSecond), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    SamplerPlayback,
    ::testing::Values (
        PlaybackCase { "LoopOff", [] (Sampler&) {}, { 0 }, false },
        PlaybackCase { "Reverse", [] (Sampler& t) { t.set ("reverse", 1.0f); }, { 0 }, false },
        PlaybackCase { "LoopForward", [] (Sampler& t) { t.setLoop (0.2f, 0.6f); }, { 0 }, true },
        PlaybackCase { "LoopReverse", [] (Sampler& t) {
                          t.setLoop (0.2f, 0.6f);
                          t.set ("reverse", 1.0f); },
                       { 0 }, true },
        PlaybackCase { "CrossedMarkers", [] (Sampler& t) {
                          t.set ("start", 0.7f);
                          t.set ("end", 0.3f); },
                       { 0, 50000 }, false },
        PlaybackCase { "CrossedMarkersReverse", [] (Sampler& t) {
                          t.set ("start", 0.7f);
                          t.set ("end", 0.3f);
                          t.set ("reverse", 1.0f); },
                       { 0, 50000 }, false },
        // Loop end below loop start: played unlooped instead of holding at the loop end.
        PlaybackCase { "CrossedLoopMarkersReverse", [] (Sampler& t) {
                          t.setLoop (0.6f, 0.3f);
                          t.set ("reverse", 1.0f); },
                       { 0 }, false },
        PlaybackCase { "CrossedLoopMarkersForward", [] (Sampler& t) { t.setLoop (0.6f, 0.3f); }, { 0 }, false },
        PlaybackCase { "RetriggerDuringTheNote", [] (Sampler&) {}, { 0, 20000, 20100, 40000, 41000 }, false },
        PlaybackCase { "RetriggerWhileLooping", [] (Sampler& t) { t.setLoop (0.2f, 0.6f); },
                       { 0, 20000, 20300, 90000, 150000 }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Sampler, ALoopCrossfadeSmoothsAWrapThatIsNotOnAWholePeriod)
{
    // Loop length 52800.2 samples of a 441 Hz sine (period 100): the raw wrap jumps.
    auto sample = makeSample (132001, 1, sine (441.0 * 1.0037));
    sampler.setSample (*sample);
    set ("decay", 0.5f);
    set ("loop_start", 0.2f);
    set ("loop_end", 0.6f);
    set ("loop_on", 1.0f);

    set ("cross_fade_amt", 0.0f);
    notesAt ({ 0 });
    // Three seconds are 132300 samples, enough to pass the loop end near 79200 and wrap.
    const float rawStep = largestStep (play (static_cast<int> (rate * 3)));

    set ("cross_fade_amt", 0.1f);
    sampler.reset(); // a fresh note, not a retrigger that sums two sounds
    notesAt ({ driver.position });
    const float smoothStep = largestStep (play (static_cast<int> (rate * 3)));

    EXPECT_GT (rawStep, 0.1f);
    // The sine itself moves by up to 0.5 x 2 pi x 442.6 / 44100 = 0.032 per sample, so the limit
    // of 0.04 leaves almost nothing for the wrap.
    EXPECT_LT (smoothStep, 0.04f);
}

TEST_F (Sampler, ANoteOffLeavesALoopingSamplePlaying)
{
    auto sample = makeSample (44100, 1, sine (441.0));
    sampler.setSample (*sample);
    set ("loop_start", 0.2f);
    set ("loop_end", 0.6f);
    set ("loop_on", 1.0f);
    // The sample lasts one second and the gate ends long before that. Sound in the third second
    // can therefore come only from a loop that went on after the note-off.
    driver.setInput ("trigger_in", TestSignals::note (0, 1000));

    const auto out = play (static_cast<int> (rate * 3));
    const std::vector<float> lastSecond (out.end() - static_cast<long> (rate), out.end());
    EXPECT_GT (SignalMeasures::peak (lastSecond), 0.2f);
}

//==============================================================================
TEST_F (Sampler, ANewSampleKeepsThePositionDropsOldBackupsAndStopsPastItsData)
{
    auto longSample = makeSample (44100, 2, noise (8));
    sampler.setSample (*longSample);
    notesAt ({ 0, 2000 }); // a retrigger region is pending when the sample changes
    play (2100);

    auto shortSample = makeSample (1000, 2, sine (441.0));
    const auto shortData = channelData (*shortSample, 0);
    sampler.setSample (*shortSample);
    // The frames saved for the pending retrigger belong to the old sample; writing them back now
    // would put noise into the new one.
    EXPECT_EQ (recordData(), shortData);

    // The position (about 100 after the restart at 0) is inside the new data: it plays on.
    auto out = play (64);
    EXPECT_GT (SignalMeasures::peak (out), 0.0f);
    EXPECT_EQ (recordData(), shortData);
    out = play (2000);
    // At position 164 of a 1000-sample record about 840 samples are left, so from index 1000 on
    // there must be silence.
    EXPECT_EQ (SignalMeasures::peak (std::vector<float> (out.begin() + 1000, out.end())), 0.0f);

    // Far beyond the new data: the next sample ends the note.
    sampler.setSample (*longSample);
    notesAt ({ driver.position });
    play (5000);
    sampler.setSample (*shortSample);
    out = play (64);
    EXPECT_EQ (TestSignals::firstIndex (out, [] (float v) { return v != 0.0f; }, 1), -1);
}

TEST_F (Sampler, ABusyLockSilencesOneBlockAndChangesNothing)
{
    auto sample = makeSample (44100, 2, sine (441.0));
    sampler.setSample (*sample);
    notesAt ({ 0 });
    const auto reference = play (640);

    sampler.setSample (*sample);
    sampler.reset();
    // The trigger signal depends on the position, so rewinding it replays the note-on at 0 and
    // makes this run match the reference.
    driver.position = 0;
    play (320);

    std::atomic<int> stage { 0 };
    // The lock is held by another thread because a juce::CriticalSection can be locked again by
    // its owner. Stage 1 says the lock is taken, stage 2 lets it go.
    std::thread holder ([&] {
        const juce::ScopedLock lock (sampler.getSampleLock());
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    while (stage.load() != 1)
        std::this_thread::yield();

    // Called directly, so the driver's position stays at 320. A process that waited for the lock
    // would hang here, since the holder lets go only at stage 2.
    sampler.process (64);
    const auto* busyOut = sampler.getOutput ("out0")->getReadPointer (0);
    EXPECT_EQ (std::vector<float> (busyOut, busyOut + 64), std::vector<float> (64, 0.0f));

    stage = 2;
    holder.join();

    const auto after = play (320);
    // Matching the second half of the reference exactly shows that the silent block did not move
    // the note forward.
    EXPECT_EQ (after, std::vector<float> (reference.begin() + 320, reference.end()));
}

TEST_F (Sampler, ProcessNeverAllocates)
{
    auto sample = makeSample (44100, 2, noise (9));
    sampler.setSample (*sample);
    set ("loop_on", 1.0f);
    set ("loop_start", 0.1f);
    set ("loop_end", 0.9f);

    auto& trigger = driver.inputNode ("trigger_in").buffer;
    std::size_t allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        // A note-on every 20 blocks, or 1280 samples, strikes the note while it is still playing
        // and so runs the retrigger mixing as well.
        trigger.setSample (0, 0, block % 20 == 0 ? 3.0f : 2.0f);
        if (block % 50 == 25)
            set ("loop_end", 0.5f + 0.001f * static_cast<float> (block)); // re-bakes in the next block

        // Armed after the parameter and trigger writes, so that whatever those allocate is not
        // counted against the sampler.
        AllocationCounter::ScopedArm arm;
        sampler.process (64);
        if (block == 100)
            sampler.reset();
        if (block == 150)
            sampler.processBypassed (64);
        allocations += arm.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST_F (Sampler, ConcurrentSampleSwapsWhileRenderingStayClean)
{
    auto small = makeSample (3000, 1, sine (441.0));
    auto large = makeSample (20000, 2, noise (10));
    // Has no audio buffer assigned, so every third swap gives the renderer a record with nothing
    // to play.
    orv::Sample silent;
    set ("loop_start", 0.1f);
    set ("loop_end", 0.8f);

    std::atomic<bool> running { true };
    std::atomic<int> badBlocks { 0 };
    auto& trigger = driver.inputNode ("trigger_in").buffer;
    const auto* outLeft = sampler.getOutput ("out0");
    const auto* outRight = sampler.getOutput ("out1");

    std::thread render ([&] {
        for (int block = 0; running.load(); ++block)
        {
            trigger.setSample (0, 0, block % 7 == 0 ? 3.0f : 2.0f);
            sampler.process (64);
            if (block % 97 == 0)
                sampler.reset();
            for (const auto* out : { outLeft, outRight })
                for (int i = 0; i < 64; ++i)
                {
                    const float v = out->getSample (0, i);
                    // The sources stay within 0.5, and a retrigger adds two of them, giving about
                    // 1. A value beyond 2 points to data read while it was being replaced.
                    if (! std::isfinite (v) || std::abs (v) > 2.0f)
                    {
                        ++badBlocks;
                        // Leaves only the loop over this channel, so a block adds at most one per
                        // output.
                        break;
                    }
                }
        }
    });

    for (int swap = 0; swap < 1000; ++swap)
    {
        sampler.setSample (swap % 3 == 0 ? *small : swap % 3 == 1 ? *large : silent);
        if (swap % 10 == 0)
            set ("loop_on", (swap / 10) % 2 == 0 ? 1.0f : 0.0f);
        if (swap % 50 == 0)
            sampler.clearSample();
        if (swap % 25 == 0)
            sampler.setRootNote (40 + swap % 40);
    }

    // The flag must be cleared before the join, because the render loop has no other way to end.
    running = false;
    render.join();
    EXPECT_EQ (badBlocks.load(), 0);
}
