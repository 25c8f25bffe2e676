/*
 * Copies four input ports to four output ports, sample for sample. The binding order in the
 * constructor sets the pairing, since copyAll joins input k to output k. process calls
 * sumAllInputs before it copies.
 */
#include "Upsample.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
Upsample::Upsample (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Upsample::~Upsample() = default;

void Upsample::init() {}

void Upsample::reset() {}

void Upsample::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void Upsample::process (int numSamples)
{
    sumAllInputs (numSamples);
    copyAll (numSamples);
}

void Upsample::copyAll (int numSamples) noexcept
{
    // A negative count becomes 0 and one above portLength is cut to it; output samples past the
    // limit keep what they held.
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
