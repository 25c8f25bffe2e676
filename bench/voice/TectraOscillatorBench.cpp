/*
 * Times the TectraOscillator module on 64-sample blocks in the shared engine. Its key-follow, note
 * and trigger inputs are filled once with constants, so every timed block sees the same input
 * values.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/TectraOscillator.h"

// A held note: four partials rotating freely, gains at rest.
static void BM_TectraOscillator_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    fillVoiceBenchInput (engine, "synth0-voice0-TectraOscillator1-keyfollow_in", [] (int) { return -0.5f; });
    fillVoiceBenchInput (engine, "synth0-voice0-TectraOscillator1-midinote_in", [] (int) { return 36.0f; });
    fillVoiceBenchInput (engine, "synth0-voice0-TectraOscillator1-trigger_in", [] (int) { return 2.0f; });
    runVoiceBench (state, engine.module<orv::TectraOscillator> ("synth0-voice0-TectraOscillator1"));
}
BENCHMARK (BM_TectraOscillator_Block64);
