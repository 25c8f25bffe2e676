/*
 * Times the sampler in two ways: rendering 64-sample blocks of a looped noise sample, and updating
 * its loop points on a longer one. Each benchmark builds its own SamplerBenchSetup, sets the loop
 * parameters through set and only then enters its loop, so creating the noise is not timed.
 */
#include "engine/voice/Sampler.h"
#include "support/GraphTestProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** A voice graph whose sampler holds a stereo noise sample at 48 kHz and plays it looped. */
struct SamplerBenchSetup
{
    explicit SamplerBenchSetup (double seconds)
    {
        sampler.prepare (48000.0, 64);

        orv::Sample sample;
        const int length = static_cast<int> (48000.0 * seconds);
        // Four frames more than sample.length are allocated and filled with noise too, so a read
        // just past the end still finds valid data.
        sample.audio = std::make_unique<juce::AudioBuffer<float>> (2, length + 4);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length + 4; ++i)
                sample.audio->setSample (c, i, random.nextFloat() - 0.5f);
        sample.length = length;
        sample.sampleRate = 48000.0;
        sample.rootNote = 60;
        sample.rootFrequency = 261.6256;
        sample.descriptor.midiNote = "60";
        sampler.setSample (sample);
    }

    void set (const char* name, float value)
    {
        auto* param = engine.paramManager.getParameter (sampler.getInfo().getParamID (name));
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Declaration order matters: JUCE must be initialised before the engine is built and released
    // after it, and the sampler reference is taken from the finished engine.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    GraphTestProcessor engine;
    orv::Sampler& sampler { engine.module<orv::Sampler> ("synth0-voice0-Sampler1") };
};
} // namespace

static void BM_Sampler_Process64 (benchmark::State& state)
{
    SamplerBenchSetup setup (10.0);
    setup.set ("keyfollow", 1.0f);
    setup.set ("loop_start", 0.2f);
    setup.set ("loop_end", 0.8f);
    setup.set ("loop_on", 1.0f);
    setup.engine.feed ("synth0-voice0-Sampler1-keyfollow_in", 0.1f);
    setup.engine.feed ("synth0-voice0-Sampler1-trigger_in", 3.0f);
    // One untimed block sees trigger 3; the input then drops to 2, so the timed blocks do not see
    // the 3 again.
    setup.sampler.process (64);
    setup.engine.feed ("synth0-voice0-Sampler1-trigger_in", 2.0f);

    const float* out = setup.sampler.getOutput ("out0")->getReadPointer (0);
    for (auto _ : state)
    {
        setup.sampler.process (64);
        benchmark::DoNotOptimize (out[63]);
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_Sampler_Process64);

/** The worst loop crossfade: 20 s at 48 kHz, loop over the second half, full crossfade
    (480000 samples per channel written back and baked again per marker change). */
static void BM_Sampler_LoopRebakeTwentySeconds (benchmark::State& state)
{
    SamplerBenchSetup setup (20.0);
    setup.set ("loop_start", 0.5f);
    setup.set ("loop_end", 1.0f);
    setup.set ("cross_fade_amt", 1.0f);
    setup.set ("loop_on", 1.0f);

    for (auto _ : state)
    {
        // The lock is taken and released in each iteration, so its small cost is part of the
        // result.
        const juce::ScopedLock lock (setup.sampler.getSampleLock());
        setup.sampler.updatePoints();
    }
}
BENCHMARK (BM_Sampler_LoopRebakeTwentySeconds)->Unit (benchmark::kMicrosecond);
