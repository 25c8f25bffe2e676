#include "TapeHighPass.h"

float TapeHighPass::fastTan (float t) noexcept
{
    const float t2 = t * t;
    const float numerator = t * (135135.0f - t2 * (17325.0f - t2 * (378.0f - t2)));
    const float denominator = 135135.0f - t2 * (62370.0f - t2 * (3150.0f - 28.0f * t2));
    return numerator / denominator;
}

void TapeHighPass::design (float cutoffHz, double sampleRate) noexcept
{
    const float t = cutoffHz * 6.2831855f / static_cast<float> (sampleRate) * 0.5f;
    const float k = 1.0f / fastTan (t);
    const float v = k * k;
    const float u = k / 0.707f;
    const float w = v + u + 1.0f;
    b0 = v / w;
    b1 = -2.0f * v / w;
    b2 = v / w;
    a1 = 2.0f * (1.0f - v) / w;
    a2 = (v - u + 1.0f) / w;
    s1 = s2 = 0.0f;
}

void TapeHighPass::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = y;
    }
}
