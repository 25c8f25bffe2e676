#include "LadderFilter.h"

#include <cmath>

#include "shared/dsp/CpuFeatures.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define ORV_LADDER_WIDE __attribute__ ((target ("avx2,fma")))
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
    wide = orvnn::cpu::useWideVectors();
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

double LadderFilter::saturate (double a) noexcept
{
    return orvdsp::saturate (a);
}

double LadderFilter::saturateSmall (double a) noexcept
{
    const double a2 = a * a;
    return (a2 * a) * (smallSeries[1] * a2 + smallSeries[0]) + a;
}

double LadderFilter::saturateCubic (double a) noexcept
{
    return (smallSeries[0] * a) * (a * a) + a;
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
    count = juce::jlimit (0, maxSideBySide, count);
    if (count == 0)
        return;
    const float target = cores[0]->tune (control.cutoff);
    for (int c = 0; c < count; ++c)
        cores[c]->tuning.setTargetValue (target);
    if (numSamples <= 0)
        return;

#ifdef ORV_LADDER_WIDE
    // One core alone runs in the wide lanes too, so it matches itself side by side.
    if (count > 0 && cores[0]->wide)
        processWide (cores, count, inputs, outputs, envelopes, applyEnvelope, numSamples, control);
    else
#endif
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

    const double gain = (double) ((float) (4.01 * (double) control.resonance) * compensation (control.cutoff));
    const auto& a = taps[juce::jlimit (0, 2, control.mode)];
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];

    // The first stage's input, scaled into the saturator, is xScale * x - fbScale * fb:
    // the feedback path then costs one multiply and one subtract. Each state update is
    // written as (y - q * y) + q * input so that only the last multiply-add waits for the
    // stage before, and the feedback's mean of the old and new last stage is formed
    // straight from the third stage. This shortens the chain each pass waits on.
    constexpr double inputScale = 5.0e-5, inverseInputScale = 20000.0;
    const double xScale = inputScale * (0.5 * gain + 1.0);
    const double fbScale = inputScale * gain;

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
        double xs[lanes] {};
        for (int c = 0; c < count; ++c)
            xs[c] = xScale * (double) inputs[c][i];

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
                const __m128d vFbScale = _mm_set1_pd (fbScale), vHalf = _mm_set1_pd (0.5);
                const __m128d vScale = _mm_set1_pd (inputScale), vInverse = _mm_set1_pd (inverseInputScale);
                const __m128d v27 = _mm_set1_pd (27.0), v9 = _mm_set1_pd (9.0);
                auto saturatePair = [&] (__m128d v) noexcept {
                    const __m128d v2 = _mm_mul_pd (v, v);
                    return _mm_div_pd (_mm_mul_pd (v, _mm_add_pd (v2, v27)), _mm_add_pd (_mm_mul_pd (v9, v2), v27));
                };
                for (int c = 0; c < lanes; c += 2)
                {
                    const __m128d vt = _mm_loadu_pd (t + c);
                    const __m128d q = _mm_mul_pd (vScale, vt), hq = _mm_mul_pd (vHalf, q);
                    __m128d v1 = _mm_loadu_pd (y1 + c), v2 = _mm_loadu_pd (y2 + c), v3 = _mm_loadu_pd (y3 + c);
                    const __m128d v4 = _mm_loadu_pd (y4 + c);

                    const __m128d su0 = _mm_sub_pd (_mm_loadu_pd (xs + c), _mm_mul_pd (vFbScale, _mm_loadu_pd (fb + c)));
                    const __m128d w = _mm_sub_pd (v1, _mm_mul_pd (vt, saturatePair (_mm_mul_pd (vScale, v1))));
                    v1 = _mm_add_pd (w, _mm_mul_pd (vt, saturatePair (su0)));
                    v2 = _mm_add_pd (_mm_sub_pd (v2, _mm_mul_pd (q, v2)), _mm_mul_pd (q, v1));
                    v3 = _mm_add_pd (_mm_sub_pd (v3, _mm_mul_pd (q, v3)), _mm_mul_pd (q, v2));
                    const __m128d r = _mm_sub_pd (_mm_sub_pd (v4, _mm_mul_pd (hq, v4)), _mm_loadu_pd (u + c));
                    const __m128d v4new = _mm_add_pd (_mm_sub_pd (v4, _mm_mul_pd (q, v4)), _mm_mul_pd (q, v3));

                    const __m128d u0 = _mm_mul_pd (su0, vInverse);
                    __m128d sum = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (a0), u0), _mm_mul_pd (_mm_set1_pd (a1), v1));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a2), v2));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a3), v3));
                    sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (a4), v4new));
                    const __m128 narrowed = _mm_cvtpd_ps (sum);
                    _mm_store_ss (pass + c, narrowed);
                    _mm_store_ss (pass + c + 1, _mm_shuffle_ps (narrowed, narrowed, 1));
                    _mm_storeu_pd (fb + c, saturatePair (_mm_add_pd (r, _mm_mul_pd (hq, v3))));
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
                const double q = inputScale * t[c], hq = 0.5 * q;
                const double su0 = xs[c] - fbScale * fb[c];
                const double w = y1[c] - t[c] * saturate (inputScale * y1[c]);
                y1[c] = w + t[c] * saturate (su0);
                y2[c] = (y2[c] - q * y2[c]) + q * y1[c];
                y3[c] = (y3[c] - q * y3[c]) + q * y2[c];
                const double r = (y4[c] - hq * y4[c]) - u[c];
                const double y4new = (y4[c] - q * y4[c]) + q * y3[c];
                const double u0 = su0 * inverseInputScale;
                pass[c] = (float) (a0 * u0 + a1 * y1[c] + a2 * y2[c] + a3 * y3[c] + a4 * y4new);
                fb[c] = saturate (r + hq * y3[c]);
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
#ifdef ORV_LADDER_WIDE
namespace
{
    /** saturate() on four lanes as (v^3 + 27 v) / (9 v^2 + 27), both sides fused, so
        the quotient waits on two multiplies instead of three. */
    ORV_LADDER_WIDE inline __m256d saturate4 (__m256d v, __m256d v9, __m256d v27) noexcept
    {
        const __m256d v2 = _mm256_mul_pd (v, v);
        return _mm256_div_pd (_mm256_fmadd_pd (v2, v, _mm256_mul_pd (v27, v)), _mm256_fmadd_pd (v9, v2, v27));
    }

