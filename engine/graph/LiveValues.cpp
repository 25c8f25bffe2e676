/*
 * Multiplies the first two inputs into output 0 with a gain of 0.6 and passes inputs 2 and 3 on.
 */
#include "LiveValues.h"

#include "VectorOps.h"

namespace orv
{
LiveValues::LiveValues (ParamLookup&, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : FourChannelModule (nodes, moduleInfo)
{
    init();
}

LiveValues::~LiveValues() = default;

void LiveValues::reset()
{
    for (auto* b : inputBuffers)
        b->clear();
    for (auto* b : outputBuffers)
        b->clear();
}

void LiveValues::process (int numSamples)
{
    // Inputs 0 and 1 have to be summed before the product reads them; samples of 0.5 and 0.8 give
    // 0.24.
    sumInputs (0, 1, numSamples);

    float* out0 = outputBuffers[0]->getWritePointer (0);
    orvdsp::multiply (inputBuffers[0]->getReadPointer (0), inputBuffers[1]->getReadPointer (0), out0, numSamples);
    orvdsp::scalarMultiply (out0, 0.6f, out0, numSamples);
    sumChannelsIntoOutputs (2, 3, numSamples);
}

void LiveValues::processBypassed (int numSamples)
{
    // JUCE marks a buffer clear only when its whole length is cleared, so after a shorter block
    // the next call clears it again.
    for (auto* b : outputBuffers)
        if (! b->hasBeenCleared())
            b->clear (0, numSamples);
}

float LiveValues::getValue (const juce::String&)
{
    return 0.0f;
}
} // namespace orv
