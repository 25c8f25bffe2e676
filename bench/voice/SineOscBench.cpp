/*
 * Times the SineOsc module on 64-sample blocks in the shared engine, with pitchIn held at 0.25.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/SineOsc.h"

static void BM_SineOsc_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    fillVoiceBenchInput (engine, "synth0-voice0-SineOsc1-pitchIn", [] (int) { return 0.25f; });
    runVoiceBench (state, engine.module<orv::SineOsc> ("synth0-voice0-SineOsc1"));
}
BENCHMARK (BM_SineOsc_Block64);
