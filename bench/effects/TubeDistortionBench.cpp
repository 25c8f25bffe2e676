#include "SlotEffectBench.h"

#include "engine/effects/TubeTableStore.h"
#include "engine/processor/ModuleCatalogue.h"

// The whole module on a 64-sample stereo block at 48 kHz, one benchmark per type; the
// circuit types include their conversion to 192 kHz and back. TubeA reads (and on the
// first run generates) the triode tables of the data folder.
static void runType (benchmark::State& state, int type)
{
    ModuleCatalogue::getTubeTables().loadNow (2, 1);
    SlotEffectBench bench ("fx1-fx0-TubeDistortion1", { { "on", 1.0f }, { "type", static_cast<float> (type) }, { "drive", 6.0f }, { "crunch", 5.0f },
                                                        { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}

static void BM_TubeDistortion_DarkDrive (benchmark::State& state) { runType (state, 0); }
static void BM_TubeDistortion_Overdrive (benchmark::State& state) { runType (state, 1); }
static void BM_TubeDistortion_Grunge (benchmark::State& state) { runType (state, 2); }
static void BM_TubeDistortion_TubeA (benchmark::State& state) { runType (state, 3); }
static void BM_TubeDistortion_TubeB (benchmark::State& state) { runType (state, 4); }
static void BM_TubeDistortion_Amber (benchmark::State& state) { runType (state, 5); }
BENCHMARK (BM_TubeDistortion_DarkDrive);
BENCHMARK (BM_TubeDistortion_Overdrive);
BENCHMARK (BM_TubeDistortion_Grunge);
BENCHMARK (BM_TubeDistortion_TubeA);
BENCHMARK (BM_TubeDistortion_TubeB);
BENCHMARK (BM_TubeDistortion_Amber);
