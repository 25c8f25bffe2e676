#include "support/BareProcessor.h"
#include "shared/identifiers/BlobIDs.h"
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
// One message-loop turn of a "segments" drag: ten slider steps change the tree, then the
// loop runs once. The steps coalesce into one mesh rebuild, so a turn costs about one
// BM_BlobMesh_Generate at the final count, not ten.
void BM_BlobRenderProgram_SegmentsDragTurn (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BareProcessor processor;
    BlobRenderProgram program (processor);
    auto tree = makeDefaultBlobConfig();
    program.attachConfig (tree);
    auto geometry = tree.getChildWithName (BlobIDs::GEOMETRY);
    int step = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i, ++step)
            geometry.setProperty (BlobIDs::segments, 120.0 + (double) (step % 17), nullptr);
        program.handleUpdateNowIfNeeded();
    }
}
} // namespace

BENCHMARK (BM_BlobMesh_Generate)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BlobRenderProgram_FrameValues);
BENCHMARK (BM_BlobRenderProgram_SegmentsDragTurn)->Unit (benchmark::kMillisecond);

#include "ui/visualisers/opengl/ContextManager.h"
#include "ui/visualisers/opengl/RenderView.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace
{
using namespace juce::gl;

// Times the view's drawing on the render thread, up to the end of the GPU's work.
class TimedView : public OpenGLUtil::RenderView
{
public:
    void preRender() override { start = std::chrono::steady_clock::now(); }

    void postRender() override
    {
        glFinish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        lastSeconds.store (took.count());
        ++frames;
    }

    std::atomic<int> frames { 0 };
    std::atomic<double> lastSeconds { 0.0 };

private:
    std::chrono::steady_clock::time_point start;
};

// One frame of the default blob filling the main window's 1176 x 808, through a real
// context (on Xvfb: Mesa's llvmpipe). Needs an X display; skipped without one.
void BM_BlobRenderProgram_Frame1176x808 (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no X display");
        return;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Without a window manager X reports harmless errors that would end the process.
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });

    BareProcessor processor;
    BlobRenderProgram program (processor);
    auto tree = makeDefaultBlobConfig();
    program.attachConfig (tree);

    juce::Component window;
    window.setOpaque (true);
    window.setSize (1176, 808);
    TimedView view;
    view.addRenderProgram (&program);

    {
        OpenGLUtil::ContextManager manager;
        manager.attachTo (window);
        manager.addView (view);
        window.addAndMakeVisible (view);
        view.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
        manager.startThreadedRendering (16);

        const auto waitForFrames = [&view] (int count)
        {
            const auto end = juce::Time::getMillisecondCounter() + 20000;

            while (view.frames.load() < count && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            return view.frames.load() >= count;
        };

        if (! waitForFrames (3))
            state.SkipWithError ("no frames drawn");

        for (auto _ : state)
        {
            if (! waitForFrames (view.frames.load() + 1))
            {
                state.SkipWithError ("no frames drawn");
                break;
            }

            state.SetIterationTime (view.lastSeconds.load());
        }

        manager.stopRendering();
        manager.removeView (view);
    }

    window.removeFromDesktop();
}
} // namespace

BENCHMARK (BM_BlobRenderProgram_Frame1176x808)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (60);
