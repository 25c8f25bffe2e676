#include "AnimationBenchEditor.h"
#include "ui/effects/TapeDriveCtrls.h"

namespace
{
// One frame of the cassette deck (224 x 108) with its turning cogs and full wobble
// (target: under 0.5 ms).
void BM_TapeAnimation_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        TapeDriveCtrls panel (bench.get(), bench.info ("fx1-fx0-TapeDrive1"), true);
        panel.setSize (224, 295);
        AnimationBenchEditor::frames (state, panel.animation, [&] { panel.animation.advanceWithOutput (0.025, 0.7f); });
    }
}
} // namespace

BENCHMARK (BM_TapeAnimation_Frame)->Unit (benchmark::kMillisecond);
