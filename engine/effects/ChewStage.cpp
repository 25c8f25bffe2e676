#include "ChewStage.h"

#include "TapeHighPass.h"

#include <cmath>

void ChewStage::prepare (double rate) noexcept
{
    sampleRate = static_cast<float> (rate);
    const auto length = static_cast<int> (0.02 * rate);
    if (length > 0)
        cutoff.steps = length;
    cutoff.current = cutoff.target;
    cutoff.countdown = 0;
    updateCoefficients();
    state = 0.0f;
}

void ChewStage::updateCoefficients() noexcept
{
    const float k = 1.0f / TapeHighPass::fastTan (3.1415927f * cutoff.current / sampleRate);
    b0 = b1 = 1.0f / (1.0f + k);
    a1 = (1.0f - k) / (1.0f + k);
}

void ChewStage::process (float* samples, int numSamples) noexcept
{
    cutoff.setTarget (std::fmin (0.49f * sampleRate, highestCutoffHz));

    for (int i = 0; i < numSamples; ++i)
    {
        if (cutoff.isGliding())
        {
            cutoff.next();
            updateCoefficients();
        }
        const float x = samples[i];
        const float y = b0 * x + state;
        state = b1 * x - a1 * y;
        samples[i] = y;
    }
}
