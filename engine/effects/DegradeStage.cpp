#include "DegradeStage.h"

#include <cmath>

DegradeStage::DegradeStage()
{
    levelRandom.setSeedRandomly();
    noiseRandom.setSeedRandomly();
}

void DegradeStage::update() noexcept
{
    amplitude = 0.5f * depth.get() * amount.get();
    const float u = levelRandom.nextFloat();
    const float levelDb = std::fmin (3.0f, (u - 0.5f) * 36.0f * variance.get() - 18.0f * depth.get());
    gain = levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;
}

void DegradeStage::prepare() noexcept
{
    update();
    previousAmplitude = amplitude;
}

void DegradeStage::process (float* samples, int numSamples) noexcept
{
    if (depth.get() == 0.0f && amount.get() == 0.0f)
        return;

    update();

    if (amplitude == previousAmplitude)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] += (noiseRandom.nextFloat() - 0.5f) * amplitude;
    }
    else
    {
        const float n = static_cast<float> (juce::jmax (1, numSamples));
        for (int i = 0; i < numSamples; ++i)
        {
            const float f = static_cast<float> (i) / n;
            samples[i] += (noiseRandom.nextFloat() - 0.5f) * ((1.0f - f) * previousAmplitude + f * amplitude);
        }
        previousAmplitude = amplitude;
    }

    if (gain == 0.0f)
        juce::FloatVectorOperations::clear (samples, numSamples);
    else if (gain != 1.0f)
        juce::FloatVectorOperations::multiply (samples, gain, numSamples);
}
