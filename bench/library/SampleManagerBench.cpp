#include "BoundSampleLibrary.h"
#include "bench/support/HeapInUse.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"

#include <benchmark/benchmark.h>

// Loading the sample list from a damaged database of 1,000,000 small rows, of which the
// list keeps its bound (target for the whole start of the render tool on such a
// database: under 3 s and 400 MB).
static void BM_SampleManager_LoadListOfAMillionRows (benchmark::State& state)
{
    auto& database = PersistentStore::getInstance()->database;
    database.run ("DELETE FROM samples", {}, {});
    database.run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) "
                  "INSERT INTO samples (local_path, hash, uuid, midiNote, name, primaryTag, source) "
                  "SELECT '/Imported/' || printf('%07d', x) || '.wav', '', 'u' || x, '36', "
                  "printf('%07d', x) || '.wav', 'Imported', 'user' FROM n",
                  {}, {});

    {
        SampleManager samples;
        for (auto _ : state)
        {
            samples.loadSampleList (orv::MessageBroadcaster::direct);
            benchmark::DoNotOptimize (samples.getNumSamples());
        }
        state.counters["rows"] = samples.getNumSamples();
    }

    database.run ("DELETE FROM samples", {}, {});
}
BENCHMARK (BM_SampleManager_LoadListOfAMillionRows)->Unit (benchmark::kMillisecond)->Iterations (3);

// The lists the library reads from the database at their bound, fifty thousand rows
// (SampleManager::maxListedSamples): the sample list (argument: bytes of "tags" text in
// each row, which the list keeps cut like a name), the favourites, and the tag names.
// "heapMB" is what the result keeps. Targets: each under 1 s, the list under 30 MB.
static void BM_SampleManager_LoadListAtTheBound (benchmark::State& state)
{
    const BoundSampleLibrary library (SampleManager::maxListedSamples, false, (int) state.range (0));
    SampleManager samples;
    for (auto _ : state)
    {
        state.PauseTiming();
        samples.sampleList.clear();
        samples.sampleList.shrink_to_fit();
        const auto before = heapBytesInUse();
        state.ResumeTiming();
        samples.loadSampleList (orv::MessageBroadcaster::direct);
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
    }
    state.counters["rows"] = samples.getNumSamples();
}
BENCHMARK (BM_SampleManager_LoadListAtTheBound)->Arg (0)->Arg (4096)->Unit (benchmark::kMillisecond)->Iterations (3);

// Favourites: argument the rows beyond the bound (0: the list holds the whole table and
// gives them; 1: the list is cut and they are read from the table).
static void BM_SampleManager_FavouritesAtTheBound (benchmark::State& state)
{
    const BoundSampleLibrary library (SampleManager::maxListedSamples + (int) state.range (0), false, 4096);
    SampleManager samples;
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        const auto favourites = samples.getFavouriteSamples();
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
        state.counters["rows"] = (double) favourites.size();
    }
}
BENCHMARK (BM_SampleManager_FavouritesAtTheBound)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);

// Tag names at their own bound (SampleManager::maxListedTags): argument the tags stored
// beyond the 50,001 of the samples (a million rows for a damaged table); the first
// 2,000 are listed.
static void BM_SampleManager_TagsAtTheBound (benchmark::State& state)
{
    BoundSampleLibrary library (SampleManager::maxListedSamples, false);
    library.addTags ((int) state.range (0));
    SampleManager samples;
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        const auto names = samples.getTagNames();
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
        state.counters["tags"] = names.size();
    }
}
BENCHMARK (BM_SampleManager_TagsAtTheBound)->Arg (0)->Arg (1000000)->Unit (benchmark::kMillisecond)->Iterations (3);

// The ten recent samples from a table of a million uses ("recent_samples" keeps every
// use; a million, 45 MB, is decades of daily use, and the file's bound of 256 MB holds about
// five million). Read at each rebuild of a sample menu, so that a chooser opened over
// such a table takes it on top of the rest. Target: under 500 ms.
static void BM_SampleManager_RecentSamplesOfAMillionUses (benchmark::State& state)
{
    BoundSampleLibrary library (SampleManager::maxListedSamples, false);
    library.addRecentUses (1000000, SampleManager::maxListedSamples);
    SampleManager samples;
    for (auto _ : state)
    {
        const auto recent = samples.getRecentSamples();
        state.counters["rows"] = (double) recent.size();
    }
}
BENCHMARK (BM_SampleManager_RecentSamplesOfAMillionUses)->Unit (benchmark::kMillisecond)->Iterations (3);
