#include "library/Preset.h"
#include "library/PresetRootReader.h"

#include <benchmark/benchmark.h>

namespace
{
/** A preset file just under the size cap through one long root attribute, as a scan may meet it. */
struct LongPresetFile
{
    LongPresetFile()
    {
        const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PRESET name=\"Long\" uuid=\"u1\" notes=\"";
        const juce::String tail = "\" favorited=\"1\">\r\n  <PARAMS/>\r\n  <CONNS/>\r\n  <SYNTH/>\r\n</PRESET>\r\n";
        const auto fill = (int) Preset::maxFileBytes - 64 - head.length() - tail.length();
        file.replaceWithText (head + juce::String::repeatedString ("x", fill) + tail);
    }
    ~LongPresetFile() { file.deleteFile(); }

    const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("rumblix-bench-preset", ".rumx", false);
};
} // namespace

// What a scan keeps of one such file: its listed properties.
static void BM_PresetRootReader_FileJustUnderTheCap (benchmark::State& state)
{
    const LongPresetFile preset;
    juce::String problem;
    for (auto _ : state)
        benchmark::DoNotOptimize (PresetRootReader::read (preset.file, Preset::maxFileBytes, problem));
}
BENCHMARK (BM_PresetRootReader_FileJustUnderTheCap)->Unit (benchmark::kMillisecond);

// The whole read a load makes of the same file, for comparison.
static void BM_PresetRootReader_WholeTreeOfTheSameFile (benchmark::State& state)
{
    const LongPresetFile preset;
    for (auto _ : state)
        benchmark::DoNotOptimize (Preset::readTree (preset.file));
}
BENCHMARK (BM_PresetRootReader_WholeTreeOfTheSameFile)->Unit (benchmark::kMillisecond);
