#include "SlotEffectBench.h"

#include <chrono>
#include <thread>

// The widest neural model ("Crunch Lo", LSTM width 20) on both channel pairs, driven
// and fully wet: four model runs per sample frame, the pedal slot's heaviest type.
static void BM_Pedals_WidestModelBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 3.0f }, { "amount", 1.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Pedals_WidestModelBlock64);

// The longest built-in impulse response ("Warm Drive", about a second) on both channel
// pairs, driven and fully wet: four channels of convolution.
static void BM_Pedals_ImpulseBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 0.0f }, { "amount", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the response loads in the background
    bench.run (state);
}
BENCHMARK (BM_Pedals_ImpulseBlock64);

// The same with the sampler pair silent, as when no sample plays: once the response
// has drained, that pair's convolution rests.
static void BM_Pedals_ImpulseSilentPairBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 0.0f }, { "amount", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.silence (2);
    bench.silence (3);
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the response loads in the background
    bench.run (state);
}
BENCHMARK (BM_Pedals_ImpulseSilentPairBlock64);
