/*
 * Turns a wet amount into a pair of gains and blends a mono wet signal into two dry buffers in
 * place, with gain ramps that carry on from block to block.
 */
#include "DryWet.h"

#include <cmath>

float dryWetCurve (float x) noexcept
{
    static constexpr float table[13] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    if (std::isnan (x) || x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;

    const float p = 12.0f * x;
    // For x = 0.3, p is 3.6, so j = 3 and the gain is 0.4 * 0.2 + 0.6 * 0.5 = 0.38; the cap keeps
    // j + 1 inside the table.
    const int j = juce::jmin (static_cast<int> (p), 11);
    const float f = p - static_cast<float> (j);
    return (1.0f - f) * table[j] + f * table[j + 1];
}

void mixDryWet (juce::SmoothedValue<float>& smoother, const float* wet, orv::AudioBuffer& outA, orv::AudioBuffer& outB, int numSamples) noexcept
{
    const float start = smoother.getCurrentValue();
    // One step per call, so the smoother's ramp length counts blocks, not samples.
    const float end = smoother.getNextValue();

    numSamples = juce::jmin (numSamples, outA.getNumSamples(), outB.getNumSamples());
    if (numSamples <= 0)
        return;

    const float wetStart = dryWetCurve (start);
    const float dryStart = dryWetCurve (1.0f - start);
    const float wetStep = (dryWetCurve (end) - wetStart) / static_cast<float> (numSamples);
    const float dryStep = (dryWetCurve (1.0f - end) - dryStart) / static_cast<float> (numSamples);

    for (auto* out : { &outA, &outB })
    {
        float* samples = out->getWritePointer (0);
        // Restarted for each output so both get the same ramp.
        float wetGain = wetStart;
        float dryGain = dryStart;
        for (int i = 0; i < numSamples; ++i)
        {
            samples[i] = dryGain * samples[i] + wetGain * wet[i];
            wetGain += wetStep;
            dryGain += dryStep;
        }
    }
}
