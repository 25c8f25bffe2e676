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
} // namespace rumblix::test
