/*
 * Times the master limiter under three threshold and width settings that share one body,
 * limiterBench. It sets the parameters, resets the module, prepares a long test signal and then
 * feeds it block by block inside the timed loop.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/Limiter.h"

/** The master limiter on a loud stereo signal that it limits part of the time;
    ns per item = ns per sample per channel. */
static void limiterBench (benchmark::State& state, float threshold, float width)
{
    auto& engine = voiceBenchEngine();
    const juce::String id = "master2-master0-Limiter1";
    // The engine outlives each run, so both parameters are written every time; otherwise a width
    // of 1 would carry over into the next run.
    for (auto [name, value] : { std::pair { "-threshold", threshold }, { "-width", width } })
    {
        auto* p = engine.paramManager.getParameter (id + name);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    auto& limiter = engine.module<orv::Limiter> (id.toRawUTF8());
    limiter.reset();

    juce::Random random (4);
    // 64 blocks of 64 samples, 4096 per channel, generated up front so the loop times only copying
    // and limiting.
    std::vector<float> left (64 * 64), right (64 * 64);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.9f * std::sin (0.031f * (float) i) + 0.3f * (random.nextFloat() - 0.5f);
        right[i] = 0.8f * std::sin (0.017f * (float) i) + 0.3f * (random.nextFloat() - 0.5f);
    }
    auto* in0 = engine.nodeManager.findNode (id + "-in0");
    auto* in1 = engine.nodeManager.findNode (id + "-in1");
    size_t block = 0;
    for (auto _ : state)
    {
        in0->buffer.copyFrom (0, 0, left.data() + 64 * block, 64);
        in1->buffer.copyFrom (0, 0, right.data() + 64 * block, 64);
        // Steps to the next block and wraps from 63 to 0, so the read offset never exceeds 4032.
        block = (block + 1) % 64;
        limiter.process (64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64 * 2);
}

static void BM_Limiter_Maximizer (benchmark::State& state) { limiterBench (state, -6.0f, 0.0f); }
BENCHMARK (BM_Limiter_Maximizer);

static void BM_Limiter_Unlimited (benchmark::State& state) { limiterBench (state, 0.0f, 0.0f); }
BENCHMARK (BM_Limiter_Unlimited);

static void BM_Limiter_MaximizerWidened (benchmark::State& state) { limiterBench (state, -6.0f, 1.0f); }
BENCHMARK (BM_Limiter_MaximizerWidened);
