#include "BinaryData.h"
#include "engine/processor/FileManager.h"
#include "library/Preset.h"
#include "library/PresetManager.h"
#include "bench/support/HeapInUse.h"

#include <benchmark/benchmark.h>

namespace
{
/** The "Presets" folder filled with packs of copies of the embedded default preset
    (24 KB, the size of a saved preset), each under its own name and uuid; emptied
    again when it goes. A preset of `bytes` is padded with a long root attribute. */
struct PresetLibrary
{
    PresetLibrary (int packs, int presetsPerPack, juce::int64 bytes = 0)
    {
        clear();
        auto text = juce::String::fromUTF8 (BinaryData::defaultpreset_rumx, BinaryData::defaultpreset_rumxSize);
        if (bytes > 0)
            text = text.replaceFirstOccurrenceOf (
                " favorited=\"0\"",
                " favorited=\"0\" notes=\"" + juce::String::repeatedString ("x", (int) bytes - 64 - text.length()) + "\"");
        const juce::String uuid ("00000000-0000-4000-8000-000000000001");
        for (int p = 0; p < packs; ++p)
        {
            const auto folder = root().getChildFile ("Pack " + juce::String (p).paddedLeft ('0', 5));
            folder.createDirectory();
            folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + folder.getFileName() + "\"/>");
            for (int i = 0; i < presetsPerPack; ++i)
            {
                const auto name = (i % 2 == 0 ? "Bass " : "Lead ") + juce::String (p * presetsPerPack + i);
                folder.getChildFile (name + ".rumx")
                    .replaceWithText (text.replaceFirstOccurrenceOf (uuid, juce::Uuid().toDashedString()));
            }
        }
    }
    ~PresetLibrary() { clear(); }

    static juce::File root() { return FileManager::getInstance()->presetsFolder; }
    static void clear()
    {
        for (const auto& child : root().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            child.deleteRecursively();
    }
};

/** Scans the library once per iteration; reports what the scan keeps. */
void scan (benchmark::State& state, const PresetLibrary&)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PresetManager presets;
    for (auto _ : state)
    {
        presets.scanPresetFolder();
        benchmark::DoNotOptimize (presets.allPacks.size());
    }
    size_t listed = 0;
    for (const auto& pack : presets.allPacks)
        listed += pack->presets.size();
    state.counters["packs"] = (double) presets.allPacks.size();
    state.counters["presets"] = (double) listed;

    // What the list holds: the heap with it, less the heap once it is gone.
    const auto withList = heapBytesInUse();
    presets.allPacks.clear();
    state.counters["bytesHeld"] = withList - heapBytesInUse();
}
} // namespace

// The library at its bounds: a thousand packs (of one preset each)...
static void BM_PresetManager_ScanAThousandPacks (benchmark::State& state)
{
    const PresetLibrary library (1000, 1);
    scan (state, library);
}
BENCHMARK (BM_PresetManager_ScanAThousandPacks)->Unit (benchmark::kMillisecond)->Iterations (3);

// ...ten thousand presets in a hundred packs...
static void BM_PresetManager_ScanTenThousandPresets (benchmark::State& state)
{
    const PresetLibrary library (100, 100);
    scan (state, library);
}
BENCHMARK (BM_PresetManager_ScanTenThousandPresets)->Unit (benchmark::kMillisecond)->Iterations (3);

// ...the same in one pack...
static void BM_PresetManager_ScanTenThousandPresetsInOnePack (benchmark::State& state)
{
    const PresetLibrary library (1, 10000);
    scan (state, library);
}
BENCHMARK (BM_PresetManager_ScanTenThousandPresetsInOnePack)->Unit (benchmark::kMillisecond)->Iterations (3);

// ...a library past every bound of the scan: 1,100 packs, of which the first thousand
// hold ten presets each (the listed bounds, 1,000 packs and 10,000 presets), 30,000
// more preset files after them by name and 38,900 more folders, so that the walk stops
// at its bound of 40,000 files and 40,000 folders. Those past the bounds are counted,
// never read, so they are left empty.
static void BM_PresetManager_ScanAtTheWalkBounds (benchmark::State& state)
{
    const PresetLibrary library (PresetManager::maxListedPacks, PresetManager::maxListedPresets / PresetManager::maxListedPacks);
    const auto root = PresetLibrary::root();
    for (int p = PresetManager::maxListedPacks; p < 1100; ++p)
    {
        const auto folder = root.getChildFile ("Pack " + juce::String (p).paddedLeft ('0', 5));
        folder.createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + folder.getFileName() + "\"/>");
    }
    const auto first = root.getChildFile ("Pack 00000");
    for (int i = PresetManager::maxListedPresets; i < PresetManager::maxWalkedEntries; ++i)
        first.getChildFile ("Zz " + juce::String (i) + ".rumx").create();
    const auto second = root.getChildFile ("Pack 00001");
    for (int i = 1100; i < PresetManager::maxWalkedEntries; ++i)
        second.getChildFile ("Sub " + juce::String (i)).createDirectory();
    scan (state, library);
}
BENCHMARK (BM_PresetManager_ScanAtTheWalkBounds)->Unit (benchmark::kMillisecond)->Iterations (3);

// ...and a hundred presets each just under the size cap.
static void BM_PresetManager_ScanAHundredPresetsJustUnderTheCap (benchmark::State& state)
{
    const PresetLibrary library (10, 10, Preset::maxFileBytes);
    scan (state, library);
}
BENCHMARK (BM_PresetManager_ScanAHundredPresetsJustUnderTheCap)->Unit (benchmark::kMillisecond)->Iterations (3);

// The filtered list the browser shows, rebuilt for a search over ten thousand presets:
// every preset is looked at, the matching ones go into copies of their packs.
static void BM_PresetManager_FilterTenThousandPresets (benchmark::State& state)
{
    const PresetLibrary library (100, 100);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PresetManager presets;
    presets.scanPresetFolder();
    int keystroke = 0;
    for (auto _ : state)
    {
        presets.searchText = (keystroke++ % 2 == 0) ? "b" : "bass 1";
        presets.updateFilteredList();
        benchmark::DoNotOptimize (presets.filteredPacks.size());
    }
    state.counters["packs"] = (double) presets.filteredPacks.size();
}
BENCHMARK (BM_PresetManager_FilterTenThousandPresets)->Unit (benchmark::kMillisecond);

// The scan and the filtered list of 150 packs nested one inside another, each holding
// 20 presets of the embedded default preset's size (3,000 files, 72 MB): every pack
// lists the presets of the packs inside it too, 226,500 entries in all (target for the
// whole start of the render tool on such a library: under 5 s and 300 MB).
static void BM_PresetManager_ScanPacksNested150Deep (benchmark::State& state)
{
    constexpr int depth = 150, presetsPerPack = 20;
    PresetLibrary::clear();

    const auto text = juce::String::fromUTF8 (BinaryData::defaultpreset_rumx, BinaryData::defaultpreset_rumxSize);
    auto folder = PresetLibrary::root();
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
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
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

    PresetLibrary::clear();
}
BENCHMARK (BM_PresetManager_ScanPacksNested150Deep)->Unit (benchmark::kMillisecond)->Iterations (3);
