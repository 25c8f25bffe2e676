/*
 * Times a ramp's 64-sample blocks with the gate held at 2, after one untimed block has started it.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/ARRamp.h"

// Gate open: the rise, then full gain.
static void BM_ARRamp_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    auto& ramp = engine.module<orv::ARRamp> ("synth0-voice0-ARRamp1");
    fillVoiceBenchInput (engine, "synth0-voice0-ARRamp1-trigIn", [] (int i) { return i == 0 ? 3.0f : 2.0f; });
    // Consumes the opening 3 here, so that the timed blocks never see it.
    ramp.process (64);
    fillVoiceBenchInput (engine, "synth0-voice0-ARRamp1-trigIn", [] (int) { return 2.0f; });
    runVoiceBench (state, ramp);
}
BENCHMARK (BM_ARRamp_Block64);
