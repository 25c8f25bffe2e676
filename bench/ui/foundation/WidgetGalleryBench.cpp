#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "support/WidgetGallery.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// A full software repaint of the page holding one of each foundation widget in its
// states, as the editor's window would paint it (target: under 3 ms).
void BM_WidgetGallery_Repaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& rumblixEditor = dynamic_cast<RumblixAudioProcessorEditor&> (*editor);

    {
        rumblix::test::WidgetGallery gallery (rumblixEditor);
        juce::Image image (juce::Image::ARGB, gallery.getWidth(), gallery.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            gallery.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }
}
} // namespace

BENCHMARK (BM_WidgetGallery_Repaint)->Unit (benchmark::kMillisecond);
