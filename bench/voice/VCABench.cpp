/*
 * Times the VCA module on 64-sample blocks in the shared engine, with one seven-step ramp from 0
 * to 0.6 on all seven inputs.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/VCA.h"

static void BM_VCA_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    for (const char* port : { "in0", "in1", "in2", "in3", "in4", "modIn", "modInDelayed_ADSR1" })
        fillVoiceBenchInput (engine, juce::String ("synth0-voice0-VCA1-") + port, [] (int i) { return (float) (i % 7) * 0.1f; });
    runVoiceBench (state, engine.module<orv::VCA> ("synth0-voice0-VCA1"));
}
BENCHMARK (BM_VCA_Block64);
