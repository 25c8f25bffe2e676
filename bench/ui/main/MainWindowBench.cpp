#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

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
} // namespace

BENCHMARK (BM_MainWindow_FullRepaint)->Arg (10)->Arg (9)->Unit (benchmark::kMillisecond);
