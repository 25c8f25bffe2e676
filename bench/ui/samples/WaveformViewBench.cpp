/*
 * Times software painting of a waveform view into an off-screen image. A processor and editor are
 * built first, then the view is given a synthetic decaying stereo signal, and its visible range is
 * written straight into its fields. Each timed pass paints the whole view over a black fill in the
 * same image.
 */
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "engine/processor/ParamManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/WaveformView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// A repaint of the sample editor's waveform (800 x 117) showing a 20 s stereo sample
// at 48 kHz at zoom 0.9, with the markers at 0.1 and 0.8 so all three strips draw
// (target: under 2 ms median).
void BM_WaveformView_Repaint20sStereo (benchmark::State& state)
{
    // Declared first so that it is destroyed last: the processor and editor need JUCE's message
    // manager from construction to teardown.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& rumblixEditor = dynamic_cast<RumblixAudioProcessorEditor&> (*editor);

    {
        constexpr int frames = 20 * 48000;
        juce::AudioBuffer<float> audio (2, frames + 4);
        // Channel 1 runs at twice the frequency of channel 0, and both decay from a peak of 0.7 to
        // about 0.26 (0.7 / e) at the end.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.7f * std::sin (0.01f * (float) i * (float) (c + 1)) * std::exp (-(float) i / (float) frames));

        for (auto [id, value] : { std::pair { "synth0-voice0-Sampler1-start", 0.1f }, std::pair { "synth0-voice0-Sampler1-end", 0.8f } })
            if (auto* p = processor.getParamManager().getParameter (id))
                p->setValueNotifyingHost (value);

        WaveformView view (rumblixEditor);
        view.setSize (800, 117);
        view.setSampleAudio (audio, frames, 48000.0);
        // These four fields must agree: 19 - 1 gives the 18 s length, and 18 of 20 s is the 0.9
        // zoom.
        view.visibleStart = 1.0f;
        view.visibleEnd = 19.0f;
        view.visibleLength = 18.0f;
        view.zoom = 0.9f;

        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            view.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
        view.playPositionOverlay.stopTimer();
    }
}
} // namespace

BENCHMARK (BM_WaveformView_Repaint20sStereo)->Unit (benchmark::kMillisecond);
