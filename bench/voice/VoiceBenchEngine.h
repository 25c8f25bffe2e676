#pragma once

#include "support/GraphTestProcessor.h"

#include <benchmark/benchmark.h>

/** The real parameter tree, nodes and graph for the voice-module benchmarks, built
    once per process and prepared at 48 kHz with 64-sample blocks. They are kept until
    the process ends: torn down among the other static objects at exit, JUCE's shutdown
    crashed. */
inline GraphTestProcessor& voiceBenchEngine()
{
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* engine = new GraphTestProcessor();
    static const bool prepared = [] {
        engine->prepareAll (48000.0, 64);
        return true;
    }();
    juce::ignoreUnused (juceInitialiser, prepared);
    return *engine;
}

/** Fills an input node with a signal of 128 samples. */
template <typename Signal>
void fillVoiceBenchInput (GraphTestProcessor& engine, const juce::String& port, Signal signal)
{
    auto* node = engine.nodeManager.findNode (port);
    for (int i = 0; i < node->buffer.getNumSamples(); ++i)
        node->buffer.setSample (0, i, signal (i));
}

/** Times one module's process over 64-sample blocks. */
inline void runVoiceBench (benchmark::State& state, ModuleBase& module)
{
    for (auto _ : state)
    {
        module.process (64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 64);
}
