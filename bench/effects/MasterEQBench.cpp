#include "SlotEffectBench.h"

// All three bands on and set away from 0 dB on a 64-sample block at 48 kHz (inputs in0 to in3 carry signal).
static void BM_MasterEQ_Block64 (benchmark::State& state)
{
    SlotEffectBench bench ("master2-master0-MasterEQ1", { { "on_1", 1.0f }, { "gain_1", 3.0f }, { "on_2", 1.0f }, { "gain_2", -6.0f },
                                                          { "on_3", 1.0f }, { "gain_3", 2.0f } });
    bench.run (state);
}
BENCHMARK (BM_MasterEQ_Block64);

// The default state: shelves at 0 dB, band 2 off, on a 64-sample block.
static void BM_MasterEQ_FlatBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("master2-master0-MasterEQ1", {});
    bench.run (state);
}
BENCHMARK (BM_MasterEQ_FlatBlock64);
