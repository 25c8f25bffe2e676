/*
 * Checks how audio files on disk become in-memory samples, by generating files in a temporary
 * folder and loading them through readSampleFile. Well-formed input comes from the JUCE writers;
 * inputs those writers would not produce are built byte by byte or by cutting and patching a good
 * file. Three outcomes are kept apart: a null result for something that is no audio file, a sample
 * with null audio and length 0 when a readable header has no usable frames, and a sample whose
 * buffer is four samples longer than its length. The fixture holds the manager and the folder, and
 * GoogleTest builds a new one for each test.
 */
#include "engine/voice/SampleManager.h"

#include "support/FlacTestFile.h"
#include "support/WavTestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
/** A temporary folder of generated audio files, removed afterwards. */
class SampleManager : public ::testing::Test
{
protected:
    // Picks a name that does not exist yet, so leftovers from an earlier run are not reused. If
    // the folder cannot be created, the fatal assertion makes GoogleTest skip the test body.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rumblix-samples", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The channel argument is ignored; it is there to match the signal signature of write. At 441
    // Hz and 44100 samples per second a period is exactly 100 samples, so sample 0 is 0, sample 25
    // is the crest at 0.5 and sample 50 is back near 0.
    static float sine (int, int i) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * static_cast<float> (i) / 44100.0f); }

    /** Writes a file with the given format; channel c, sample i holds signal (c, i). */
    juce::File write (juce::AudioFormat& format, const juce::String& name, double rate, int numChannels, int numSamples,
                      const std::function<float (int, int)>& signal)
    {
        juce::AudioBuffer<float> data (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data.setSample (c, i, signal (c, i));

        // JUCE opens an existing file for appending, so names passed here must differ within one
        // test.
        auto file = folder.getChildFile (name);
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return {};
        // The stream stays in its unique_ptr until a writer exists: a failed createWriterFor does
        // not take ownership, and the early return then still frees it. Releasing it later without
        // this order would leak it or delete it twice.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, static_cast<unsigned int> (numChannels), 16, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns it now
        // The writer is destroyed on return, which completes the file and closes the stream before
        // the caller can open it. Failures above return an empty File, which callers can detect
        // with existsAsFile.
        writer->writeFromAudioSampleBuffer (data, 0, numSamples);
        return file;
    }

    /** A hand-made 16-bit PCM WAV: header fields as given, followed by dataBytes zero bytes. */
    juce::File writeWavHeader (const juce::String& name, int channels, juce::uint32 rate, juce::uint32 declaredDataSize, int dataBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // Counts the bytes really written after this field: 4 for WAVE, 24 for the fmt chunk, 8
        // for the data header, then the payload. With 200 payload bytes it is 236, whatever
        // declaredDataSize says.
        out.writeInt (static_cast<int> (36 + static_cast<juce::uint32> (dataBytes)));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (static_cast<short> (channels));
        out.writeInt (static_cast<int> (rate));
        // Computed in unsigned arithmetic so that extreme rates wrap instead of overflowing a
        // signed int: 0xffffffff with one channel gives 0xfffffffe.
        out.writeInt (static_cast<int> (rate * static_cast<juce::uint32> (channels) * 2u));
        out.writeShort (static_cast<short> (channels * 2));
        out.writeShort (16);
        out.write ("data", 4);
        // Kept independent of dataBytes, so a test can declare far more or less audio than the
        // file holds.
        out.writeInt (static_cast<int> (declaredDataSize));
        for (int i = 0; i < dataBytes; ++i)
            out.writeByte (static_cast<char> ((i * 37) & 0x7f));

        auto file = folder.getChildFile (name);
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    orv::SampleManager manager;
    juce::File folder;
};

struct FormatCase
{
    // Doubles as the file suffix and as the generated test name, so it must be unique among the
    // cases and valid in a test name.
    const char* extension;
    // Returns a new object that the caller must own.
    std::function<juce::AudioFormat*()> make;
    // Zero selects the level comparison instead of the per-sample one.
    float tolerance; // per sample; lossy formats are compared by level only
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FormatCase. It makes failures show the extension rather than raw bytes.
void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.extension; }

class SampleManagerFormats : public SampleManager, public ::testing::WithParamInterface<FormatCase>
{
};

// Sums in double so that tens of thousands of small squares do not lose precision. n must be above
// zero, because it is the divisor.
double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / n);
}
} // namespace

