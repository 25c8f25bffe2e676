#pragma once

#include <future>
#include <memory>
#include <vector>

/**
    Builds the engine's large shared tables (circuit-model grids, the oscillators'
    step correction, the decoded noise recordings) on worker threads while the
    processor builds its graph, so start-up does not wait for them one after another.

    Each table is a function-local static or a shared cache that is safe to reach from
    several threads at once: whichever caller comes first builds it, the others wait
    for that one build and get the same table, to the bit. The destructor waits for
    every worker (and keeps the noise recordings alive until then, so the modules built
    meanwhile find them decoded). Message thread only: made and destroyed inside the
    processor's constructor.
*/
class TableWarmup
{
public:
    TableWarmup();
    ~TableWarmup();

    TableWarmup (const TableWarmup&) = delete;
    TableWarmup& operator= (const TableWarmup&) = delete;

private:
    std::vector<std::future<void>> workers;
    std::shared_ptr<const void> noiseRecordings; // written by its worker, read by no one
};
