#include "ui/visualisers/programs/OscilloscopeRenderProgram.h"
#include "ui/visualisers/programs/AnalyserRenderProgram.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// One 64-sample sub-block into a 20480-sample ring, as the audio callback pushes it; the
// ring is never drained, so after the first second every push also drops the oldest block.
void BM_AudioVisualizerRenderProgram_PushSpectrum64 (benchmark::State& state)
{
    SpectrumRenderProgram<float> program (20480);
    program.setSampleRate (48000.0);
    const std::vector<float> block (64, 0.25f);
    const std::vector<const float*> channels { block.data() };

    for (auto _ : state)
        program.pushSamples (channels, 64);

    state.SetItemsProcessed (state.iterations() * 64);
}

void BM_AudioVisualizerRenderProgram_PushOscilloscope64 (benchmark::State& state)
{
    OscilloscopeRenderProgram<float> program (20480, 2);
    program.setSampleRate (48000.0);
    const std::vector<float> signal (64, 0.25f), trigger (64, -0.25f);
    const std::vector<const float*> channels { signal.data(), trigger.data() };

    for (auto _ : state)
        program.pushSamples (channels, 64);

    state.SetItemsProcessed (state.iterations() * 64);
}
} // namespace

BENCHMARK (BM_AudioVisualizerRenderProgram_PushSpectrum64);
BENCHMARK (BM_AudioVisualizerRenderProgram_PushOscilloscope64);
