#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"

#include <benchmark/benchmark.h>

namespace
{
/** "settings.xml" just under the 1 MB the manager reads, made of as many keys as fit:
    the start pays for every one before it takes the few it knows. */
void writeSettingsJustUnderTheCap()
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalSettings interfaceZoom=\"0.9\" tectraMode=\"1\"";
    juce::MemoryOutputStream keys;
    keys << text;
    for (int i = 0; keys.getDataSize() < 1024 * 1024 - 64; ++i)
        keys << " k" << i << "=\"\"";
    keys << "/>\n";
    SettingsManager::getSettingsFile().replaceWithText (keys.toString());
}
} // namespace

// The settings read at the start, from a file of about a hundred thousand keys.
static void BM_SettingsManager_ReadAFileJustUnderTheCap (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    auto& synth = processor.getSynthManager();
    for (auto _ : state)
    {
        state.PauseTiming();
        writeSettingsJustUnderTheCap(); // the manager writes its own keys back when it goes
        state.ResumeTiming();
        SettingsManager settings (processor.getParamManager(), synth.getGraph(), synth);
        benchmark::DoNotOptimize (settings.state.getNumProperties());
    }
    SettingsManager::getSettingsFile().deleteFile();
}
BENCHMARK (BM_SettingsManager_ReadAFileJustUnderTheCap)->Unit (benchmark::kMillisecond)->Iterations (5);
