#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/MasterEQDisplay.h"
#include "ui/synth/TonePanel.h"

#include <benchmark/benchmark.h>

namespace
{
/** An editor painting in software for the run; the user's setting goes back after. */
struct SoftwareEditor
{
    SoftwareEditor()
    {
        previous = settings().getProperty (SettingsIDs::disableOpenGL);
        settings().setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        editor.reset (dynamic_cast<RumblixAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }
    ~SoftwareEditor()
    {
        editor.reset();
        if (previous.isVoid())
            settings().removeProperty (SettingsIDs::disableOpenGL, nullptr);
        else
            settings().setProperty (SettingsIDs::disableOpenGL, previous, nullptr);
    }
    juce::ValueTree& settings() { return processor.getSettingsManager().state; }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    std::unique_ptr<RumblixAudioProcessorEditor> editor;
    juce::var previous;
};

// A full software repaint of the tone card (624 x 312 at zoom 1) at the zoom given in
// tenths (target: under 4 ms at 0.9).
void BM_TonePanel_FullRepaint (benchmark::State& state)
{
    SoftwareEditor rig;
    TonePanel panel (*rig.editor);
    panel.setSize (624, 312);
    const float zoom = (float) state.range (0) / 10.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (624 * zoom), juce::roundToInt (312 * zoom), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

// One 20 ms tick of the master EQ display while nothing changes: three coefficient
// sets rebuilt and compared, no repaint (target: under 20 us).
void BM_MasterEQDisplay_SteadyTick (benchmark::State& state)
{
    SoftwareEditor rig;
    MasterEQDisplay display (*rig.editor);
    display.setSize (512, 198);
    display.updateResponses();

    for (auto _ : state)
        display.updateResponses();
    state.counters["redraws"] = display.getPlotter().getRepaintRequests();
}
} // namespace

BENCHMARK (BM_TonePanel_FullRepaint)->Arg (10)->Arg (9)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MasterEQDisplay_SteadyTick)->Unit (benchmark::kMicrosecond);