TEST_P (SampleManagerFormats, ReadsTheFileIntoASampleWithFourSamplesOfSilenceAfterIt)
{
    std::unique_ptr<juce::AudioFormat> format (GetParam().make());
    // The fixed seed makes the right channel's noise the same on each run. Noise beside a sine
    // also gives the two channels different content.
    juce::Random random (1);
    const auto file = write (*format, juce::String ("tone.") + GetParam().extension, 44100.0, 2, 44100,
                             [&random] (int c, int i) { return c == 0 ? sine (c, i) : 0.5f * (random.nextFloat() * 2.0f - 1.0f); });
    ASSERT_TRUE (file.existsAsFile());

    const auto sample = manager.readSampleFile (file.getFullPathName());
    ASSERT_NE (sample, nullptr);
    ASSERT_NE (sample->audio, nullptr);
    EXPECT_EQ (sample->audio->getNumChannels(), 2);
    EXPECT_EQ (sample->length, 44100);
    // 44100 frames plus the four extra samples, which length leaves out.
    EXPECT_EQ (sample->audio->getNumSamples(), 44104);
    EXPECT_EQ (sample->sampleRate, 44100.0);
    EXPECT_EQ (sample->rootNote, 0);
    EXPECT_EQ (sample->rootFrequency, 0.0);
    EXPECT_EQ (sample->descriptor.name, file.getFullPathName());
    EXPECT_EQ (sample->descriptor.local_path, file.getFullPathName());

    for (int i = 44100; i < 44104; ++i)
        EXPECT_EQ (sample->audio->getSample (0, i), 0.0f);

    const float* left = sample->audio->getReadPointer (0);
    // One 16-bit step is about 0.00003, so a tolerance of 0.0001 leaves room for rounding of
    // roughly three steps.
    if (GetParam().tolerance > 0.0f)
    {
        float worst = 0.0f;
        for (int i = 0; i < 44100; ++i)
            worst = std::max (worst, std::abs (left[i] - sine (0, i)));
        EXPECT_LT (worst, GetParam().tolerance);
    }
    else
    {
        // RMS does not depend on phase, so it suits a codec that does not return identical
        // samples. The window skips the first 1000 and last 3100 samples and covers 400 whole
        // periods; a sine of amplitude 0.5 then gives about 0.354.
        EXPECT_NEAR (rms (left + 1000, 40000), 0.5 / std::sqrt (2.0), 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Formats,
    SampleManagerFormats,
    ::testing::Values (FormatCase { "wav", [] { return new juce::WavAudioFormat(); }, 1.0e-4f },
                       FormatCase { "aiff", [] { return new juce::AiffAudioFormat(); }, 1.0e-4f },
                       FormatCase { "flac", [] { return new juce::FlacAudioFormat(); }, 1.0e-4f },
                       FormatCase { "ogg", [] { return new juce::OggVorbisAudioFormat(); }, 0.0f }),
    [] (const auto& info) { return std::string (info.param.extension); });

// The limit is in seconds, so the frame count follows the file's rate: 20 * 48000 = 960000 of the
// 1440000 frames written. Sample 960002 is checked because the sine is near zero at multiples of
// 50, while two samples on it is about 0.06.
TEST_F (SampleManager, AThirtySecondFileIsCutAtTwentySeconds)
{
    juce::WavAudioFormat wav;
    const auto file = write (wav, "long.wav", 48000.0, 1, 30 * 48000, sine);
    const auto sample = manager.readSampleFile (file.getFullPathName());
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->length, 960000);
    ASSERT_NE (sample->audio, nullptr);
    EXPECT_EQ (sample->audio->getNumSamples(), 960004);
    // Past the cut the four extra samples come from the file, not silence.
    EXPECT_NE (sample->audio->getSample (0, 960002), 0.0f);
}

TEST_F (SampleManager, AFourChannelFileGivesTwoChannels)
{
    juce::WavAudioFormat wav;
    // Each channel has its own constant level, 0.1 to 0.4. Reading 0.2 from channel 1 shows that
    // it is the file's second channel, not a mix: averaging the second and fourth would give 0.3.
    const auto file = write (wav, "quad.wav", 44100.0, 4, 1000, [] (int c, int) { return 0.1f * static_cast<float> (c + 1); });
    const auto sample = manager.readSampleFile (file.getFullPathName());
    ASSERT_NE (sample, nullptr);
    ASSERT_NE (sample->audio, nullptr);
    EXPECT_EQ (sample->audio->getNumChannels(), 2);
    EXPECT_NEAR (sample->audio->getSample (1, 10), 0.2f, 1.0e-3f);
}

TEST_F (SampleManager, FilesThatAreNotAudioGiveNoSample)
{
    const auto empty = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());

    const auto garbage = folder.getChildFile ("garbage.wav");
    juce::MemoryBlock bytes (4096);
    juce::Random random (7);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    garbage.replaceWithData (bytes.getData(), bytes.getSize());

    // The last two paths are passed as plain strings, outside the folder, to cover a relative name
    // and an empty one.
    for (const auto& path : { empty.getFullPathName(), garbage.getFullPathName(),
                              folder.getChildFile ("missing.wav").getFullPathName(), juce::String ("relative.wav"), juce::String() })
        EXPECT_EQ (manager.readSampleFile (path), nullptr) << path;
}

