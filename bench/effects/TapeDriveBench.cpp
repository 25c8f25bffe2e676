#include "SlotEffectBench.h"

#include "engine/effects/HysteresisStage.h"
#include "engine/effects/WowFlutterStage.h"

#include <vector>

// The whole module (both tape chains, cuts and mixes) on a 64-sample stereo block at
// 48 kHz, hiss following a held voice envelope.
static void BM_TapeDrive_StereoBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-TapeDrive1", { { "on", 1.0f }, { "drive", 0.7f }, { "wobble", 0.6f }, { "noise", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.feed ("noiseADSRIn", 1.0f);
    bench.run (state);
}
BENCHMARK (BM_TapeDrive_StereoBlock64);

namespace
{
/** The summed pairs of the module benchmark (a 40 Hz sine at full scale, a 120 Hz one at
    0.4), 1200 samples of whole cycles plus one block. */
std::vector<float> tapeBenchSignal (bool pairA)
{
    std::vector<float> x (1200 + 64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (pairA ? 1.0f : 0.4f) * std::sin (6.2831855f * (pairA ? 40.0f : 120.0f) * static_cast<float> (i % 1200) / 48000.0f);
    return x;
}
} // namespace

// Only the two hysteresis solves of the module benchmark (drive and sat as "drive" 0.7 sets them).
static void BM_TapeDrive_HysteresisPair64 (benchmark::State& state)
{
    HysteresisStage first, second;
    for (auto* s : { &first, &second })
    {
        s->drive.set (1.2f);
        s->sat.set (1.05f);
        s->prepare (48000.0);
    }
    const auto a = tapeBenchSignal (true), b = tapeBenchSignal (false);
    float x[64], y[64];
    size_t position = 0;
    for (auto _ : state)
    {
        std::copy (a.data() + position, a.data() + position + 64, x);
        std::copy (b.data() + position, b.data() + position + 64, y);
        position = (position + 64) % 1200;
        HysteresisStage::processPair (first, x, second, y, 64);
        benchmark::DoNotOptimize (x);
        benchmark::DoNotOptimize (y);
    }
    state.SetItemsProcessed (state.iterations() * 64 * 2);
}
BENCHMARK (BM_TapeDrive_HysteresisPair64);

// Wow and flutter of one chain at the module benchmark's "wobble" 0.6.
static void BM_TapeDrive_WowFlutter64 (benchmark::State& state)
{
    WowFlutterStage stage;
    stage.depth.set (0.98f);
    stage.wowDepth.set (1.0f);
    stage.rate.set (0.09f);
    stage.wowRate.set (0.09f);
    stage.prepare (48000.0);
    const auto a = tapeBenchSignal (true);
    float x[64];
    size_t position = 0;
    for (auto _ : state)
    {
        std::copy (a.data() + position, a.data() + position + 64, x);
        position = (position + 64) % 1200;
        stage.process (x, 64);
        benchmark::DoNotOptimize (x);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_TapeDrive_WowFlutter64);
