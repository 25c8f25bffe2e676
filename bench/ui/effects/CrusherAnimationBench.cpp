#include "AnimationBenchEditor.h"
#include "ui/effects/CrusherCtrls.h"

namespace
{
// One frame of the stepped sine (224 x 97) at no decimation (a vertex per pixel)
// with the bands glowing (target: under 0.5 ms).
void BM_CrusherAnimation_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        CrusherCtrls panel (bench.get(), bench.info ("fx1-fx0-Crusher1"), true);
        panel.setSize (224, 295);
        panel.animation.readValue = [] { return 0.5f; };
        AnimationBenchEditor::frames (state, panel.animation, [&] { panel.animation.animationUpdate (0.025); });
    }
}
} // namespace

BENCHMARK (BM_CrusherAnimation_Frame)->Unit (benchmark::kMillisecond);
