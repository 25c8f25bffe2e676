#include "ARRamp.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"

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

ARRamp::ARRamp (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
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

    const auto riseSamples = static_cast<float> (sampleRate * riseSeconds);
    const auto c = static_cast<float> (std::exp (-riseNumerator / static_cast<double> (riseSamples)));

    const float* trigger = inputBuffers[0]->getReadPointer (0);
    float* out = outputBuffers[0]->getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        switch (orvdsp::triggerCode (trigger[i]))
        {
            case 0:
                rampValue = 1.0f;
                break;
            case 1:
                rampState = released;
                break;
            case 2:
                if (rampState == full)
                {
                    rampValue = 1.0f;
                }
                else if (rampState == rising)
                {
                    rampValue = c * rampValue + (1.0f - c) * riseTarget;
                    if (rampValue >= 1.0f)
                    {
                        rampValue = 1.0f;
                        rampState = full;
                    }
                }
                break;
            case 3:
                rampValue = 0.0f;
                rampState = rising;
                break;
            default:
                break;
        }

        out[i] = rampValue;
    }
}

} // namespace orv
