#include "bench/support/HeapInUse.h"
#include "library/GuardedImageReader.h"
#include "library/PresetPack.h"
#include "ui/browser/PackPictureCache.h"

#include <benchmark/benchmark.h>

namespace
{
/** Pack pictures at the largest side read, each in a file of its own so that every
    one is a first draw for the cache. */
struct LargePictureFiles
{
    explicit LargePictureFiles (int count, int side = GuardedImageReader::maxSide)
    {
        juce::Image image (juce::Image::RGB, side, side, false);
        image.clear ({ 0, 0, side / 2, side }, juce::Colours::orange);
        image.clear ({ side / 2, 0, side / 2, side }, juce::Colours::teal);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        folder.createDirectory();
        for (int i = 0; i < count; ++i)
        {
            const auto file = folder.getChildFile ("pack_rectangle_" + juce::String (i) + ".png");
            file.replaceWithData (out.getData(), out.getDataSize());
            pictures.push_back ({ file, side, side });
        }
    }
    ~LargePictureFiles() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("rumblix-bench-pictures", {}, false);
    std::vector<PresetPack::Picture> pictures;
};
} // namespace

// The first draw of a pack tile whose picture is at the largest side read: the picture
// is decoded and shrunk to the tile's box at the largest zoom, and only that is kept.
static void BM_PackPictureCache_FirstDrawOfATilePictureAtTheCap (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    constexpr int draws = 5;
    const LargePictureFiles files (draws);
    size_t next = 0;
    const auto before = heapBytesInUse();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (PackPictureCache::get (files.pictures[next++ % draws], 144.0f, 64.0f));
        state.PauseTiming();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // one picture at the cap per turn
        state.ResumeTiming();
    }
    state.counters["bytesHeldPerPicture"] = (heapBytesInUse() - before) / draws;
    PackPictureCache::deleteInstance();
}
BENCHMARK (BM_PackPictureCache_FirstDrawOfATilePictureAtTheCap)->Unit (benchmark::kMillisecond)->Iterations (5);

// One turn of the message loop at its decode budget: pictures of 1024 x 1024 that fill
// it together, all decoded in that turn (one past it waits for the next).
static void BM_PackPictureCache_TurnAtTheDecodeBudget (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    constexpr int side = 1024;
    const int perTurn = (int) (PackPictureCache::decodeBudgetPixels / (side * side));
    const LargePictureFiles files (perTurn * 3, side);
    int turn = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < perTurn; ++i)
            benchmark::DoNotOptimize (PackPictureCache::get (files.pictures[(size_t) (turn * perTurn + i)], 144.0f, 64.0f));
        ++turn;
        state.PauseTiming();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // the turn ends
        state.ResumeTiming();
    }
    state.counters["picturesPerTurn"] = perTurn;
    PackPictureCache::deleteInstance();
}
BENCHMARK (BM_PackPictureCache_TurnAtTheDecodeBudget)->Unit (benchmark::kMillisecond)->Iterations (3);
