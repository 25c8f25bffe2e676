#include "shared/dsp/CpuFeatures.h"
#include "engine/effects/neural/Model.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
enum class Path
{
    widest,
    avx2,
    portable
};

/** The embedded LSTM-20 + dense model (the pedal models' widest shape) on a chosen path. */
std::unique_ptr<orvnn::Model> buildLstm20 (Path path)
{
    orvnn::cpu::setWideVectorsAllowed (path != Path::portable);
    orvnn::cpu::setWidestVectorsAllowed (path == Path::widest);
    int size = 0;
    const char* data = BinaryData::getNamedResource ("Crunch_Lo_json", size);
    auto model = orvnn::Model::fromText (std::string (data, static_cast<size_t> (size)));
    orvnn::cpu::setWideVectorsAllowed (true);
    orvnn::cpu::setWidestVectorsAllowed (true);
    return model;
}
} // namespace

// One step per sample of an embedded LSTM-20 + dense model, the pedal models' widest
// shape, on a chosen path.
static void benchLstm20Step (benchmark::State& state, Path path)
{
    auto model = buildLstm20 (path);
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
    benchLstm20Step (state, Path::widest);
}
BENCHMARK (BM_ModelLstm20Step);

// The AVX2/FMA path (what processors without AVX-512 run).
static void BM_ModelLstm20StepAvx2 (benchmark::State& state)
{
    benchLstm20Step (state, Path::avx2);
}
BENCHMARK (BM_ModelLstm20StepAvx2);

// The portable SSE2 path (what processors without AVX2/FMA run).
static void BM_ModelLstm20StepPortable (benchmark::State& state)
{
    benchLstm20Step (state, Path::portable);
}
BENCHMARK (BM_ModelLstm20StepPortable);

// Two channels of the same model stepped together, as the pedal steps a pair; items are
// time steps of the pair, so the time per item compares with one channel's step above.
static void benchLstm20PairStep (benchmark::State& state, Path path)
{
    auto a = buildLstm20 (path);
    auto b = buildLstm20 (path);
    b->adoptWeights (*a); // as the pedal's channels share them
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

static void BM_ModelLstm20PairStep (benchmark::State& state)
{
    benchLstm20PairStep (state, Path::widest);
}
BENCHMARK (BM_ModelLstm20PairStep);

static void BM_ModelLstm20PairStepAvx2 (benchmark::State& state)
{
    benchLstm20PairStep (state, Path::avx2);
}
BENCHMARK (BM_ModelLstm20PairStepAvx2);

static void BM_ModelLstm20PairStepPortable (benchmark::State& state)
{
    benchLstm20PairStep (state, Path::portable);
}
BENCHMARK (BM_ModelLstm20PairStepPortable);
