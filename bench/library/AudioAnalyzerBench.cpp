/*
 * Times a whole analysis of a synthetic mono tone and, separately, a bare FFT round trip; inputs
 * and objects are built before each loop, so setup stays out of the timing.
 */
#include "library/AudioAnalyzer.h"
#include "library/OouraFFT.h"

#include "engine/voice/Sample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The analysis of a 2 s sample at 44.1 kHz, as an import does it once per file.
static void BM_AudioAnalyzer_TwoSecondSample (benchmark::State& state)
{
    orv::Sample sample;
    sample.sampleRate = 44100.0;
    sample.length = 88200;
    // The buffer has four frames beyond length, 88204 for 88200, and the loop below fills them
    // too, since JUCE leaves a new buffer's contents unset.
    sample.audio = std::make_unique<juce::AudioBuffer<float>> (1, sample.length + 4);
    for (int i = 0; i < sample.length + 4; ++i)
        sample.audio->setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * i / 44100.0));

    const AudioAnalyzer analyzer;
    for (auto _ : state)
    {
        analyzer.analyze (sample);
        benchmark::DoNotOptimize (sample.rootFrequency);
    }
}
BENCHMARK (BM_AudioAnalyzer_TwoSecondSample)->Unit (benchmark::kMillisecond);

// One forward and one inverse real transform of 32768 points.
static void BM_OouraFFT_RoundTrip32768 (benchmark::State& state)
{
    const size_t size = 32768;
    audiofft::OouraFFT fft;
    fft.init (size);
    // A real transform of n points yields n / 2 + 1 bins, here 16385.
    std::vector<float> x (size, 0.0f), re (size / 2 + 1), im (size / 2 + 1);
    for (size_t i = 0; i < size; ++i)
        x[i] = (float) std::sin (0.01 * (double) i);

    for (auto _ : state)
    {
        fft.fft (x.data(), re.data(), im.data());
        // The inverse writes over x, so the next iteration transforms this result, not a fresh
        // sine.
        fft.ifft (x.data(), re.data(), im.data());
        benchmark::DoNotOptimize (x.data());
    }
}
BENCHMARK (BM_OouraFFT_RoundTrip32768)->Unit (benchmark::kMicrosecond);
