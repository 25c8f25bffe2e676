#include "engine/processor/FileManager.h"
#include "library/ArchiveExtractor.h"
#include "library/UniqueTempFolder.h"
#include "support/MadeContentStream.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <sys/resource.h>

namespace
{
/** A pack archive of entries entries of entryBytes each, the first randomBytes of each
    noise, in the system's temporary folder; removed with the object. */
struct BoundArchive
{
    BoundArchive (int entries, juce::int64 entryBytes, juce::int64 randomBytes)
    {
        juce::ZipFile::Builder builder;
        for (int i = 0; i < entries; ++i)
            builder.addEntry (new rumblix::test::MadeContentStream (entryBytes, randomBytes), 1,
                              "entry" + juce::String (i) + ".wav", {});
        juce::FileOutputStream out (file);
        builder.writeToStream (out, nullptr);
    }
    ~BoundArchive() { file.deleteFile(); }

    const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("rumblix-bench-archive", ".rumxpack", false);
};

/** Unpacks the archive into a working folder below the data folder, as an import does,
    once per iteration; reports the entries, the bytes and the process's peak memory. */
void unpackEachIteration (benchmark::State& state, const BoundArchive& archive)
{
    const auto parent = FileManager::getInstance()->dataFolder.getChildFile ("Temp").getChildFile ("Import");
    std::optional<UniqueTempFolder> work;
    for (auto _ : state)
    {
        // The working folders are made and removed outside the timing.
        state.PauseTiming();
        work.reset();
        work.emplace (parent, "bench");
        state.ResumeTiming();

        const auto result = ArchiveExtractor::extract (archive.file, work->getFolder());
        if (result.failed())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
    }
    work.reset();

    juce::ZipFile zip (archive.file);
    state.counters["entries"] = zip.getNumEntries();
    state.counters["MB"] = (double)ArchiveExtractor::declaredBytes (archive.file) / (1024.0 * 1024.0);
    rusage usage{};
    ::getrusage (RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = (double)usage.ru_maxrss / 1024.0;
}
} // namespace

// The most entries an archive may hold (10,000), each a small sample of 4 KB.
static void BM_ArchiveExtractor_EntriesAtTheBound (benchmark::State& state)
{
    const BoundArchive archive (ArchiveExtractor::Limits().maxEntries, 4096, 4096);
    unpackEachIteration (state, archive);
}
BENCHMARK (BM_ArchiveExtractor_EntriesAtTheBound)->Unit (benchmark::kMillisecond)->Iterations (2);

// The most an archive may unpack to (1 GB), in 16 samples of 64 MB: enough noise in
// each that the archive is over a hundredth of that, as the cap wants.
static void BM_ArchiveExtractor_BytesAtTheBound (benchmark::State& state)
{
    const auto total = ArchiveExtractor::Limits().maxTotalBytes;
    const BoundArchive archive (16, total / 16, 768 * 1024);
    unpackEachIteration (state, archive);
}
BENCHMARK (BM_ArchiveExtractor_BytesAtTheBound)->Unit (benchmark::kMillisecond)->Iterations (2);
