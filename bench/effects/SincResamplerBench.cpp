#include "engine/effects/SincResampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// One channel's round trip host rate -> 192 kHz -> host rate with a pass-through
// circuit, per host sample (the resampling share of a circuit model's cost).
static void BM_SincResampler_RoundTrip (benchmark::State& state)
{
    const double hostRate = (double) state.range (0);
    auto table = std::make_unique<orvdsp::SincTable>();
    orvdsp::fillSincTable (*table);
    auto resampler = std::make_unique<orvdsp::SincResampler>();
    double x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = std::sin (0.13 * i);

    for (auto _ : state)
    {
        double sum = 0.0;
        for (double s : x)
            sum += resampler->process (*table, s, hostRate, 192000.0, [] (double v) { return v; });
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_SincResampler_RoundTrip)->Arg (44100)->Arg (48000);
