#include "support/BareProcessor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/programs/BlobMesh.h"
#include "ui/visualisers/programs/BlobRenderProgram.h"

#include <benchmark/benchmark.h>

namespace
{
// A new mesh after a "segments" change (message thread), at the default 128 segments
// and at the 512 cap; the vectors keep their capacity, as in the program.
void BM_BlobMesh_Generate (benchmark::State& state)
{
    BlobMesh mesh;
    const auto segments = (int) state.range (0);

    for (auto _ : state)
    {
        mesh.generate (segments);
        benchmark::DoNotOptimize (mesh.vertexData.data());
    }

    state.SetItemsProcessed (state.iterations() * mesh.getNumVertices());
}

// The values one frame reads and limits before uploading (render thread).
void BM_BlobRenderProgram_FrameValues (benchmark::State& state)
{
    BareProcessor processor;
    BlobRenderProgram program (processor);
    auto tree = makeDefaultBlobConfig();
    program.attachConfig (tree);
    double t = 0.0;

    for (auto _ : state)
    {
        auto values = program.computeFrameValues (t);
        benchmark::DoNotOptimize (values);
        t += 1.0 / 60.0;
    }
}
} // namespace

BENCHMARK (BM_BlobMesh_Generate)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BlobRenderProgram_FrameValues);
