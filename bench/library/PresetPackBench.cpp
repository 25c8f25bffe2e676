#include "engine/processor/FileManager.h"
#include "library/PresetPack.h"
#include "bench/support/HeapInUse.h"

#include <benchmark/benchmark.h>

namespace
{
/** A pack folder whose "pack.xml" is just under the manifest cap, through one long
    attribute that the pack does not keep. */
struct LargeManifestPack
{
    explicit LargeManifestPack (juce::int64 bytes)
    {
        folder.createDirectory();
        const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACK name=\"Large\" color=\"ffd4a017\" notes=\"";
        folder.getChildFile ("pack.xml")
            .replaceWithText (head + juce::String::repeatedString ("x", (int) bytes - 64 - head.length()) + "\"/>\n");
    }
    ~LargeManifestPack() { folder.deleteRecursively(); }

    const juce::File folder = FileManager::getInstance()->presetsFolder.getChildFile ("Large Manifest");
};
} // namespace

// What the scan pays for one pack whose manifest is just under the cap; the scan pays it
// once per pack of the library.
static void BM_PresetPack_ManifestJustUnderTheCap (benchmark::State& state)
{
    const LargeManifestPack pack (PresetPack::maxManifestBytes);
    const auto before = heapBytesInUse();
    for (auto _ : state)
    {
        const PresetPack read (pack.folder, false);
        benchmark::DoNotOptimize (read.name);
    }
    state.counters["bytesHeld"] = heapBytesInUse() - before;
}
BENCHMARK (BM_PresetPack_ManifestJustUnderTheCap)->Unit (benchmark::kMillisecond);
