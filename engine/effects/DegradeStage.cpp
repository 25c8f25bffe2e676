#include "DegradeStage.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
/** juce::Random::nextFloat's draw, inline for the per-sample loop: the same 48-bit
    generator on a copy of the seed, so the sequence is exactly the generator's. */
struct InlineDraw
{
    juce::int64 seed;

    float next() noexcept
    {
        seed = static_cast<juce::int64> (((static_cast<juce::uint64> (seed) * 0x5deece66dLL) + 11) & 0xffffffffffffLL);
        const auto bits = static_cast<juce::uint32> (static_cast<int> (seed >> 16));
        // Division by 2^32 (a power of two, so the product below is the same number).
        const float result = static_cast<float> (bits) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }
};
} // namespace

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
    // The level changes only with the settings or a variance draw; the power is kept.
    if (levelDb != gainLevelDb)
    {
        gainLevelDb = levelDb;
        gain = levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;
    }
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

    InlineDraw draw { noiseRandom.getSeed() };
    if (amplitude == previousAmplitude)
    {
        const float a = amplitude;
        for (int i = 0; i < numSamples; ++i)
            samples[i] += (draw.next() - 0.5f) * a;
    }
    else
    {
        const float n = static_cast<float> (juce::jmax (1, numSamples));
        const float from = previousAmplitude, to = amplitude;
        for (int i = 0; i < numSamples; ++i)
        {
            const float f = static_cast<float> (i) / n;
            samples[i] += (draw.next() - 0.5f) * ((1.0f - f) * from + f * to);
        }
        previousAmplitude = amplitude;
    }
    noiseRandom.setSeed (draw.seed);

    if (gain == 0.0f)
        juce::FloatVectorOperations::clear (samples, numSamples);
    else if (gain != 1.0f)
        juce::FloatVectorOperations::multiply (samples, gain, numSamples);
}
