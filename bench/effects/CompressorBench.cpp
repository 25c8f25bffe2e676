#include "SlotEffectBench.h"

// The compressor on a 64-sample stereo block at 48 kHz, detecting pair A plus pair B
// and reducing by several dB, fully wet on both pairs.
static void BM_Compressor_StereoBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Compressor1", { { "on", 1.0f }, { "sidechainon", 0.0f }, { "threshold", -20.0f }, { "ratio", 4.0f }, { "release", 0.1f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Compressor_StereoBlock64);
