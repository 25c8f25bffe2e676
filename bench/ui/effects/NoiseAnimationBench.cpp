#include "AnimationBenchEditor.h"
#include "engine/processor/ParamManager.h"
#include "ui/effects/NoiseCtrls.h"

namespace
{
// One frame of the noise cloud (224 x 107) at full Amount and a loud output: 1000
// particles (target: under 0.5 ms).
void BM_NoiseAnimation_Frame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AnimationBenchEditor bench;
    {
        auto& params = bench.processor.getParamManager();
        for (const char* id : { "fx1-fx0-Noise1-amount", "fx1-fx0-Noise1-on", "fx1-fx0-Noise1-drywetCh0" })
            params.getParameter (id)->setValueNotifyingHost (1.0f);
        NoiseCtrls panel (bench.get(), bench.info ("fx1-fx0-Noise1"), true, 1u);
        panel.setSize (224, 295);
        AnimationBenchEditor::frames (state, panel.animation, [&] { panel.animation.updateWithOutput (0.8f); });
    }
}
} // namespace

BENCHMARK (BM_NoiseAnimation_Frame)->Unit (benchmark::kMillisecond);
