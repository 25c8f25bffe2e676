#include "SlotEffectBench.h"

// Looped recording, balance and cuts on both pairs of a 64-sample block at 48 kHz, the
// level following a held voice envelope.
static void BM_Noise_StereoBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Noise1", { { "on", 1.0f }, { "noise_type", 3.0f }, { "amount", 0.7f }, { "balance", 0.3f }, { "low", 60.0f },
                                              { "high", 9000.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.feed ("noiseADSRIn", 1.0f);
    bench.run (state);
}
BENCHMARK (BM_Noise_StereoBlock64);
