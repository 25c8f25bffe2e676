#include "engine/processor/FileManager.h"
#include "library/PresetManager.h"
#include "BinaryData.h"

#include <benchmark/benchmark.h>

namespace
{
void clearPresets (const juce::File& root)
{
    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

// The scan and the filtered list of 150 packs nested one inside another, each holding
// 20 presets of the embedded default preset's size (3,000 files, 72 MB): every pack
// lists the presets of the packs inside it too, 226,500 entries in all (target for the
// whole start of the render tool on such a library: under 5 s and 300 MB).
void BM_PresetManager_ScanPacksNested150Deep (benchmark::State& state)
{
    constexpr int depth = 150, presetsPerPack = 20;
    const auto root = FileManager::getInstance()->presetsFolder;
    clearPresets (root);

    const auto text = juce::String::createStringFromData (BinaryData::defaultpreset_rumx, BinaryData::defaultpreset_rumxSize);
    auto folder = root;
    for (int level = 1; level <= depth; ++level)
    {
        const auto name = "Pack " + juce::String (level).paddedLeft ('0', 3);
        folder = folder.getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + name + "\"/>");
        for (int i = 0; i < presetsPerPack; ++i)
            folder.getChildFile ("Bass " + juce::String (level * presetsPerPack + i) + ".rumx")
                .replaceWithText (text.replace ("00000000-0000-4000-8000-000000000001", juce::Uuid().toDashedString()));
    }

    {
        PresetManager presets;
        for (auto _ : state)
        {
            presets.scanPresetFolder();
            presets.updateFilteredList();
            benchmark::DoNotOptimize (presets.filteredPacks.size());
        }

        size_t listed = 0;
        for (const auto& pack : presets.allPacks)
            listed += pack->presets.size();
        state.counters["packs"] = (double) presets.allPacks.size();
        state.counters["listed"] = (double) listed;
    }

    clearPresets (root);
}
BENCHMARK (BM_PresetManager_ScanPacksNested150Deep)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
