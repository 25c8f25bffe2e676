/*
 * Times a low-pass filter section that works on its own output: the buffer is filled once before
 * the timed loop, so each pass filters what the last one left.
 */
#include "engine/graph/AudioBuffer.h"
#include "shared/dsp/ButterworthFilter.h"

#include <benchmark/benchmark.h>

// One section over a 64-sample block, in place, with a steady cutoff.
static void BM_ButterworthFilter_Block64 (benchmark::State& state)
{
    ButterworthFilter filter (ButterworthFilter::lowPass);
    filter.prepare (48000.0);
    filter.snapCutoff (1000.0f);
    orv::AudioBuffer buffer;
    // A ramp from -0.5 to 0.5 in steps of 0.1, starting over every 11 samples.
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, (float) (i % 11) * 0.1f - 0.5f);
    const float* in[] = { buffer.getReadPointer (0) };

    for (auto _ : state)
    {
        filter.process (in, buffer, 64, false, 1000.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_ButterworthFilter_Block64);
