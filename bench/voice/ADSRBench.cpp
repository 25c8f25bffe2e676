#include "VoiceBenchEngine.h"
#include "engine/voice/ADSR.h"

// A held note (attack, then decay and sustain) with both delay lines running.
static void BM_ADSR_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    auto& adsr = engine.module<orv::ADSR> ("synth0-voice0-ADSR1");
    fillVoiceBenchInput (engine, "synth0-voice0-ADSR1-trigIn", [] (int i) { return i == 0 ? 3.0f : 2.0f; });
    adsr.process (64);
    fillVoiceBenchInput (engine, "synth0-voice0-ADSR1-trigIn", [] (int) { return 2.0f; });
    runVoiceBench (state, adsr);
}
BENCHMARK (BM_ADSR_Block64);
