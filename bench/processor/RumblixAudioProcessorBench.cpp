#include "OfflineRender.h"
#include "engine/graph/ModuleBase.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/RumblixAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
/** Holds one note through the processor and reports seconds of audio rendered per
    second of CPU. */
void runHeldNote (benchmark::State& state, RumblixAudioProcessor& processor, double rate, int block)
{
    OfflineRender::prepare (processor, rate, block, 2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_factor"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / rate,
                                                            benchmark::Counter::kIsRate);
}
} // namespace

// A held note through the whole instrument in its default state.
static void BM_RumblixAudioProcessor_HeldNote (benchmark::State& state)
{
    RumblixAudioProcessor processor;
    runHeldNote (state, processor, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)));
}
BENCHMARK (BM_RumblixAudioProcessor_HeldNote)
    ->ArgsProduct ({ { 44100, 48000 }, { 64, 256, 1024 } })
    ->Unit (benchmark::kMicrosecond);

// The same note with the four heaviest effects filling the slots: tube distortion,
// tape drive, pedal and compressor, each at its default settings.
static void BM_RumblixAudioProcessor_HeldNoteFourHeavyEffects (benchmark::State& state)
{
    RumblixAudioProcessor processor;
    // Added one by one, as the effect panel adds them.
    std::vector<juce::String> chain;
    for (const char* id : { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Pedals3", "fx1-fx0-Compressor4" })
    {
        chain.push_back (id);
        processor.getFXManager().commitStack (chain, { StackActionMeta::add, id, {} });
    }
    for (int k = 0; k < 4; ++k)
    {
        auto& fx = processor.getFXManager();
        auto* module = fx.getSlotModule (fx.getSlotName (k), k);
        if (module == nullptr || ! module->isEnabled() || fx.getSlotName (k) == "fx1-fx0-Bypass")
        {
            state.SkipWithError ("an effect slot was not filled");
            return;
        }
    }
    runHeldNote (state, processor, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)));
}
BENCHMARK (BM_RumblixAudioProcessor_HeldNoteFourHeavyEffects)
    ->ArgsProduct ({ { 48000 }, { 64, 512 } })
    ->Unit (benchmark::kMicrosecond);
