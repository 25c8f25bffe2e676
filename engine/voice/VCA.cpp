/*
 * Applies envelope gains to five audio channels, one block at a time. The constructor binds the
 * ports, and process then finds them by position: audio input k goes to output k, multiplied by
 * gain k. An atomic flag, read once per block, picks which delayed envelope drives channels 2 and
 * 3.
 */
#include "VCA.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
VCA::VCA (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    levelParam = bind.floatParam ("level");
    // The order must match the Input enum, because process looks buffers up by position: modIn is
    // 5, so it has to stay the sixth name.
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "modIn", "modInDelayed_ADSR1", "modInDelayed_ADSR4" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    init();
}

VCA::~VCA() = default;

void VCA::init()
{
    reset();
}

void VCA::reset() {}

void VCA::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void VCA::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float* envelope = inputBuffers[modIn]->getReadPointer (0);
    // With "bypassAttackSampler" the sample path follows the hidden envelope (instant
    // attack, the amplitude envelope's release).
    const float* delayedEnvelope =
        inputBuffers[sampleDecayOnly.load (std::memory_order_relaxed) ? modInDelayedADSR4 : modInDelayedADSR1]
            ->getReadPointer (0);
    // One gain per output, indexed by the same k; a sixth output would need a sixth entry here.
    const float* gains[] = { envelope, envelope, delayedEnvelope, delayedEnvelope, envelope };

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::multiply (inputBuffers[k]->getReadPointer (0), gains[k], outputBuffers[k]->getWritePointer (0), numSamples);
}

void VCA::processBypassed (int numSamples)
{
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    for (auto* out : outputBuffers)
        out->clear (0, numSamples);
}

} // namespace orv
