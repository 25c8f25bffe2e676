/*
 * Times the Eq module on 64-sample blocks, once with a stepped waveform and once with zeros. Both
 * benchmarks use the same module in the shared engine, so each writes its own input nodes before
 * runVoiceBench starts the clock.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/Eq.h"

// Gain and four Butterworth sections.
static void BM_Eq_Block64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    for (const char* port : { "in0", "in1" })
        fillVoiceBenchInput (engine, juce::String ("synth0-voice0-Eq1-") + port, [] (int i) { return (float) (i % 9) * 0.1f - 0.4f; });
    fillVoiceBenchInput (engine, "synth0-voice0-Eq1-volAdsrIn", [] (int) { return 0.8f; });
    auto* lowCut = engine.paramManager.getParameter ("synth0-voice0-Eq1-low_cut");
    // setValueNotifyingHost takes a normalised value, so 80 goes through the parameter's own range
    // first.
    lowCut->setValueNotifyingHost (lowCut->convertTo0to1 (80.0f));
    runVoiceBench (state, engine.module<orv::Eq> ("synth0-voice0-Eq1"));
}
BENCHMARK (BM_Eq_Block64);

// A silent sampler path (the default instrument's): gain, then the sections at rest.
static void BM_Eq_SilentBlock64 (benchmark::State& state)
{
    auto& engine = voiceBenchEngine();
    for (const char* port : { "in0", "in1" })
        fillVoiceBenchInput (engine, juce::String ("synth0-voice0-Eq1-") + port, [] (int) { return 0.0f; });
    fillVoiceBenchInput (engine, "synth0-voice0-Eq1-volAdsrIn", [] (int) { return 0.8f; });
    auto& eq = engine.module<orv::Eq> ("synth0-voice0-Eq1");
    // The other benchmark runs this same instance, hence a reset before timing.
    eq.reset();
    runVoiceBench (state, eq);
}
BENCHMARK (BM_Eq_SilentBlock64);