TEST_F (SampleManager, ATruncatedWavReadsWhatIsThereAndSilenceAfter)
{
    juce::WavAudioFormat wav;
    const auto whole = write (wav, "whole.wav", 44100.0, 1, 44100, sine);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    const auto cut = folder.getChildFile ("cut.wav");
    cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);

    const auto sample = manager.readSampleFile (cut.getFullPathName());
    ASSERT_NE (sample, nullptr);
    ASSERT_NE (sample->audio, nullptr);
    // Exactly the frames after the data chunk's header, the header's bytes not counted.
    const auto* begin = static_cast<const char*> (bytes.getData());
    // Searches for the chunk id because the writer may put other chunks before it; the 8 skips the
    // id and its 32-bit size. If the audio began at byte 44, the file would be 88244 bytes, the
    // half 44122, and the expected length (44122 - 44) / 2 = 22039 frames.
    const auto audioStart = (int) (std::search (begin, begin + bytes.getSize(), "data", "data" + 4) - begin) + 8;
    EXPECT_EQ (sample->length, ((int) bytes.getSize() / 2 - audioStart) / 2);
    EXPECT_NEAR (sample->audio->getSample (0, 100), sine (0, 100), 1.0e-4f);
    EXPECT_NEAR (sample->audio->getSample (0, sample->length - 1), sine (0, sample->length - 1), 1.0e-4f);
    EXPECT_EQ (sample->audio->getSample (0, sample->length), 0.0f);
}

