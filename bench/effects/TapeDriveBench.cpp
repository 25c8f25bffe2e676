#include "SlotEffectBench.h"

// The whole module (both tape chains, cuts and mixes) on a 64-sample stereo block at
// 48 kHz, hiss following a held voice envelope.
static void BM_TapeDrive_StereoBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-TapeDrive1", { { "on", 1.0f }, { "drive", 0.7f }, { "wobble", 0.6f }, { "noise", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.feed ("noiseADSRIn", 1.0f);
    bench.run (state);
}
BENCHMARK (BM_TapeDrive_StereoBlock64);
