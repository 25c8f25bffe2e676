#include "LadderFilter.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace orvdsp
{
namespace
{
    /** Padé approximation of tanh. */
    inline double saturate (double a) noexcept
    {
        const double a2 = a * a;
        return a * (a2 + 27.0) / (9.0 * a2 + 27.0);
    }

    constexpr float taps[3][5] = {
        { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f },   // two-pole low-pass
        { 0.0f, 2.0f, -2.0f, 0.0f, 0.0f },  // band-pass
        { 1.0f, -2.0f, 1.0f, 0.0f, 0.0f },  // two-pole high-pass
    };
} // namespace

void LadderFilter::setRate (double sampleRate) noexcept
{
    const float rate = (float) sampleRate;
    twiceRate = 2.0 * (double) rate;
    twiceRateReciprocal = 1.0 / twiceRate;
    dcCoefficient = 6.2831855f / std::max (rate, 1.0f);
}

void LadderFilter::prepare (double sampleRate) noexcept
{
    setRate (sampleRate);
    tuning.reset (2.0 * sampleRate, 0.006);
    tuning.setCurrentAndTargetValue (tuning.getTargetValue());
}

void LadderFilter::reset (float cutoff) noexcept
{
    dcState = 0.0f;
    feedback = 0.0;
    s1 = s2 = s3 = s4 = 0.0;
    tuning.setCurrentAndTargetValue (tune (cutoff));
}

float LadderFilter::tune (float cutoff) const noexcept
{
    const double quotient = (double) cutoff / twiceRate;
    const float g = (float) quotient;
    const float h = (float) (quotient * 0.5);
    const float g2 = g * g;
    const float g3 = g2 * g;
    const float p = (float) (1.873 * (double) g3 + 0.4955 * (double) g2 - 0.649 * (double) g + 0.9988);
    return (float) ((1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * (double) h * (double) p)) * 40000.0);
}

float LadderFilter::compensation (float f) noexcept
{
    const float f2 = f * f;
    const float f3 = f2 * f;
    const float f4 = f3 * f;
    return (float) (1.0003 + 4.1825e-5 * (double) f - 1.9622e-9 * (double) f2 + 2.0765e-14 * (double) f3
                    - 1.2589e-18 * (double) f4);
}

void LadderFilter::process (const float* input, orv::AudioBuffer& output, const float* envelope, int numSamples,
                            const Control& control, bool applyEnvelope) noexcept
{
    LadderFilter* self[] = { this };
    const float* inputs[] = { input };
    float* outputs[] = { numSamples > 0 ? output.getWritePointer (0) : nullptr };
    const float* envelopes[] = { envelope };
    const bool apply[] = { applyEnvelope };
    processSideBySide (self, 1, inputs, outputs, envelopes, apply, numSamples, control);
}

void LadderFilter::processSideBySide (LadderFilter* const* cores, int count, const float* const* inputs,
                                      float* const* outputs, const float* const* envelopes,
                                      const bool* applyEnvelope, int numSamples, const Control& control) noexcept
{
    if (count == 1)
        processLanes<1> (cores, count, inputs, outputs, envelopes, applyEnvelope, numSamples, control);
    else
        processLanes<maxSideBySide> (cores, count, inputs, outputs, envelopes, applyEnvelope, numSamples, control);
}

