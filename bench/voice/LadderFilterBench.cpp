#include "VoiceBenchEngine.h"
#include "engine/voice/AnalogFilter.h"
#include "engine/voice/LadderFilter.h"

namespace
{
/** One ladder core at 800 Hz on a 64-sample sine block; gliding moves its cutoff every block. */
void runLadderCore (benchmark::State& state, bool gliding)
{
    orvdsp::LadderFilter core;
    core.prepare (48000.0);
    core.reset (800.0f);
    orv::AudioBuffer out;
    std::vector<float> in (64), envelope (64, 0.8f);
    for (int i = 0; i < 64; ++i)
        in[(size_t) i] = std::sin (0.07f * (float) i) * 0.5f;
    orvdsp::LadderFilter::Control control { 0.7f, 800.0f, 0 };
    int block = 0;
    for (auto _ : state)
    {
        if (gliding)
            control.cutoff = (block++ & 1) != 0 ? 700.0f : 900.0f;
        core.process (in.data(), out, envelope.data(), 64, control, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
} // namespace

/** One ladder core: ns per item = ns per sample of one channel. */
static void BM_LadderFilter_Channel64 (benchmark::State& state)
{
    runLadderCore (state, false);
}
BENCHMARK (BM_LadderFilter_Channel64);

/** The whole filter module (four channels): ns per item = ns per sample per channel. */
static void BM_AnalogFilter_FourChannels64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    for (const char* port : { "in0", "in1", "in2", "in3" })
        fillVoiceBenchInput (engine, juce::String ("synth0-voice0-AnalogFilter1-") + port,
                             [] (int i) { return std::sin (0.05f * (float) i) * 0.5f; });
    fillVoiceBenchInput (engine, "synth0-voice0-AnalogFilter1-volAdsrIn", [] (int) { return 0.8f; });
    auto& filter = engine.module<orv::AnalogFilter> ("synth0-voice0-AnalogFilter1");
    for (auto _ : state)
    {
        filter.process (64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64 * 4);
}
BENCHMARK (BM_AnalogFilter_FourChannels64);

/** One ladder core whose cutoff moves every block, so its tuning always glides. */
static void BM_LadderFilter_Channel64Gliding (benchmark::State& state)
{
    runLadderCore (state, true);
}
BENCHMARK (BM_LadderFilter_Channel64Gliding);