    /** LadderFilter::saturateSmall on four lanes: no division, a shorter wait. */
    ORV_LADDER_WIDE inline __m256d saturateSmall4 (__m256d v) noexcept
    {
        const __m256d v2 = _mm256_mul_pd (v, v);
        const __m256d tail = _mm256_fmadd_pd (_mm256_set1_pd (LadderFilter::smallSeries[1]), v2,
                                              _mm256_set1_pd (LadderFilter::smallSeries[0]));
        return _mm256_fmadd_pd (_mm256_mul_pd (v2, v), tail, v);
    }

    /** LadderFilter::saturateCubic on four lanes. */
    ORV_LADDER_WIDE inline __m256d saturateCubic4 (__m256d v) noexcept
    {
        return _mm256_fmadd_pd (_mm256_mul_pd (_mm256_set1_pd (LadderFilter::smallSeries[0]), v),
                                _mm256_mul_pd (v, v), v);
    }

    /** The lanes below limit in magnitude (never a NaN). */
    ORV_LADDER_WIDE inline __m256d lanesBelow4 (__m256d v, double limit) noexcept
    {
        return _mm256_cmp_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), v), _mm256_set1_pd (limit), _CMP_LT_OQ);
    }

    /** saturate() of each lane, by a series where the lane is small enough for it: a
        lane's value never depends on the other lanes. */
    ORV_LADDER_WIDE inline __m256d saturateEach4 (__m256d v, __m256d cubic, __m256d v9, __m256d v27) noexcept
    {
        const __m256d small = lanesBelow4 (v, LadderFilter::smallLimit);
        const __m256d series = _mm256_blendv_pd (saturate4 (v, v9, v27), saturateSmall4 (v), small);
        return _mm256_blendv_pd (series, saturateCubic4 (v), cubic);
    }

    /** What one pass needs from the tuning coefficients t of its four lanes. */
    struct PassCoefficients
    {
        __m256d t, q, q2, q3;
        __m256d oldLast;    // 1 - q/2: the old last stage's share of the feedback
        __m256d third;      // q/2 (1 - q): the old third stage's share
        __m256d second;     // q^2/2 (1 - q): the old second stage's share
        __m256d first;      // q^3/2: the first stage's share (before its input)
        __m256d input;      // t q^3/2: the first stage's saturated input's share
        __m256d inputCubed; // input * the series' cubic coefficient
    };

    ORV_LADDER_WIDE inline PassCoefficients passCoefficients (__m256d t, __m256d scale) noexcept
    {
        const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5);
        PassCoefficients p;
        p.t = t;
        p.q = _mm256_mul_pd (scale, t);
        p.q2 = _mm256_mul_pd (p.q, p.q);
        p.q3 = _mm256_mul_pd (p.q2, p.q);
        const __m256d hq = _mm256_mul_pd (half, p.q), oneMinusQ = _mm256_sub_pd (one, p.q);
        p.oldLast = _mm256_sub_pd (one, hq);
        p.third = _mm256_mul_pd (hq, oneMinusQ);
        p.second = _mm256_mul_pd (p.third, p.q);
        p.first = _mm256_mul_pd (hq, p.q2);
        p.input = _mm256_mul_pd (p.first, t);
        p.inputCubed = _mm256_mul_pd (p.input, _mm256_set1_pd (LadderFilter::smallSeries[0]));
        return p;
    }

    // Every mode taps the input and the first two stages only.
    static_assert (taps[0][3] == 0.0f && taps[0][4] == 0.0f && taps[1][3] == 0.0f && taps[1][4] == 0.0f
                   && taps[2][3] == 0.0f && taps[2][4] == 0.0f);

    /** Four ladder cores' states in registers, and the per-block constants a pass needs. */
    struct WideLadder
    {
        __m256d fb, v1, v2, v3, v4;
        __m256d fbScale, xScale, offset, inputTap, firstTap, secondTap;

        /** One sample: both passes on input x; returns the mean of their outputs. */
        ORV_LADDER_WIDE __attribute__ ((always_inline)) inline __m128 sample (__m128 x, const PassCoefficients& p0,
                                                                           const PassCoefficients& p1) noexcept
        {
            const __m256d xs = _mm256_mul_pd (xScale, _mm256_cvtps_pd (x));
            const __m128 first = pass (xs, p0);
            const __m128 second = pass (xs, p1);
            return _mm_mul_ps (_mm_add_ps (first, second), _mm_set1_ps (0.5f));
        }

        ORV_LADDER_WIDE __attribute__ ((always_inline)) inline __m128 pass (__m256d xs, const PassCoefficients& p) noexcept
        {
            const __m256d v9 = _mm256_set1_pd (9.0), v27 = _mm256_set1_pd (27.0);

            // The old stages' parts, which wait on nothing from this pass.
            const __m256d e2 = _mm256_fnmadd_pd (p.q, v2, v2), e3 = _mm256_fnmadd_pd (p.q, v3, v3);
            const __m256d f3 = _mm256_fmadd_pd (p.q, e2, e3);
            const __m256d f4 = _mm256_fmadd_pd (p.q, f3, _mm256_fnmadd_pd (p.q, v4, v4));
            const __m256d old = _mm256_add_pd (_mm256_fmadd_pd (p.third, v3, _mm256_fmsub_pd (p.oldLast, v4, offset)),
                                               _mm256_mul_pd (p.second, v2));

            const __m256d su0 = _mm256_fnmadd_pd (fbScale, fb, xs);
            const __m256d sv1 = _mm256_mul_pd (_mm256_set1_pd (inputScale), v1);
            const __m256d cubicU = lanesBelow4 (su0, LadderFilter::cubicLimit);
            const __m256d cubicV = lanesBelow4 (sv1, LadderFilter::cubicLimit);
            __m256d satU, argument;
            if (_mm256_movemask_pd (_mm256_and_pd (cubicU, cubicV)) == 0xf)
            {
                satU = saturateCubic4 (su0);
                const __m256d w = _mm256_fnmadd_pd (p.t, saturateCubic4 (sv1), v1);
                const __m256d shared = _mm256_fmadd_pd (p.first, w, old);
                argument = _mm256_fmadd_pd (_mm256_mul_pd (p.inputCubed, su0), _mm256_mul_pd (su0, su0),
                                            _mm256_fmadd_pd (p.input, su0, shared));
                v1 = _mm256_fmadd_pd (p.t, satU, w);
            }
            else
            {
                // The same per lane where the series holds, the saturator elsewhere.
                satU = saturateEach4 (su0, cubicU, v9, v27);
                const __m256d w = _mm256_fnmadd_pd (p.t, saturateEach4 (sv1, cubicV, v9, v27), v1);
                const __m256d shared = _mm256_fmadd_pd (p.first, w, old);
                const __m256d cubic = _mm256_fmadd_pd (_mm256_mul_pd (p.inputCubed, su0), _mm256_mul_pd (su0, su0),
                                                       _mm256_fmadd_pd (p.input, su0, shared));
                argument = _mm256_blendv_pd (_mm256_fmadd_pd (p.input, satU, shared), cubic, cubicU);
                v1 = _mm256_fmadd_pd (p.t, satU, w);
            }
            v2 = _mm256_fmadd_pd (p.q, v1, e2);
            v3 = _mm256_fmadd_pd (p.q2, v1, f3);
            v4 = _mm256_fmadd_pd (p.q3, v1, f4);
            fb = saturate4 (argument, v9, v27);

            const __m256d sum = _mm256_fmadd_pd (secondTap, v2, _mm256_fmadd_pd (firstTap, v1, _mm256_mul_pd (inputTap, su0)));
            return _mm256_cvtpd_ps (sum);
        }

        static constexpr double inputScale = 5.0e-5;
    };
} // namespace

