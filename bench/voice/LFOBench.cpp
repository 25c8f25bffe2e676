/*
 * Times the LFO module on the shared engine while its trigger input holds a constant 2.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/LFO.h"

// Free-running and host-synced table reads.
static void BM_LFO_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    auto* sync = engine.paramManager.getParameter ("synth0-voice0-LFO1-hostsync");
    sync->setValueNotifyingHost (state.range (0) != 0 ? 1.0f : 0.0f);
    auto& lfo = engine.module<orv::LFO> ("synth0-voice0-LFO1");
    lfo.setHostPosition (100000, true);
    fillVoiceBenchInput (engine, "synth0-voice0-LFO1-trigIn", [] (int) { return 2.0f; });
    runVoiceBench (state, lfo);
}
// Each Arg reaches state.range (0) and sets hostsync to 0 or 1, giving two separate results.
BENCHMARK (BM_LFO_Block64)->Arg (0)->Arg (1);
