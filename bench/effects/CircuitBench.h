#pragma once

#include "engine/effects/CircuitParams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

/** Both channels of a circuit model for a 64-sample block at the host rate given as the
    benchmark's argument, resampling to and from the model rate included; items are
    channel-samples, so the time per item is the cost per host sample per channel. */
template <typename Model>
void benchCircuitBlock64 (benchmark::State& state)
{
    orvdsp::CircuitParams params;
    params.hostRate = (int) state.range (0);
    params.t1 = 0.5;
    params.t2 = 0.7;
    params.t3 = 1.0;
    params.t4 = 1.0;
    auto model = std::make_unique<Model> (params);
    double x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = 0.8 * std::sin (0.05 * i);

    for (auto _ : state)
    {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (double s : x)
        {
            model->processSample (s, -s, a, b);
            sum += a + b;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 64 * 2);
}
