/*
 * Times the Mixer module on 64-sample blocks in the shared engine, with a five-step waveform from
 * -0.4 to 0.4 on six inputs and a constant 1 on volAdsrIn.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/Mixer.h"

// Six audio paths with ramps, meters and mutes.
static void BM_Mixer_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    for (int k = 0; k < 6; ++k)
        fillVoiceBenchInput (engine, "synth0-voice0-Mixer1-in" + juce::String (k), [] (int i) { return (float) (i % 5) * 0.2f - 0.4f; });
    fillVoiceBenchInput (engine, "synth0-voice0-Mixer1-volAdsrIn", [] (int) { return 1.0f; });
    runVoiceBench (state, engine.module<orv::Mixer> ("synth0-voice0-Mixer1"));
}
BENCHMARK (BM_Mixer_Block64);
