/*
 * Times two oscillators together, a seven-core stack and a sub, in blocks of 64 samples. One
 * shared routine sets the stack's parameters, fills the control inputs of both for the requested
 * note, then processes the stack and the sub in turn. The benchmarks below differ only in wave
 * type, classic flag and notes.
 */
#include "VoiceBenchEngine.h"
#include "engine/voice/AnalogOscillator.h"
#include "engine/voice/TectraOscillator.h"

namespace
{
// Takes the value in the parameter's own units, such as 7 for num_osc, and normalises it, because
// setValueNotifyingHost expects 0 to 1.
void setParam (GraphTestProcessor& engine, const juce::String& id, float value)
{
    auto* p = engine.paramManager.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** The full Super stack (centre + 7 cores) and the sub-oscillator at one note; items
    are samples per output channel (two for the stack, so ns/item = ns per sample per channel). */
void superStackWithSub (benchmark::State& state, int superWaveType, bool classic)
{
    auto& engine = voiceBenchEngine();
    const juce::String osc = "synth0-voice0-AnalogOscillator1-";
    const juce::String sub = "synth0-voice0-TectraOscillator1-";
    // All five are written on every run, so that no result depends on what an earlier benchmark
    // left in the engine.
    setParam (engine, osc + "wavetype", 4.0f);
    setParam (engine, osc + "num_osc", 7.0f);
    setParam (engine, osc + "super_wave_type", (float) superWaveType);
    setParam (engine, osc + "classic_model", classic ? 1.0f : 0.0f);
    setParam (engine, osc + "detune", 0.5f);

    const float note = (float) state.range (0);
    // Key follow is the distance from note 60 in units of 48 semitones: note 24 gives -0.75 and
    // note 60 would give 0. The sub also receives the plain note number, through midinote_in.
    fillVoiceBenchInput (engine, osc + "keyfollow_in", [note] (int) { return (note - 60.0f) / 48.0f; });
    fillVoiceBenchInput (engine, osc + "trigger_in", [] (int) { return 2.0f; });
    fillVoiceBenchInput (engine, osc + "pitch_mod_in", [] (int) { return 0.0f; });
    fillVoiceBenchInput (engine, sub + "keyfollow_in", [note] (int) { return (note - 60.0f) / 48.0f; });
    fillVoiceBenchInput (engine, sub + "midinote_in", [note] (int) { return note; });
    fillVoiceBenchInput (engine, sub + "trigger_in", [] (int) { return 2.0f; });

    auto& stack = engine.module<orv::AnalogOscillator> ("synth0-voice0-AnalogOscillator1");
    auto& tectra = engine.module<orv::TectraOscillator> ("synth0-voice0-TectraOscillator1");
    for (auto _ : state)
    {
        stack.process (64);
        tectra.process (64);
        // Makes the compiler treat the output buffers as read, so the writes to them cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Each pass counts 128 items, although the sub's time is included as well.
    state.SetItemsProcessed (state.iterations() * 64 * 2);
}
} // namespace

static void BM_AnalogOscillator_SuperSawWithSub (benchmark::State& state) { superStackWithSub (state, 1, false); }
BENCHMARK (BM_AnalogOscillator_SuperSawWithSub)->Arg (24)->Arg (31)->Arg (43)->Arg (55);

// Only the classic flag differs from the saw run above, so the two compare directly at notes 24
// and 55.
static void BM_AnalogOscillator_SuperClassicSawWithSub (benchmark::State& state) { superStackWithSub (state, 1, true); }
BENCHMARK (BM_AnalogOscillator_SuperClassicSawWithSub)->Arg (24)->Arg (55);

static void BM_AnalogOscillator_SuperSquareWithSub (benchmark::State& state) { superStackWithSub (state, 2, false); }
BENCHMARK (BM_AnalogOscillator_SuperSquareWithSub)->Arg (24)->Arg (55);

// Wave type 0 is a real choice here, not a default: the saw, square and sine runs pass 1, 2 and 3.
static void BM_AnalogOscillator_SuperTriangleWithSub (benchmark::State& state) { superStackWithSub (state, 0, false); }
BENCHMARK (BM_AnalogOscillator_SuperTriangleWithSub)->Arg (24)->Arg (55);

static void BM_AnalogOscillator_SuperSineWithSub (benchmark::State& state) { superStackWithSub (state, 3, false); }
BENCHMARK (BM_AnalogOscillator_SuperSineWithSub)->Arg (24)->Arg (55);
