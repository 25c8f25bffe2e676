#include "SlotEffectBench.h"

// Both crusher types on a 64-sample stereo block at 48 kHz, fully wet on both pairs.
static void BM_Crusher_Hardcore (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Crusher1", { { "on", 1.0f }, { "type", 0.0f }, { "decimation", 0.3f }, { "bitmode", 3.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Crusher_Hardcore);

static void BM_Crusher_Fizz (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Crusher1", { { "on", 1.0f }, { "type", 1.0f }, { "decimation", 0.5f }, { "bitmode", 3.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Crusher_Fizz);
