#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace rumblix::test
{
/** The buffer encoded as a 16-bit FLAC stream at the rate. */
inline juce::MemoryBlock flacBytes (const juce::AudioBuffer<float>& data, double rate)
{
    juce::MemoryBlock bytes;
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (
            new juce::MemoryOutputStream (bytes, false), rate, (unsigned int) data.getNumChannels(), 16, {}, 0));
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    } // the writer completes the stream information when it goes
    return bytes;
}

/** Where the first audio frame of a FLAC stream starts: after "fLaC" and its metadata blocks. */
inline size_t flacFramesStart (const juce::MemoryBlock& bytes)
{
    size_t offset = 4;
    for (bool last = false; ! last && offset + 4 <= bytes.getSize();)
    {
        last = (bytes[offset] & 0x80) != 0;
        offset += 4 + (((size_t) (juce::uint8) bytes[offset + 1] << 16) | ((size_t) (juce::uint8) bytes[offset + 2] << 8)
                       | (size_t) (juce::uint8) bytes[offset + 3]);
    }
    return offset;
}

/** Rewrites the 36-bit total sample count of the stream information block. */
inline void setFlacTotalSamples (juce::MemoryBlock& bytes, juce::uint64 total)
{
    bytes[21] = (char) (((juce::uint8) bytes[21] & 0xf0) | ((total >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        bytes[(size_t) (22 + i)] = (char) ((total >> (24 - 8 * i)) & 0xff);
}
} // namespace rumblix::test
