/*
 * Times a one-channel delay line on a 64-sample block that it overwrites, so each pass takes in
 * the last one's output.
 */
#include "engine/graph/Delay.h"

#include <benchmark/benchmark.h>

static void BM_Delay_Process64(benchmark::State& state)
{
    Delay line;
    line.delayTime = 0.005f;
    // Prepared for blocks of up to 128 samples, so the 64 used here fit.
    line.prepare ({ 48000.0, 128, 1 });
    std::vector<float> samples (64, 0.25f);
    float* channels[] = { samples.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, 64);

    for (auto _ : state)
    {
        line.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (samples.data());
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_Delay_Process64);
