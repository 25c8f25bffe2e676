#include "bench/support/HeapInUse.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blobeditor/BlobPresetBar.h"

#include <benchmark/benchmark.h>

namespace
{
/** The "Blobs" folder holding copies of the default blob, removed again when it goes. */
struct BlobLibrary
{
    explicit BlobLibrary (int count)
    {
        const auto tree = makeDefaultBlobConfig();
        const auto text = tree.createXml()->toString();
        for (int i = 0; i < count; ++i)
            getBlobsFolder().getChildFile ("Blob " + juce::String (i).paddedLeft ('0', 5) + ".blob").replaceWithText (text);
    }
    ~BlobLibrary() { getBlobsFolder().deleteRecursively(); }
};

template <typename Body>
void withBlobBar (benchmark::State& state, int blobs, Body&& body)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const BlobLibrary library (blobs);
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    {
        auto tree = makeDefaultBlobConfig();
        BlobPresetBar bar (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), tree);
        bar.setSize (330, 64);
        body (bar);
    }
    editor.reset();
    state.counters["blobs"] = blobs;
}
} // namespace

// The blob menu as a click on the name builds it, over a library at the blob bound.
static void BM_BlobPresetBar_BuildMenuOfTheBlobBound (benchmark::State& state)
{
    withBlobBar (state, BlobPresetBar::maxListedBlobs, [&state] (BlobPresetBar& bar)
    {
        for (auto _ : state)
        {
            bar.buildBlobMenu();
            benchmark::DoNotOptimize (&bar);
        }
    });
}
BENCHMARK (BM_BlobPresetBar_BuildMenuOfTheBlobBound)->Unit (benchmark::kMillisecond);

// The same menu over ten times as many files: the rest are left out of it.
static void BM_BlobPresetBar_BuildMenuOfTenTimesTheBlobBound (benchmark::State& state)
{
    withBlobBar (state, 10 * BlobPresetBar::maxListedBlobs, [&state] (BlobPresetBar& bar)
    {
        for (auto _ : state)
        {
            bar.buildBlobMenu();
            benchmark::DoNotOptimize (&bar);
        }
    });
}
BENCHMARK (BM_BlobPresetBar_BuildMenuOfTenTimesTheBlobBound)->Unit (benchmark::kMillisecond);

// The menu shown (a window and a row component per item) and closed again, at the bound.
static void BM_BlobPresetBar_ShowMenuOfTheBlobBound (benchmark::State& state)
{
    // Not an application: JUCE then ignores the X errors of a screen without a window manager.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    withBlobBar (state, BlobPresetBar::maxListedBlobs, [&state] (BlobPresetBar& bar)
    {
        juce::Component window;
        window.setSize (400, 400);
        window.addAndMakeVisible (bar);
        window.addToDesktop (0);
        window.setVisible (true);
        for (auto _ : state)
        {
            bar.showBlobMenu();
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    });
}
BENCHMARK (BM_BlobPresetBar_ShowMenuOfTheBlobBound)->Unit (benchmark::kMillisecond);
