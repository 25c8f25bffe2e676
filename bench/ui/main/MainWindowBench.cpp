#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/main/TopBarMacroPage.h"

#include <benchmark/benchmark.h>

namespace
{
// A full software repaint of the editor on the synth page, its main window drawn at
// the zoom given in tenths (target: under 8 ms median at 1176 x 808 and at 0.9).
void BM_MainWindow_FullRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    auto& settings = processor.getSettingsManager().state;
    const auto previousZoom = settings.getProperty (SettingsIDs::interfaceZoom);
    const auto previousPanel = settings.getProperty (SettingsIDs::openPanel);
    const auto previousOpenGL = settings.getProperty (SettingsIDs::disableOpenGL);
    settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    settings.setProperty (SettingsIDs::interfaceZoom, (double) state.range (0) / 10.0, nullptr);
    settings.setProperty (SettingsIDs::openPanel, 0, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        state.counters["width"] = editor->getWidth();

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    // The settings file outlives the run: the user's values go back.
    for (const auto& [id, value] : { std::pair (SettingsIDs::interfaceZoom, previousZoom),
                                     std::pair (SettingsIDs::openPanel, previousPanel),
                                     std::pair (SettingsIDs::disableOpenGL, previousOpenGL) })
        if (value.isVoid())
            settings.removeProperty (id, nullptr);
        else
            settings.setProperty (id, value, nullptr);
}

// One 20 ms tick of the top-bar slide and the repaint it causes: only the area the two
// bars cover before and after the tick is drawn again.
void BM_MainWindow_SlideTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    auto& settings = processor.getSettingsManager().state;
    const auto previousPanel = settings.getProperty (SettingsIDs::openPanel);
    const auto previousOpenGL = settings.getProperty (SettingsIDs::disableOpenGL);
    settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    settings.setProperty (SettingsIDs::openPanel, 0, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& window = dynamic_cast<RumblixAudioProcessorEditor&> (*editor).getMainWindow();
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        int page = 0;

        for (auto _ : state)
        {
            if (!window.isTimerRunning())
            {
                state.PauseTiming();
                page = 1 - page;
                settings.setProperty (SettingsIDs::openPanel, page, nullptr);
                state.ResumeTiming();
            }
            juce::RectangleList<int> dirty (window.topBar->getBounds());
            dirty.add (window.topBarMacroPage->getBounds());
            window.animationUpdate (0.02);
            dirty.add (window.topBar->getBounds());
            dirty.add (window.topBarMacroPage->getBounds());

            juce::Graphics g (image);
            g.reduceClipRegion (dirty);
            window.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    for (const auto& [id, value] : { std::pair (SettingsIDs::openPanel, previousPanel),
                                     std::pair (SettingsIDs::disableOpenGL, previousOpenGL) })
        if (value.isVoid())
            settings.removeProperty (id, nullptr);
        else
            settings.setProperty (id, value, nullptr);
}
} // namespace

BENCHMARK (BM_MainWindow_SlideTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MainWindow_FullRepaint)->Arg (10)->Arg (9)->Unit (benchmark::kMillisecond);