ORV_LADDER_WIDE void LadderFilter::processWide (LadderFilter* const* cores, int count, const float* const* inputs,
                                                float* const* outputs, const float* const* envelopes,
                                                const bool* applyEnvelope, int numSamples, const Control& control) noexcept
{
    constexpr int lanes = maxSideBySide;
    count = juce::jlimit (0, lanes, count);

    // The same ladder as processLanes, all four lanes in one register with fused
    // multiply-adds, arranged so that each pass waits on as little as possible. The
    // stages after the first are linear, so the new second, third and last stage are
    // each one multiply-add from the new first stage, and the feedback's argument (the
    // mean of the old and new last stage less the offset) is the old stages' share plus
    // a multiple of the first stage's saturated input. Where that input is small enough
    // for the cubic series (nearly always: it is scaled down by 5e-5), the argument is
    // a cubic of it directly. A pass then waits on one multiply-add for the input, the
    // cubic, and the feedback's saturator.
    const double gain = (double) ((float) (4.01 * (double) control.resonance) * compensation (control.cutoff));
    const auto& a = taps[juce::jlimit (0, 2, control.mode)];
    constexpr double inputScale = WideLadder::inputScale, inverseInputScale = 20000.0;

    alignas (32) double fb[lanes] {}, y1[lanes] {}, y2[lanes] {}, y3[lanes] {}, y4[lanes] {}, u[lanes] {};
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

    WideLadder ladder;
    ladder.fb = _mm256_load_pd (fb);
    ladder.v1 = _mm256_load_pd (y1);
    ladder.v2 = _mm256_load_pd (y2);
    ladder.v3 = _mm256_load_pd (y3);
    ladder.v4 = _mm256_load_pd (y4);
    ladder.fbScale = _mm256_set1_pd (inputScale * gain);
    ladder.xScale = _mm256_set1_pd (inputScale * (0.5 * gain + 1.0));
    ladder.offset = _mm256_load_pd (u);
    // The input tap is 0 or 1, so folding the scale back in rounds as it did apart.
    ladder.inputTap = _mm256_set1_pd ((double) a[0] * inverseInputScale);
    ladder.firstTap = _mm256_set1_pd (a[1]);
    ladder.secondTap = _mm256_set1_pd (a[2]);

    // Per-lane switches as masks; a lane without an envelope reads some valid samples
    // (its input) that the mask then ignores.
    const float* gains[lanes] = { inputs[0], inputs[0], inputs[0], inputs[0] };
    float fixBits[lanes] {}, envelopeBits[lanes] {};
    for (int c = 0; c < count; ++c)
    {
        if (applyEnvelope[c])
            gains[c] = envelopes[c];
        fixBits[c] = fix[c] ? -1.0f : 0.0f; // the sign bit selects
        envelopeBits[c] = applyEnvelope[c] ? -1.0f : 0.0f;
    }
    const __m128 vApply = _mm_loadu_ps (envelopeBits);
    const __m128 vFix = _mm_loadu_ps (fixBits), vDcCoefficient = _mm_loadu_ps (dcCoefficient);
    __m128 vDc = _mm_loadu_ps (dc);

    // A tuning that is not gliding gives its target every step without changing: the
    // whole block then uses one set of coefficients.
    bool tuningSteady = true;
    double steady[lanes] {};
    for (int c = 0; c < count; ++c)
    {
        tuningSteady = tuningSteady && ! cores[c]->tuning.isSmoothing();
        steady[c] = (double) cores[c]->tuning.getTargetValue();
    }
    const __m256d vScale = _mm256_set1_pd (inputScale);
    const PassCoefficients steadyPass = passCoefficients (_mm256_setr_pd (steady[0], steady[1], steady[2], steady[3]),
                                                          vScale);

    // A gliding tuning is stepped for a stretch of samples ahead, each lane on its own,
    // so that the passes load their coefficients as one vector (idle lanes stay 0).
    constexpr int stretch = 32;
    alignas (32) double glide[2 * stretch][lanes];
    if (! tuningSteady)
        std::fill (&glide[0][0], &glide[0][0] + 2 * stretch * lanes, 0.0);

    for (int start = 0; start < numSamples; start += stretch)
    {
        const int end = std::min (numSamples, start + stretch);
        if (! tuningSteady)
            for (int c = 0; c < count; ++c)
                for (int k = 0; k < 2 * (end - start); ++k)
                    glide[k][c] = (double) cores[c]->tuning.getNextValue();

        for (int i = start; i < end; ++i)
        {
            // Lanes are gathered in registers: four scalar stores read back as one vector
            // would stall the load.
            auto input = [&] (int c) noexcept { return c < count ? inputs[c][i] : 0.0f; };
            const __m128 x = _mm_setr_ps (input (0), input (1), input (2), input (3));
            __m128 y;
            if (tuningSteady)
                y = ladder.sample (x, steadyPass, steadyPass);
            else
                y = ladder.sample (x, passCoefficients (_mm256_load_pd (glide[2 * (i - start)]), vScale),
                                   passCoefficients (_mm256_load_pd (glide[2 * (i - start) + 1]), vScale));

            // The DC blocker where it is on and the envelope where it applies (a gain of
            // exactly 1 elsewhere), all four lanes at once.
            const __m128 blocked = _mm_add_ps (vDc, _mm_mul_ps (_mm_sub_ps (y, vDc), vDcCoefficient));
            vDc = _mm_blendv_ps (vDc, blocked, vFix);
            y = _mm_blendv_ps (y, _mm_sub_ps (y, vDc), vFix);
            y = _mm_blendv_ps (y, _mm_mul_ps (y, _mm_setr_ps (gains[0][i], gains[1][i], gains[2][i], gains[3][i])), vApply);
            alignas (16) float result[lanes];
            _mm_store_ps (result, y);
            for (int c = 0; c < count; ++c)
                outputs[c][i] = result[c];
        }
    }
    _mm_storeu_ps (dc, vDc);

    _mm256_store_pd (fb, ladder.fb);
    _mm256_store_pd (y1, ladder.v1);
    _mm256_store_pd (y2, ladder.v2);
    _mm256_store_pd (y3, ladder.v3);
    _mm256_store_pd (y4, ladder.v4);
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
#endif
} // namespace orvdsp