template <int lanes>
void LadderFilter::processLanes (LadderFilter* const* cores, int count, const float* const* inputs,
                                 float* const* outputs, const float* const* envelopes, const bool* applyEnvelope,
                                 int numSamples, const Control& control) noexcept
{
    count = juce::jlimit (0, lanes, count);
    const float target = cores[0]->tune (control.cutoff);
    for (int c = 0; c < count; ++c)
        cores[c]->tuning.setTargetValue (target);
    if (numSamples <= 0 || count == 0)
        return;

    const double gain = (double) ((float) (4.01 * (double) control.resonance) * compensation (control.cutoff));
    const auto& a = taps[juce::jlimit (0, 2, control.mode)];
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];

    // The cores' states side by side; idle lanes run on silence.
    double fb[lanes] {}, y1[lanes] {}, y2[lanes] {}, y3[lanes] {}, y4[lanes] {}, u[lanes] {};
    float dc[lanes] {}, dcCoefficient[lanes] {};
    bool fix[lanes] {};
    for (int c = 0; c < count; ++c)
    {
        const auto& core = *cores[c];
        fb[c] = core.feedback;
        y1[c] = core.s1;
        y2[c] = core.s2;
        y3[c] = core.s3;
        y4[c] = core.s4;
        dc[c] = core.dcState;
        dcCoefficient[c] = core.dcCoefficient;
        fix[c] = core.dcFix.load (std::memory_order_relaxed);
        float offset = 0.1f;
        if (fix[c])
        {
            const float v = (control.resonance - 0.7f) / 0.3f;
            offset = v < 0.0f ? 0.0f : std::min (v, 1.0f) * 0.1f;
        }
        u[c] = (double) offset;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        double x[lanes] {};
        for (int c = 0; c < count; ++c)
            x[c] = (double) inputs[c][i];

        float passes[2][lanes];
        for (auto& pass : passes)
        {
            double t[lanes] {};
            for (int c = 0; c < count; ++c)
                t[c] = (double) cores[c]->tuning.getNextValue();

#if JUCE_USE_SSE_INTRINSICS
            if constexpr (lanes % 2 == 0)
            {
                // Two lanes per register, the same operations in the same order as below.
                const __m128d vGain = _mm_set1_pd (gain), vHalf = _mm_set1_pd (0.5), vScale = _mm_set1_pd (5.0e-5);
                const __m128d v27 = _mm_set1_pd (27.0), v9 = _mm_set1_pd (9.0);
                auto saturatePair = [&] (__m128d v) noexcept {
                    const __m128d v2 = _mm_mul_pd (v, v);
                    return _mm_div_pd (_mm_mul_pd (v, _mm_add_pd (v2, v27)), _mm_add_pd (_mm_mul_pd (v9, v2), v27));
                };
                for (int c = 0; c < lanes; c += 2)
                {
                    const __m128d vx = _mm_loadu_pd (x + c), vt = _mm_loadu_pd (t + c);
                    const __m128d u0 = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (_mm_mul_pd (vHalf, vx), _mm_loadu_pd (fb + c)), vGain), vx);
                    __m128d v1 = _mm_loadu_pd (y1 + c);
                    v1 = _mm_add_pd (v1, _mm_mul_pd (vt, _mm_sub_pd (saturatePair (_mm_mul_pd (vScale, u0)), saturatePair (_mm_mul_pd (vScale, v1)))));
                    const __m128d q = _mm_mul_pd (vScale, vt);
                    __m128d v2 = _mm_loadu_pd (y2 + c), v3 = _mm_loadu_pd (y3 + c);
                    const __m128d v4 = _mm_loadu_pd (y4 + c);
                    v2 = _mm_add_pd (v2, _mm_mul_pd (q, _mm_sub_pd (v1, v2)));
                    v3 = _mm_add_pd (v3, _mm_mul_pd (q, _mm_sub_pd (v2, v3)));
                    const __m128d v4new = _mm_add_pd (v4, _mm_mul_pd (q, _mm_sub_pd (v3, v4)));
                    __m128d sum = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (a0), u0), _mm_mul_pd (_mm_set1_pd (a1), v1));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a2), v2));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a3), v3));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a4), v4new));
                    const __m128 narrowed = _mm_cvtpd_ps (sum);
                    _mm_store_ss (pass + c, narrowed);
                    _mm_store_ss (pass + c + 1, _mm_shuffle_ps (narrowed, narrowed, 1));
                    _mm_storeu_pd (fb + c, saturatePair (_mm_sub_pd (_mm_mul_pd (_mm_add_pd (v4, v4new), vHalf), _mm_loadu_pd (u + c))));
                    _mm_storeu_pd (y1 + c, v1);
                    _mm_storeu_pd (y2 + c, v2);
                    _mm_storeu_pd (y3 + c, v3);
                    _mm_storeu_pd (y4 + c, v4new);
                }
                continue;
            }
#endif
            for (int c = 0; c < lanes; ++c)
            {
                const double u0 = (0.5 * x[c] - fb[c]) * gain + x[c];
                y1[c] += t[c] * (saturate (5.0e-5 * u0) - saturate (5.0e-5 * y1[c]));
                const double q = 5.0e-5 * t[c];
                y2[c] += q * (y1[c] - y2[c]);
                y3[c] += q * (y2[c] - y3[c]);
                const double y4new = y4[c] + q * (y3[c] - y4[c]);
                pass[c] = (float) (a0 * u0 + a1 * y1[c] + a2 * y2[c] + a3 * y3[c] + a4 * y4new);
                fb[c] = saturate ((y4[c] + y4new) * 0.5 - u[c]);
                y4[c] = y4new;
            }
        }

        for (int c = 0; c < count; ++c)
        {
            float y = (passes[0][c] + passes[1][c]) * 0.5f;
            if (fix[c])
            {
                dc[c] += (y - dc[c]) * dcCoefficient[c];
                y -= dc[c];
            }
            if (applyEnvelope[c])
                y *= envelopes[c][i];
            outputs[c][i] = y;
        }
    }

    for (int c = 0; c < count; ++c)
    {
        auto& core = *cores[c];
        core.feedback = fb[c];
        core.s1 = y1[c];
        core.s2 = y2[c];
        core.s3 = y3[c];
        core.s4 = y4[c];
        core.dcState = dc[c];
    }
}
} // namespace orvdsp