TEST_F (SampleManager, HostileHeadersGiveNoAudioOrABoundedLength)
{
    struct HeaderCase
    {
        const char* name;
        int channels;
        juce::uint32 rate;
        juce::uint32 declaredDataSize;
        int maxLength; // 0: no audio at all
    };

    // Each file carries 200 payload bytes, so a zero result comes from the header, not from lack
    // of data. 0xffffffff is -1 when read as a signed rate. The last case declares over a billion
    // stereo frames and must stay within twenty seconds, 882000.
    const HeaderCase cases[] = {
        { "zero-rate", 1, 0u, 200u, 0 },
        { "negative-rate", 1, 0xffffffffu, 200u, 0 },
        { "absurd-rate", 1, 0x7fffffffu, 200u, 0 },
        { "rate-above-768k", 1, 1000000u, 200u, 0 },
        { "zero-channels", 0, 44100u, 200u, 0 },
        { "zero-samples", 1, 44100u, 0u, 0 },
        { "huge-declared-length", 2, 44100u, 0xfffffff0u, 44100 * 20 },
    };

    for (const auto& c : cases)
    {
        const auto file = writeWavHeader (juce::String (c.name) + ".wav", c.channels, c.rate, c.declaredDataSize, 200);
        const auto sample = manager.readSampleFile (file.getFullPathName());
        // Both outcomes are accepted here, since a format reader may itself refuse such a header.
        if (sample == nullptr)
            continue; // no reader for it: cannot be built

        EXPECT_LE (sample->length, c.maxLength) << c.name;
        if (c.maxLength == 0)
        {
            EXPECT_EQ (sample->audio, nullptr) << c.name;
            EXPECT_EQ (sample->length, 0) << c.name;
        }
        else
        {
            ASSERT_NE (sample->audio, nullptr) << c.name;
            EXPECT_EQ (sample->audio->getNumSamples(), sample->length + 4) << c.name;
        }
    }
}

TEST_F (SampleManager, NonFiniteValuesInAFloatFileAreReadAsZero)
{
    juce::MemoryOutputStream out;
    // The non-finite values sit between two ordinary ones, so the test also shows that their
    // neighbours keep their values and places.
    const float values[] = { 0.25f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.25f };
    out.write ("RIFF", 4);
    out.writeInt (36 + 16);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (16);
    // Writes the floats in the host's byte order, which matches WAV on little-endian machines.
    out.write (values, sizeof (values));
    const auto file = folder.getChildFile ("float.wav");
    file.replaceWithData (out.getData(), out.getDataSize());

    const auto sample = manager.readSampleFile (file.getFullPathName());
    ASSERT_NE (sample, nullptr);
    ASSERT_NE (sample->audio, nullptr);
    ASSERT_EQ (sample->length, 4);
    EXPECT_FLOAT_EQ (sample->audio->getSample (0, 0), 0.25f);
    EXPECT_EQ (sample->audio->getSample (0, 1), 0.0f);
    EXPECT_EQ (sample->audio->getSample (0, 2), 0.0f);
    EXPECT_FLOAT_EQ (sample->audio->getSample (0, 3), -0.25f);
}

TEST_F (SampleManager, AFlacIsReadOnlyAsFarAsItsFramesDecode)
{
    constexpr int length = 4410; // 0.1 s
    const auto whole = rumblix::test::flacBytes (rumblix::test::sineBuffer (length, 441.0, 44100.0), 44100.0);
    const auto framesStart = rumblix::test::flacFramesStart (whole);
    // Makes sure that cutting at framesStart really removes something; otherwise the no-frames
    // cases would equal the whole file.
    ASSERT_LT (framesStart, whole.getSize());

    auto claimingHuge = whole;
    // 2^36 - 1 is the largest value the 36-bit total-samples field can hold. The edit is made on a
    // copy, so the untouched file stays available as a case.
    rumblix::test::setFlacTotalSamples (claimingHuge, (juce::uint64 (1) << 36) - 1);
    const juce::MemoryBlock noFrames (whole.getData(), framesStart);
    auto noFramesClaimingHuge = noFrames;
    rumblix::test::setFlacTotalSamples (noFramesClaimingHuge, (juce::uint64 (1) << 36) - 1);

    struct Case
    {
        const char* name;
        // A reference, so the blocks above must outlive the table.
        const juce::MemoryBlock& bytes;
        int length; // 0: no audio at all
    };
    const Case cases[] = {
        { "whole.flac", whole, length },
        { "claiming-huge.flac", claimingHuge, length },
        { "no-frames.flac", noFrames, 0 },
        { "no-frames-claiming-huge.flac", noFramesClaimingHuge, 0 },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto sample = manager.readSampleFile (file.getFullPathName());
        // With or without frames, a readable FLAC header yields a sample object; missing frames
        // show up as null audio.
        ASSERT_NE (sample, nullptr) << c.name;
        EXPECT_EQ (sample->length, c.length) << c.name;
        if (c.length == 0)
        {
            EXPECT_EQ (sample->audio, nullptr) << c.name;
        }
        else
        {
            ASSERT_NE (sample->audio, nullptr) << c.name;
            EXPECT_EQ (sample->audio->getNumSamples(), c.length + 4) << c.name;
            EXPECT_NEAR (sample->audio->getSample (0, 25), 0.5f, 1.0e-3f) << c.name; // the sine's first crest
        }
    }
}

