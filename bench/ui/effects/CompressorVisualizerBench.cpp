#include "AnimationBenchEditor.h"
#include "ui/effects/CompressorCtrls.h"

namespace
{
// One frame of the compressor history (224 x 189): scroll, draw the new column and
// paint (target: under 0.5 ms).
void BM_CompressorVisualizer_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        CompressorCtrls panel (bench.get(), bench.info ("fx1-fx0-Compressor1"), true);
        panel.setSize (224, 295);
        float t = 0.0f;
        panel.visualiser->readValue = [&t] (const juce::String& id) {
            return id.endsWith ("maxRMS") ? -20.0f + 10.0f * std::sin (t) : -6.0f - 4.0f * std::sin (t);
        };
        AnimationBenchEditor::frames (state, *panel.visualiser, [&] {
            t += 0.1f;
            panel.visualiser->timerCallback();
        });
    }
}
} // namespace

BENCHMARK (BM_CompressorVisualizer_Frame)->Unit (benchmark::kMillisecond);
