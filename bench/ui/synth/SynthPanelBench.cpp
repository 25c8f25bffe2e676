/*
 * Times painting a whole synth page into an off-screen image, at a scale taken from the
 * benchmark's argument. The OpenGL setting is saved and overridden before the editor is created,
 * and put back once page and editor are gone. Only the painting is timed; the image is allocated
 * once and reused.
 */
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/SynthPanel.h"

#include <benchmark/benchmark.h>

namespace
{
// A full software repaint of the synth page at 1120 x 752 (OpenGL off), drawn at the
// zoom given in tenths: 10 straight, 9 through the default 0.9 transform (target: 12 ms
// at 0.9).
void BM_SynthPanel_FullRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    auto& settings = processor.getSettingsManager().state;
    const auto previousOpenGL = settings.getProperty (SettingsIDs::disableOpenGL);
    settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& ed = dynamic_cast<RumblixAudioProcessorEditor&> (*editor);
        SynthPanel page (ed);
        page.setBounds (0, 0, 1120, 752);
        const float zoom = (float) state.range (0) / 10.0f;
        // Rounded up so that a partly covered last row or column still has pixels: at 0.9 the size
        // is 1008 x 677, from 676.8.
        juce::Image image (juce::Image::ARGB, (int) std::ceil (1120.0f * zoom), (int) std::ceil (752.0f * zoom), true);
        state.counters["zoom"] = zoom;

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            page.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    // A void value means the property was absent, so it is removed again rather than stored as an
    // empty value.
    if (previousOpenGL.isVoid())
        settings.removeProperty (SettingsIDs::disableOpenGL, nullptr);
    else
        settings.setProperty (SettingsIDs::disableOpenGL, previousOpenGL, nullptr);
}
} // namespace

BENCHMARK (BM_SynthPanel_FullRepaint)->Arg (10)->Arg (9)->Unit (benchmark::kMillisecond);
