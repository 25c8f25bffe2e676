#pragma once

#include "engine/graph/ModuleBase.h"

/** A module with no DSP of its own: one output "out0" the test writes directly. */
class StubModule : public ModuleBase
{
public:
    explicit StubModule (int catalogueId = 0) : ModuleBase (ModuleInfo (catalogueId))
    {
        out = addOutput ("out0", "generic");
        init();
    }

    explicit StubModule (const ModuleInfo& info) : ModuleBase (info)
    {
        out = addOutput ("out0", "generic");
        init();
    }

    void init() override {}
    void reset() override {}
    void prepare (double rate, int) override
    {
        sampleRate = rate;
        sampleDuration = 1.0 / rate;
    }
    void process (int numSamples) override
    {
        sumAllInputs (numSamples);
        ++processCalls;
    }
    void processBypassed (int) override { ++bypassedCalls; }

    /** Fills the output with a constant. */
    void fill (float value)
    {
        for (int i = 0; i < out->getNumSamples(); ++i)
            out->setSample (0, i, value);
    }

    orv::AudioBuffer* out = nullptr;
    int processCalls = 0;
    int bypassedCalls = 0;
};
