#include "SlotEffectBench.h"

// Each folding curve, driven, on both pairs of a 64-sample block at 48 kHz.
static void BM_Waveshaper_StereoBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Waveshaper1", { { "on", 1.0f }, { "type", static_cast<float> (state.range (0)) }, { "drive", 7.0f }, { "outputVol", 0.0f },
                                                   { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Waveshaper_StereoBlock64)->DenseRange (0, 2);
