#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/About.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// A full software repaint of the about page at zoom 0.9, as the settings tab shows it
// (1038 x 579 at the base size): the picture scaled to its area, the texts, the logo
// and both buttons (target: under 4 ms median).
void BM_About_FullRepaintAtZoom90 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    {
        About about (dynamic_cast<RumblixAudioProcessorEditor&> (*editor));
        about.setSize (1038, 579);

        constexpr float zoom = 0.9f;
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1038 * zoom), juce::roundToInt (579 * zoom), true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            g.fillAll (ThemePalette::windowBackground);
            about.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (300, 300));
        }
    }
    editor.reset();
}
BENCHMARK (BM_About_FullRepaintAtZoom90)->Unit (benchmark::kMillisecond);
} // namespace
