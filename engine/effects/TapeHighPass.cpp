/*
 * Blocks DC with one second-order section: design turns a cutoff into coefficients, and process
 * keeps two state values between calls so that consecutive blocks join without a seam. processPair
 * interleaves two such filters, with no data passing between them. Calling design in mid-stream
 * zeroes the state and breaks that join.
 */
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
    // t is pi * cutoff / rate: 35 Hz at 48000 Hz gives about 0.00229, k about 436.5 and b0 about
    // 0.997. b0, b1 and b2 sum to zero, which is what blocks DC.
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
    float t1 = s1, t2 = s2;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + t1;
        // Needs the old t2, so it must run before t2 is updated.
        t1 = b1 * x - a1 * y + t2;
        t2 = b2 * x - a2 * y;
        samples[i] = y;
    }
    s1 = t1;
    s2 = t2;
}

// The filters must be two distinct objects: given the same one twice, the second write-back would
// replace the first.
void TapeHighPass::processPair (TapeHighPass& first, float* firstSamples, TapeHighPass& second, float* secondSamples,
                                int numSamples) noexcept
{
    // Locals, so the sample stores cannot be taken for writes to the state.
    float f1 = first.s1, f2 = first.s2, g1 = second.s1, g2 = second.s2;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = firstSamples[i];
        const float y = first.b0 * x + f1;
        f1 = first.b1 * x - first.a1 * y + f2;
        f2 = first.b2 * x - first.a2 * y;
        firstSamples[i] = y;

        const float u = secondSamples[i];
        const float v = second.b0 * u + g1;
        g1 = second.b1 * u - second.a1 * v + g2;
        g2 = second.b2 * u - second.a2 * v;
        secondSamples[i] = v;
    }
    first.s1 = f1;
    first.s2 = f2;
    second.s1 = g1;
    second.s2 = g2;
}
