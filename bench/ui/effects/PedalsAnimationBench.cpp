#include "AnimationBenchEditor.h"
#include "ui/effects/PedalsCtrls.h"

namespace
{
// One frame of the pedal drawing (224 x 97) swelling with the output (target: under 0.5 ms).
void BM_PedalsAnimation_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        PedalsCtrls panel (bench.get(), bench.info ("fx1-fx0-Pedals1"), true);
        panel.setSize (224, 295);
        float level = 0.0f;
        AnimationBenchEditor::frames (state, panel.animation, [&] {
            level = level > 1.0f ? 0.0f : level + 0.01f;
            panel.animation.updateWithOutput (level);
        });
    }
}
} // namespace

BENCHMARK (BM_PedalsAnimation_Frame)->Unit (benchmark::kMillisecond);
