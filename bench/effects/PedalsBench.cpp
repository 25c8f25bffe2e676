#include "SlotEffectBench.h"
#include "engine/effects/Pedals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <thread>

// The widest neural model ("Crunch Lo", LSTM width 20) on both channel pairs, driven
// and fully wet: four model runs per sample frame, the pedal slot's heaviest type.
static void BM_Pedals_WidestModelBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 3.0f }, { "amount", 1.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.run (state);
}
BENCHMARK (BM_Pedals_WidestModelBlock64);

// The longest built-in impulse response ("Warm Drive", about a second) on both channel
// pairs, driven and fully wet: four channels of convolution.
static void BM_Pedals_ImpulseBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 0.0f }, { "amount", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the response loads in the background
    bench.run (state);
}
BENCHMARK (BM_Pedals_ImpulseBlock64);

// The same with the sampler pair silent, as when no sample plays: once the response
// has drained, that pair's convolution rests.
static void BM_Pedals_ImpulseSilentPairBlock64 (benchmark::State& state)
{
    SlotEffectBench bench ("fx1-fx0-Pedals1", { { "on", 1.0f }, { "type", 0.0f }, { "amount", 0.5f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    bench.silence (2);
    bench.silence (3);
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the response loads in the background
    bench.run (state);
}
BENCHMARK (BM_Pedals_ImpulseSilentPairBlock64);

// The user impulse list read from a folder of ten thousand one-sample WAV files, of
// which it keeps the first ten by name; every pedal slot reads it when it is made.
static void BM_Pedals_ListUserImpulsesOfTenThousandFiles (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-bench-impulses", {}, false);
    folder.createDirectory();
    juce::MemoryBlock wav;
    {
        juce::AudioBuffer<float> one (1, 1);
        one.setSample (0, 0, 0.5f);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (wav, false), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (one, 0, 1);
    }
    constexpr int files = 10000;
    for (int i = 0; i < files; ++i)
        folder.getChildFile ("Impulse " + juce::String (i).paddedLeft ('0', 5) + ".wav").replaceWithData (wav.getData(), wav.getSize());

    for (auto _ : state)
        benchmark::DoNotOptimize (orv::Pedals::listUserImpulses (folder));
    state.counters["files"] = files;
    folder.deleteRecursively();
}
BENCHMARK (BM_Pedals_ListUserImpulsesOfTenThousandFiles)->Unit (benchmark::kMillisecond);