TEST_F (SampleManager, OnlyTheBytesAfterTheDataChunkHeaderHoldFrames)
{
    // A 16-bit AIFF cut right after its SSND header: the header declares 1000 frames.
    juce::AiffAudioFormat aiff;
    const auto wholeAiff = write (aiff, "whole.aiff", 44100.0, 1, 1000, sine);
    juce::MemoryBlock aiffBytes;
    ASSERT_TRUE (wholeAiff.loadFileAsData (aiffBytes));
    const auto* begin = static_cast<const char*> (aiffBytes.getData());
    // The 16 bytes kept from here are the chunk id, its size, and the offset and block-size
    // fields, 4 bytes each. Audio starts right after them, so the cut file holds no frame.
    const auto ssnd = std::search (begin, begin + aiffBytes.getSize(), "SSND", "SSND" + 4) - begin;
    ASSERT_LT (ssnd + 16, (std::ptrdiff_t) aiffBytes.getSize());
    const auto headerOnlyAiff = folder.getChildFile ("header-only.aiff");
    ASSERT_TRUE (headerOnlyAiff.replaceWithData (aiffBytes.getData(), (size_t) ssnd + 16));

    constexpr juce::uint32 oneMegabyte = 1u << 20;
    struct Case
    {
        juce::File file;
        int length; // 0: no audio at all
    };
    // Expected lengths are payload bytes divided by frame size, rounded down: 3 / 4 = 0 for stereo
    // and 200 / 2 = 100 for mono. One declared megabyte would be 524288 mono frames.
    const Case cases[] = {
        { writeWavHeader ("declares-1mb-holds-nothing.wav", 1, 44100u, oneMegabyte, 0), 0 },
        { writeWavHeader ("declares-1mb-holds-less-than-a-frame.wav", 2, 44100u, oneMegabyte, 3), 0 },
        { writeWavHeader ("declares-1mb-holds-100-frames.wav", 1, 44100u, oneMegabyte, 200), 100 },
        { headerOnlyAiff, 0 },
        { wholeAiff, 1000 },
    };

    for (const auto& c : cases)
    {
        const auto name = c.file.getFileName();
        std::unique_ptr<juce::AudioFormatReader> reader (manager.getFormatManager().createReaderFor (c.file));
        ASSERT_NE (reader, nullptr) << name;
        // Confirms that the reader still reports at least the real length, so the next check
        // exercises the limit taken from the file's size.
        EXPECT_GE (reader->lengthInSamples, c.length) << name; // what the header declares
        EXPECT_EQ (orv::SampleManager::lengthTheFileCanHold (*reader, c.file), c.length) << name;

        const auto sample = manager.readSampleFile (c.file.getFullPathName());
        ASSERT_NE (sample, nullptr) << name;
        EXPECT_EQ (sample->length, c.length) << name;
        EXPECT_EQ (sample->audio == nullptr, c.length == 0) << name;
    }
}
