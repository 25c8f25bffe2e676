#include "AnimationBenchEditor.h"
#include "ui/effects/TubeDistortionCtrls.h"

namespace
{
// One frame of the bolt (224 x 121) while its level swings, so every frame moves the
// drawings (target: under 0.5 ms).
void BM_DistortionAnimation_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        TubeDistortionCtrls panel (bench.get(), bench.info ("fx1-fx0-TubeDistortion1"), true);
        panel.setSize (224, 295);
        float value = 0.0f;
        panel.animation.readValue = [&value] { return value; };
        AnimationBenchEditor::frames (state, panel.animation, [&] {
            value = value > 0.9f ? 0.1f : value + 0.05f;
            panel.animation.timerCallback();
        });
    }
}
} // namespace

BENCHMARK (BM_DistortionAnimation_Frame)->Unit (benchmark::kMillisecond);
