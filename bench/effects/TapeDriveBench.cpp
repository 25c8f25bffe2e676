#include "engine/effects/TapeDrive.h"
#include "support/GraphTestProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The whole module (both tape chains, cuts and mixes) on a 64-sample stereo block at
// 48 kHz; items are samples per channel of the stereo pair.
static void BM_TapeDrive_StereoBlock64 (benchmark::State& state)
{
    GraphTestProcessor engine;
    auto& tape = engine.module<orv::TapeDrive> ("fx1-fx0-TapeDrive1");
    for (const auto& [name, value] : { std::pair<const char*, float> { "on", 1.0f }, { "drive", 0.7f }, { "wobble", 0.6f }, { "noise", 0.5f }, { "drywetCh0", 1.0f } })
    {
        auto* p = engine.paramManager.getParameter (tape.getInfo().getParamID (name));
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    engine.prepareAll (48000.0, 64);
    engine.feed ("fx1-fx0-TapeDrive1-noiseADSRIn", 1.0f);

    // A 1200-sample sine cycle fed in 64-sample pieces; the copy costs a few ns per block.
    std::vector<float> cycle (1200 + 64);
    for (size_t i = 0; i < cycle.size(); ++i)
        cycle[i] = 0.5f * std::sin (6.2831855f * static_cast<float> (i % 1200) / 1200.0f);
    float* in0 = engine.nodeManager.findNode ("fx1-fx0-TapeDrive1-in0")->buffer.getWritePointer (0);
    float* in1 = engine.nodeManager.findNode ("fx1-fx0-TapeDrive1-in1")->buffer.getWritePointer (0);

    size_t position = 0;
    for (auto _ : state)
    {
        std::copy (cycle.data() + position, cycle.data() + position + 64, in0);
        std::copy (cycle.data() + position, cycle.data() + position + 64, in1);
        position = (position + 64) % 1200;

        tape.process (64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64 * 2);
}
BENCHMARK (BM_TapeDrive_StereoBlock64);
