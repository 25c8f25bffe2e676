#include "AnimationBenchEditor.h"
#include "ui/effects/WaveshaperCtrls.h"

namespace
{
// One frame of the transfer curve (224 x 121) while sound plays: the sweeping spots
// and the masked glow image (target: under 0.5 ms).
void BM_WaveshaperDisplay_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        WaveshaperCtrls panel (bench.get(), bench.info ("fx1-fx0-Waveshaper1"), true);
        panel.setSize (224, 295);
        panel.display->readValue = [] { return 0.5f; };
        AnimationBenchEditor::frames (state, *panel.display, [&] { panel.display->animationUpdate (0.025); });
    }
}
} // namespace

BENCHMARK (BM_WaveshaperDisplay_Frame)->Unit (benchmark::kMillisecond);
