#include "SampleManager.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <new>

namespace
{
struct FlacCount
{
    juce::int64 samples = 0;
    juce::int64 limit = 0;
};

FLAC__StreamDecoderWriteStatus countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                           const FLAC__int32* const*, void* data)
{
    auto& count = *static_cast<FlacCount*> (data);
    count.samples += frame->header.blocksize;
    return count.samples < count.limit ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                       : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}

void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

/** Where the sample data of a WAV or AIFF file begins, found by walking its chunks as
    JUCE's readers do (the last data chunk counts); -1 when there is none. The header
    bytes before it hold no audio, however long the data chunk says it is. */
juce::int64 audioDataStart (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return -1;

    const auto size = in.getTotalLength();
    const auto container = in.readInt();
    const bool riff = container == (int) juce::ByteOrder::littleEndianInt ("RIFF")
                      || container == (int) juce::ByteOrder::littleEndianInt ("RF64");
    const bool form = container == (int) juce::ByteOrder::littleEndianInt ("FORM");
    if (! riff && ! form)
        return -1;

    const auto declared = (juce::int64) (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
    // RF64 keeps its real length elsewhere (-1 here): the file's end bounds the walk.
    const auto end = container == (int) juce::ByteOrder::littleEndianInt ("RIFF") || form
                         ? juce::jmin (size, in.getPosition() + declared)
                         : size;
    in.skipNextBytes (4); // "WAVE", "AIFF" or "AIFC"

    juce::int64 start = -1;
    // Each step moves on by at least a chunk header, so the walk ends.
    while (in.getPosition() + 8 <= end)
    {
        const auto type = in.readInt();
        const auto length = (juce::int64) (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        const auto body = in.getPosition();

        if (riff && type == (int) juce::ByteOrder::littleEndianInt ("data"))
            start = body;
        else if (form && type == (int) juce::ByteOrder::littleEndianInt ("SSND"))
            start = body + 8 + in.readIntBigEndian();

        const auto next = body + length + (length & 1);
        if (next >= end)
            break;
        in.setPosition (next);
    }

    return start;
}

/** The samples (per channel) the whole frames of a FLAC file decode to, counted up to
    limit. A damaged frame is skipped as the reader skips it. */
juce::int64 countFlacSamples (const juce::File& file, juce::int64 limit)
{
    FlacCount count { 0, limit };
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return 0;

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), countFrame, nullptr, ignoreError,
                                        &count)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        FLAC__stream_decoder_process_until_end_of_stream (decoder);

    FLAC__stream_decoder_delete (decoder);
    return juce::jmin (count.samples, limit);
}
} // namespace

namespace orv
{
SampleManager::SampleManager()
{
    formatManager.registerBasicFormats();
}

SampleManager::~SampleManager() = default;

juce::int64 SampleManager::lengthTheFileCanHold (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto format = reader.getFormatName();
    if (format == "FLAC file")
    {
        // Decoded as far as a sample is ever read: the header's length stands when the
        // frames go on that far, else they say what the file holds.
        const double rate = reader.sampleRate;
        const auto used = std::isfinite (rate) && rate > 0.0 && rate <= maxSampleRate
                              ? juce::jmin (reader.lengthInSamples, (juce::int64) (rate * maxSeconds))
                              : reader.lengthInSamples;
        if (used <= 0)
            return reader.lengthInSamples;
        const auto decoded = countFlacSamples (file, used);
        return decoded < used ? decoded : reader.lengthInSamples;
    }

    if (format != "WAV file" && format != "AIFF file")
        return reader.lengthInSamples;

    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * ((reader.bitsPerSample + 7) / 8);
    if (bytesPerFrame <= 0)
        return 0;

    // Only the bytes after the data chunk's header can hold frames.
    const auto start = audioDataStart (file);
    const auto bytes = file.getSize() - juce::jmax ((juce::int64) 0, start);
    return juce::jmin (reader.lengthInSamples, juce::jmax ((juce::int64) 0, bytes) / bytesPerFrame);
}

std::unique_ptr<Sample> SampleManager::readSampleFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return nullptr;

    const juce::File source (path);
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (source));
    if (reader == nullptr)
        return nullptr;

    auto sample = std::make_unique<Sample>();
    sample->descriptor.name = source.getFullPathName();
    sample->descriptor.local_path = path;
    sample->file = source;
    sample->sampleRate = reader->sampleRate;

    const double rate = reader->sampleRate;
    const int numChannels = static_cast<int> (juce::jmin (reader->numChannels, 2u));
    const bool plausibleHeader = std::isfinite (rate) && rate > 0.0 && rate <= maxSampleRate
                                 && numChannels > 0 && reader->lengthInSamples > 0;

    if (! plausibleHeader)
        return sample; // no audio, length 0

    // Both terms are bounded (rate checked above), so the cap fits an int.
    const auto cap = static_cast<juce::int64> (rate * maxSeconds);
    const auto length = static_cast<int> (juce::jmin (cap, lengthTheFileCanHold (*reader, source)));
    if (length <= 0)
        return sample;

    const int numSamples = length + 4;

    try
    {
        sample->audio = std::make_unique<juce::AudioBuffer<float>> (numChannels, numSamples);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    // Past the end of the file the reader gives silence.
    if (! reader->read (sample->audio->getArrayOfWritePointers(), numChannels, 0, numSamples))
        return nullptr;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = sample->audio->getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }

    sample->length = length;
    return sample;
}
} // namespace orv
