#include "engine/effects/neural/CpuFeatures.h"
#include "engine/effects/neural/Model.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

// One step per sample of an embedded LSTM-20 + dense model, the pedal models' widest
// shape, built with or without the wide-vector path.
static void benchLstm20Step (benchmark::State& state, bool wideVectors)
{
    if (! wideVectors)
        orvnn::cpu::setWideVectorsAllowed (false);
    int size = 0;
    const char* data = BinaryData::getNamedResource ("Crunch_Lo_json", size);
    auto model = orvnn::Model::fromText (std::string (data, static_cast<size_t> (size)));
    if (! wideVectors)
        orvnn::cpu::setWideVectorsAllowed (true);
    float input[64];
    for (int i = 0; i < 64; ++i)
        input[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float x : input)
            sum += model->forward (x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}

// The widest path the processor offers.
static void BM_ModelLstm20Step (benchmark::State& state)
{
    benchLstm20Step (state, true);
}
BENCHMARK (BM_ModelLstm20Step);

// The portable SSE2 path (what processors without AVX2/FMA run).
static void BM_ModelLstm20StepPortable (benchmark::State& state)
{
    benchLstm20Step (state, false);
}
BENCHMARK (BM_ModelLstm20StepPortable);

// Two channels of the same model stepped together, as the pedal steps a pair; items are
// time steps of the pair, so the time per item compares with one channel's step above.
static void BM_ModelLstm20PairStep (benchmark::State& state)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("Crunch_Lo_json", size);
    const std::string text (data, static_cast<size_t> (size));
    auto a = orvnn::Model::fromText (text);
    auto b = orvnn::Model::fromText (text);
    float input[64];
    for (int i = 0; i < 64; ++i)
        input[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float x : input)
        {
            float ya = 0.0f, yb = 0.0f;
            orvnn::Model::forwardPair (*a, *b, x, -x, ya, yb);
            sum += ya + yb;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_ModelLstm20PairStep);
