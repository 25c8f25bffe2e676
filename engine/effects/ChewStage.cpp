/*
 * Runs a one-pole low-pass whose cutoff glides toward a limit set by the sample rate. process and
 * processPair both refresh the target first, then filter; coefficients are recomputed only while
 * the cutoff moves. prepare sets the rate and clears the filter state.
 */
#include "ChewStage.h"

#include "TapeHighPass.h"

#include <cmath>

void ChewStage::prepare (double rate) noexcept
{
    sampleRate = static_cast<float> (rate);
    const auto length = static_cast<int> (0.02 * rate);
    // 960 steps at 48 kHz; a length of 0 keeps the earlier step count.
    if (length > 0)
        cutoff.steps = length;
    // Ends any glide at its target before the coefficients are computed from current.
    cutoff.current = cutoff.target;
    cutoff.countdown = 0;
    updateCoefficients();
    state = 0.0f;
}

void ChewStage::updateCoefficients() noexcept
{
    // At a quarter of the rate k is about 1, giving b0 and b1 near 0.5 and a1 near 0.
    const float k = 1.0f / TapeHighPass::fastTan (3.1415927f * cutoff.current / sampleRate);
    b0 = b1 = 1.0f / (1.0f + k);
    a1 = (1.0f - k) / (1.0f + k);
}

void ChewStage::setTarget() noexcept
{
    // At 44.1 kHz the target is 21609 Hz; at 48 kHz 0.49 x rate is 23520, so 22000 applies.
    cutoff.setTarget (std::fmin (0.49f * sampleRate, highestCutoffHz));
}

void ChewStage::process (float* samples, int numSamples) noexcept
{
    setTarget();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i]);
}

void ChewStage::processPair (ChewStage& first, float* firstSamples, ChewStage& second, float* secondSamples, int numSamples) noexcept
{
    first.setTarget();
    second.setTarget();
    // One moving cutoff is enough to need the per-sample path, as the loop below never updates
    // coefficients.
    if (first.cutoff.isGliding() || second.cutoff.isGliding())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            firstSamples[i] = first.processSample (firstSamples[i]);
            secondSamples[i] = second.processSample (secondSamples[i]);
        }
        return;
    }

    // Settled coefficients: the states in locals, so the sample stores cannot be taken
    // for writes to them (the same arithmetic as processSample).
    float firstState = first.state, secondState = second.state;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = firstSamples[i];
        const float y = first.b0 * x + firstState;
        firstState = first.b1 * x - first.a1 * y;
        firstSamples[i] = y;

        const float u = secondSamples[i];
        const float v = second.b0 * u + secondState;
        secondState = second.b1 * u - second.a1 * v;
        secondSamples[i] = v;
    }
    first.state = firstState;
    second.state = secondState;
}
