/*
 * Gives slot effects a default life cycle: the outputs are cleared on init, reset and prepare, and
 * process sums the inputs, then copies them through. The derived effect fills onParam and the two
 * buffer lists; until then the copy loop makes no pass and the module reads as disabled.
 */
#include "SlotEffectModule.h"

#include "engine/graph/VectorOps.h"
#include "engine/parameters/BoolParam.h"

namespace orv
{
SlotEffectModule::SlotEffectModule (const ModuleInfo& moduleInfo) : ModuleBase (moduleInfo)
{
}

SlotEffectModule::~SlotEffectModule() = default;

void SlotEffectModule::init()
{
    reset();
}

void SlotEffectModule::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void SlotEffectModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void SlotEffectModule::process (int numSamples)
{
    sumAllInputs (numSamples);
    passChannels (4, numSamples);
}

void SlotEffectModule::passChannels (int numChannels, int numSamples) noexcept
{
    const int n = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    // A negative count is raised to 0 before the cast, since -1 as size_t would be huge; the
    // shorter buffer list then caps the loop.
    const auto channels = juce::jmin (static_cast<size_t> (juce::jmax (0, numChannels)), outputBuffers.size(),
                                      inputBuffers.size());
    for (size_t k = 0; k < channels; ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), n);
}

bool SlotEffectModule::isEnabled()
{
    return onParam != nullptr && onParam->get();
}

void SlotEffectModule::setEnabled (bool shouldBeEnabled)
{
    if (onParam != nullptr)
        onParam->setValueNotifyingHost (shouldBeEnabled ? 1.0f : 0.0f);
}
} // namespace orv
