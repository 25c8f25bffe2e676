#include "ChewStage.h"

#include "TapeHighPass.h"

#include <cmath>
#include <limits>

void ChewStage::prepare (double rate) noexcept
{
    sampleRate = static_cast<float> (rate);
    const auto length = static_cast<int> (0.02 * rate);
    if (length > 0)
        steps = length;
    current = target;
    countdown = 0;
    updateCoefficients();
    state = 0.0f;
}

void ChewStage::setTarget (float hz) noexcept
{
    const float difference = std::abs (hz - target);
    if (difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (hz), std::abs (target)))
        return;

    target = hz;
    if (steps < 1)
    {
        current = target;
        countdown = 0;
        return;
    }
    countdown = steps;
    ratio = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / static_cast<float> (steps));
}

void ChewStage::advance() noexcept
{
    if (countdown <= 0)
        return;
    --countdown;
    current = countdown == 0 ? target : current * ratio;
}

void ChewStage::updateCoefficients() noexcept
{
    const float k = 1.0f / TapeHighPass::fastTan (3.1415927f * current / sampleRate);
    b0 = b1 = 1.0f / (1.0f + k);
    a1 = (1.0f - k) / (1.0f + k);
}

void ChewStage::process (float* samples, int numSamples) noexcept
{
    setTarget (std::fmin (0.49f * sampleRate, highestCutoffHz));

    for (int i = 0; i < numSamples; ++i)
    {
        if (countdown > 0)
        {
            advance();
            updateCoefficients();
        }
        const float x = samples[i];
        const float y = b0 * x + state;
        state = b1 * x - a1 * y;
        samples[i] = y;
    }
}
