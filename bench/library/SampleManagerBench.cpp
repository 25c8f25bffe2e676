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
