#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace rumblix::test
{
/** A mono sine of the amplitude, length samples at the rate. */
inline juce::AudioBuffer<float> sineBuffer (int length, double frequency, double rate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> data (1, length);
    for (int i = 0; i < length; ++i)
        data.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return data;
}

/** Writes the buffer as a 16-bit WAV file at the rate, replacing the file (a file stream
    would append to it). */
inline void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& data, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) data.getNumChannels(), 16, {}, 0));
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
}
/** A hand-made WAV: a "fmt " chunk with the format tag (1 PCM, 3 float), channel count
    and bits per sample as given, then dataBytes bytes of a ramp. Headers JUCE's writer
    never makes (64-bit samples, no channels) come from here. */
inline juce::MemoryBlock wavBytes (int formatTag, int channels, int bitsPerSample, int dataBytes, int rate = 44100)
{
    const int frameBytes = channels * bitsPerSample / 8;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * frameBytes);
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte ((char) (i * 7));
    return out.getMemoryBlock();
}
} // namespace rumblix::test
