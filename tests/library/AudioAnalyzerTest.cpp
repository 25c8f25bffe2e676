/*
 * Feeds synthetic one-channel samples to AudioAnalyzer and checks what analyze writes back into
 * them: pitch, note, root and uuid. Two helpers build the input, makeSine on top of makeSample, so
 * no audio files are needed. Tonal input has to give matching descriptor and root fields, while
 * silent, too low or empty input has to give one fixed fallback.
 */
#include "library/AudioAnalyzer.h"

#include "engine/voice/Sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

namespace
{
std::unique_ptr<orv::Sample> makeSample (double rate, int length, const std::function<float (int)>& signal)
{
    auto sample = std::make_unique<orv::Sample>();
    sample->sampleRate = rate;
    sample->length = length;
    // The buffer holds four samples more than length says. The loop below leaves them unwritten,
    // so they are zero only because of clear(); a new AudioBuffer is not zeroed.
    sample->audio = std::make_unique<juce::AudioBuffer<float>> (1, length + 4);
    sample->audio->clear();
    for (int i = 0; i < length; ++i)
        sample->audio->setSample (0, i, signal (i));
    return sample;
}

std::unique_ptr<orv::Sample> makeSine (double frequency, double rate, int length)
{
    return makeSample (rate, length, [=] (int i)
                       { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate); });
}

struct PitchCase
{
    double frequency;
    double rate;
    int length;
    int note;
};
} // namespace

TEST (AudioAnalyzer, FindsThePitchAndNoteOfTonalSamples)
{
    const PitchCase cases[] = {
        { 110.0, 44100.0, 44100, 45 },  // a second of A2
        { 220.0, 48000.0, 48000, 57 },
        { 65.41, 44100.0, 88200, 36 },  // longer than the transform: only its start is used
        { 440.0, 44100.0, 1000, 69 },   // 512 samples analysed, padded with zeros
        { 261.63, 96000.0, 40000, 60 },
    };

    const AudioAnalyzer analyzer;
    for (const auto& c : cases)
    {
        auto sample = makeSine (c.frequency, c.rate, c.length);
        analyzer.analyze (*sample);
        const auto label = juce::String (c.frequency) + " Hz at " + juce::String (c.rate);

        // 0.5 percent is far less than half a semitone (about 2.9 percent), so a pitch within this
        // tolerance cannot round to a neighbouring note: 440 Hz may be off by 2.2 Hz, yet note 70
        // starts near 453 Hz.
        EXPECT_NEAR (sample->descriptor.detectedPitch, c.frequency, c.frequency * 0.005) << label;
        EXPECT_EQ (sample->descriptor.midiNote, juce::String (c.note)) << label;
        EXPECT_EQ (sample->rootNote, c.note) << label;
        EXPECT_DOUBLE_EQ (sample->rootFrequency, sample->descriptor.detectedPitch) << label;
        EXPECT_FALSE (sample->noPitchDetected) << label;
    }
}

TEST (AudioAnalyzer, TheA2SineIsNote45WithinHalfAHertz)
{
    auto sample = makeSine (110.0, 44100.0, 44100);
    AudioAnalyzer().analyze (*sample);
    EXPECT_NEAR (sample->descriptor.detectedPitch, 110.0, 0.5);
    EXPECT_EQ (sample->descriptor.midiNote, "45");
}

TEST (AudioAnalyzer, SamplesWithoutAPitchFallBackToNote12)
{
    std::vector<std::unique_ptr<orv::Sample>> samples;
    samples.push_back (makeSample (44100.0, 44100, [] (int) { return 0.0f; })); // digital silence
    samples.push_back (makeSine (20.0, 44100.0, 44100));                        // below 25 Hz
    samples.push_back (std::make_unique<orv::Sample>());                        // no audio at all

    for (size_t i = 0; i < samples.size(); ++i)
    {
        auto& sample = *samples[i];
        // A marker that differs from the fallback note 12, so that an untouched text can be told
        // from a rewritten one.
        sample.descriptor.midiNote = "7";
        AudioAnalyzer().analyze (sample);

        EXPECT_DOUBLE_EQ (sample.descriptor.detectedPitch, 16.35) << i;
        EXPECT_EQ (sample.rootNote, 12) << i;
        // The root is expected to have passed through a float, the detected pitch above not.
        // 16.35f and 16.35 differ by far more than the four units in the last place that
        // EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ (sample.rootFrequency, (double) 16.35f) << i;
        EXPECT_TRUE (sample.noPitchDetected) << i;
        EXPECT_EQ (sample.descriptor.midiNote, "7") << i << ": the note text is left as it was";
        EXPECT_EQ (sample.descriptor.uuid.length(), 36) << i;
    }
}

TEST (AudioAnalyzer, NotesRoundToTheNearestWithAFloorOfOne)
{
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (261.63f), 60);
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (440.0f), 69);
    // 69 + 12 * log2 (f / 440) gives 69.47 for 452 Hz and 69.54 for 454 Hz, either side of the
    // rounding point. 5 Hz would give about -8.5, hence the floor.
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (452.0f), 69);
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (454.0f), 70);
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (0.0f), 1);
    EXPECT_EQ (AudioAnalyzer::noteForFrequency (5.0f), 1);
}

TEST (AudioAnalyzer, EveryAnalysisGivesANewVersion4Uuid)
{
    const std::regex pattern ("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<juce::String> seen;
    // One sample serves all 50 runs, so each analysis has to replace the uuid left by the run
    // before.
    auto sample = makeSine (110.0, 44100.0, 2000);
    for (int i = 0; i < 50; ++i)
    {
        AudioAnalyzer().analyze (*sample);
        const auto uuid = sample->descriptor.uuid;
        EXPECT_TRUE (std::regex_match (uuid.toStdString(), pattern)) << uuid;
        seen.insert (uuid);
    }
    EXPECT_EQ (seen.size(), 50u);
}
