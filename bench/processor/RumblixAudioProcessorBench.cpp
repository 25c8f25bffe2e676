#include "OfflineRender.h"
#include "engine/processor/RumblixAudioProcessor.h"

#include <benchmark/benchmark.h>

// A held note through the whole instrument in its default state, reported as a
// real-time factor: seconds of audio rendered per second of CPU.
static void BM_RumblixAudioProcessor_HeldNote (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    RumblixAudioProcessor processor;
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
BENCHMARK (BM_RumblixAudioProcessor_HeldNote)
    ->ArgsProduct ({ { 44100, 48000 }, { 64, 256, 1024 } })
    ->Unit (benchmark::kMicrosecond);
