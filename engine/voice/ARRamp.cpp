#include "ARRamp.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
// ln ((1 + 0.2) / 0.2) from the single-precision 0.2: the rise aims at 1.2 and
// crosses 1 after the ramp time.
constexpr double riseNumerator = 1.7917594568104207;
constexpr double riseSeconds = 0.1;
constexpr float riseTarget = 1.2f;
} // namespace

ARRamp::ARRamp (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    inputBuffers = bind.inputs ({ "trigIn" });
    outputBuffers.push_back (bind.output ("rampOut"));
    init();
}

ARRamp::~ARRamp() = default;

void ARRamp::init() {}

void ARRamp::reset() {}

void ARRamp::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void ARRamp::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jmin (numSamples, orv::AudioBuffer::portLength);
    if (numSamples <= 0)
        return;

    // The rise coefficient depends on the rate alone.
    if (sampleRate != coefficientRate)
    {
        const auto riseSamples = static_cast<float> (sampleRate * riseSeconds);
        riseCoefficient = static_cast<float> (std::exp (-riseNumerator / static_cast<double> (riseSamples)));
        coefficientRate = sampleRate;
    }
    const float c = riseCoefficient;

    const float* trigger = inputBuffers[0]->getReadPointer (0);
    float* out = outputBuffers[0]->getWritePointer (0);

    // A gate held open on a full ramp, or a closed gate, gives 1 on every sample: the
    // values the loop below would write.
    if (orvdsp::countTriggerCode (trigger, numSamples, 0) == numSamples
        || (rampState == full && orvdsp::countTriggerCode (trigger, numSamples, 2) == numSamples))
    {
        rampValue = 1.0f;
        std::fill (out, out + numSamples, 1.0f);
        return;
    }

    // Held in locals: the output stores could otherwise alias them.
    float value = rampValue;
    int state = rampState;
    for (int i = 0; i < numSamples; ++i)
    {
        switch (orvdsp::triggerCode (trigger[i]))
        {
            case 0:
                value = 1.0f;
                break;
            case 1:
                state = released;
                break;
            case 2:
                if (state == full)
                {
                    value = 1.0f;
                }
                else if (state == rising)
                {
                    value = c * value + (1.0f - c) * riseTarget;
                    if (value >= 1.0f)
                    {
                        value = 1.0f;
                        state = full;
                    }
                }
                break;
            case 3:
                value = 0.0f;
                state = rising;
                break;
            default:
                break;
        }

        out[i] = value;
    }
    rampValue = value;
    rampState = state;
}

} // namespace orv
