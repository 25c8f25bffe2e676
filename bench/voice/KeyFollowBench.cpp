#include "VoiceBenchEngine.h"
#include "engine/voice/KeyFollow.h"

// A held note with a running glide and bend.
static void BM_KeyFollow_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    auto& keyFollow = engine.module<orv::KeyFollow> ("synth0-voice0-KeyFollow1");
    keyFollow.noteOn (48, 0, 1.0f);
    keyFollow.noteOn (60, 0, 1.0f);
    keyFollow.setBendInput (0.5f);
    runVoiceBench (state, keyFollow);
}
BENCHMARK (BM_KeyFollow_Block64);
