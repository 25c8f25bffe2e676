/*
 * Times how a module gathers its inputs as the number of connections per node grows. The sources
 * are wired up once and never processed, so the loop measures the summing alone.
 */
#include "engine/graph/ModuleBase.h"
#include "engine/graph/Node.h"

#include <benchmark/benchmark.h>

namespace
{
// Serves as both receiver and source; only the sources' outputs are connected.
class SourceModule : public ModuleBase
{
public:
    explicit SourceModule (int id) : ModuleBase (ModuleInfo (id)) { out = addOutput ("out0", "generic"); }
    void init() override {}
    void reset() override {}
    void prepare (double, int) override {}
    void process (int n) override { sumAllInputs (n); }
    orv::AudioBuffer* out = nullptr;
};
} // namespace

// One module with four input nodes, each fed by the given number of sources.
static void BM_ModuleBase_SumInputs64(benchmark::State& state)
{
    const int sourcesPerNode = static_cast<int> (state.range (0));
    SourceModule receiver (15);
    std::vector<std::unique_ptr<SourceModule>> sources;
    // Held by pointer so that a node's address, which the receiver is given, stays the same as the
    // vector grows.
    std::vector<std::unique_ptr<Node>> nodes;

    for (int n = 0; n < 4; ++n)
    {
        nodes.push_back (std::make_unique<Node> ("synth0-voice0-VCA1-in" + juce::String (n)));
        receiver.addInput (nodes.back().get());
        for (int s = 0; s < sourcesPerNode; ++s)
        {
            sources.push_back (std::make_unique<SourceModule> (s % 15));
            // The name pairs node and source, so it is unique: source 1 of node 2 is "2-1".
            nodes.back()->addConnection (std::make_unique<NodeManager::Connection> (
                sources.back()->out, sources.back().get(), juce::String (n) + "-" + juce::String (s)));
        }
    }

    for (auto _ : state)
    {
        receiver.sumAllInputs (64);
        benchmark::DoNotOptimize (nodes.front()->buffer.getReadPointer (0));
    }
    // Items are samples per node, whatever the source count: with 9 sources, a pass covers 36
    // connections but still counts 256 items.
    state.SetItemsProcessed (state.iterations() * 64 * 4);
}
BENCHMARK (BM_ModuleBase_SumInputs64)->Arg (1)->Arg (3)->Arg (9);
