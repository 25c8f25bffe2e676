/*
 * Binds four inputs and four outputs by name, stores the rate and sums inputs into the matching
 * outputs.
 */
#include "FourChannelModule.h"

#include "ModuleBinder.h"

namespace orv
{
FourChannelModule::FourChannelModule (NodeManager& nodes, const ModuleInfo& moduleInfo) : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, nullptr, nodes);
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3" });
    outputBuffers = bind.outputs ({ "out0", "out1", "out2", "out3" });
}

FourChannelModule::~FourChannelModule() = default;

void FourChannelModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    // Comes last so that a derived reset already sees the new rate.
    reset();
}

void FourChannelModule::sumChannelsIntoOutputs (int first, int last, int numSamples) noexcept
{
    // The destination pointer is advanced because sumInputsInto counts from firstInput: with first
    // 2, input 2 goes to outputBuffers[2].
    sumInputsInto (first, last, outputBuffers.data() + first, numSamples);
}
} // namespace orv
