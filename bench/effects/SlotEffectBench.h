#pragma once

#include "support/GraphTestProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

/** Drives one slot effect of the full graph on 64-sample blocks at 48 kHz: the
    parameters given are set, pair A (in0/in1) carries a 40 Hz sine at half scale and
    pair B (in2/in3) a quieter 120 Hz one. Items are samples per channel of a stereo
    pair, so items per second compare directly with a per-sample-per-channel budget. */
class SlotEffectBench
{
public:
    SlotEffectBench (const char* moduleId, std::initializer_list<std::pair<const char*, float>> settings)
        : id (moduleId)
    {
        module = engine.graph.getModule (moduleId);
        for (const auto& [name, value] : settings)
        {
            auto* p = engine.paramManager.getParameter (module->getInfo().getParamID (name));
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        engine.prepareAll (48000.0, blockSize);

        // Whole cycles of both sines fit the 1200-sample loop.
        for (size_t c = 0; c < 4; ++c)
        {
            auto& x = cycle[c];
            x.resize (cycleLength + blockSize);
            const float hz = c < 2 ? 40.0f : 120.0f, amplitude = c < 2 ? 0.5f : 0.2f;
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = amplitude * std::sin (6.2831855f * hz * static_cast<float> (i % cycleLength) / 48000.0f);
            inputs[c] = engine.nodeManager.findNode (nodeId (inputNames[c]))->buffer.getWritePointer (0);
        }
    }

    void feed (const char* port, float value) { engine.feed (nodeId (port), value); }
    /** Feeds silence instead of the sine on input channel c (0-3). */
    void silence (size_t c) { std::fill (cycle[c].begin(), cycle[c].end(), 0.0f); }

    void run (benchmark::State& state)
    {
        size_t position = 0;
        for (auto _ : state)
        {
            for (size_t c = 0; c < 4; ++c)
                std::copy (cycle[c].data() + position, cycle[c].data() + position + blockSize, inputs[c]);
            position = (position + blockSize) % cycleLength;

            module->process (blockSize);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize * 2);
    }

    static constexpr int blockSize = 64;
    static constexpr size_t cycleLength = 1200;

private:
    juce::String nodeId (const char* port) const { return juce::String (id) + "-" + port; }

    static constexpr const char* inputNames[4] = { "in0", "in1", "in2", "in3" };

    GraphTestProcessor engine;
    const char* id;
    ModuleBase* module = nullptr;
    std::vector<float> cycle[4];
    float* inputs[4] = {};
};
