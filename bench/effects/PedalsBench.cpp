#include "SlotEffectBench.h"

// The widest neural model ("Crunch Lo", LSTM width 20) on both channel pairs, driven
// and fully wet: four model runs per sample frame, the pedal slot's heaviest type.
static void BM_Pedals_WidestModelBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 3.0f }, { "amount", 1.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Pedals_WidestModelBlock64);
