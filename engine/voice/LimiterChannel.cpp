#include "LimiterChannel.h"

#include "shared/dsp/CpuFeatures.h"

#include <cmath>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

#if JUCE_USE_SSE_INTRINSICS && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 // AVX without FMA: the products and sums stay those of the four-sample groups.
 #define ORV_LIMITER_WIDE __attribute__ ((target ("avx")))
#endif

namespace orv
{
namespace
{
    constexpr float lookaheadSeconds = 0.005f;

#ifdef ORV_LIMITER_WIDE
    /** Four 64-bit lane masks narrowed to 32 bits (the even half of each). */
    ORV_LIMITER_WIDE inline __m128 narrow (__m256d mask) noexcept
    {
        const __m128 low = _mm_castpd_ps (_mm256_castpd256_pd128 (mask)), high = _mm_castpd_ps (_mm256_extractf128_pd (mask, 1));
        return _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    }

    /** The eight samples from i with the quiet ones (under 1e-5) at 0, into v; false when
        any of them has a reduction. */
    ORV_LIMITER_WIDE inline bool quietWithoutReduction (const float* dry, const float* gr, int i, __m256& v) noexcept
    {
        if (_mm256_movemask_ps (_mm256_cmp_ps (_mm256_loadu_ps (gr + i), _mm256_setzero_ps(), _CMP_EQ_OQ)) != 0xff)
            return false;
        const __m256 d = _mm256_loadu_ps (dry + i);
        const __m256 quiet = _mm256_cmp_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), d), _mm256_set1_ps (0.00001f), _CMP_LT_OQ);
        v = _mm256_andnot_ps (quiet, d);
        return true;
    }

    /** The four-sample groups of process eight at a time, from i while every group has
        no reduction and only tiny or plainly audible products; returns where it stopped. */
    ORV_LIMITER_WIDE int limitRestingWide (const float* dry, const float* gr, float* limited, float start, float inc, int i,
                                           int n) noexcept
    {
        const __m256 vStart = _mm256_set1_ps (start), vInc = _mm256_set1_ps (inc);
        const __m256d signMaskD = _mm256_set1_pd (-0.0), tiny = _mm256_set1_pd (0.000001), audible = _mm256_set1_pd (0.01);
        for (; i + 8 <= n; i += 8)
        {
            __m256 v;
            if (! quietWithoutReduction (dry, gr, i, v))
                break;

            const __m256 k = _mm256_cvtepi32_ps (_mm256_setr_epi32 (i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, i + 7));
            const __m256 mk = _mm256_add_ps (vStart, _mm256_mul_ps (k, vInc));
            const __m256d zLow = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (mk)), _mm256_cvtps_pd (_mm256_castps256_ps128 (v)));
            const __m256d zHigh = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (mk, 1)), _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)));
            const __m256d absLow = _mm256_andnot_pd (signMaskD, zLow), absHigh = _mm256_andnot_pd (signMaskD, zHigh);
            const __m256d tinyLow = _mm256_cmp_pd (absLow, tiny, _CMP_LT_OQ), tinyHigh = _mm256_cmp_pd (absHigh, tiny, _CMP_LT_OQ);
            const int tinyBits = _mm256_movemask_pd (tinyLow) | (_mm256_movemask_pd (tinyHigh) << 4);
            const int loudBits = _mm256_movemask_pd (_mm256_cmp_pd (absLow, audible, _CMP_GE_OQ))
                                 | (_mm256_movemask_pd (_mm256_cmp_pd (absHigh, audible, _CMP_GE_OQ)) << 4);
            if ((tinyBits | loudBits) != 0xff)
                break;

            const __m256 tinyMask = _mm256_setr_m128 (narrow (tinyLow), narrow (tinyHigh));
            const __m256 z = _mm256_setr_m128 (_mm256_cvtpd_ps (zLow), _mm256_cvtpd_ps (zHigh));
            _mm256_storeu_ps (limited + i, _mm256_or_ps (_mm256_and_ps (tinyMask, v), _mm256_andnot_ps (tinyMask, z)));
        }
        return i;
    }

    /** limitRestingWide where the make-up is exactly 1 over the block: each product is
        the sample itself, so a group whose samples are all tiny or plainly audible passes
        unchanged, found with float comparisons against the floats the double limits fall
        between (tinyBelow: the least float not under 1e-6; audibleFrom: the least float
        not under 0.01). */
    ORV_LIMITER_WIDE int passRestingWide (const float* dry, const float* gr, float* limited, int i, int n, float tinyBelow,
                                          float audibleFrom) noexcept
    {
        const __m256 signMask = _mm256_set1_ps (-0.0f), tiny = _mm256_set1_ps (tinyBelow), audible = _mm256_set1_ps (audibleFrom);
        for (; i + 8 <= n; i += 8)
        {
            __m256 v;
            if (! quietWithoutReduction (dry, gr, i, v))
                break;

            const __m256 magnitude = _mm256_andnot_ps (signMask, v);
            const __m256 passes = _mm256_or_ps (_mm256_cmp_ps (magnitude, tiny, _CMP_LT_OQ), _mm256_cmp_ps (magnitude, audible, _CMP_GE_OQ));
            if (_mm256_movemask_ps (passes) != 0xff)
                break;
            _mm256_storeu_ps (limited + i, v);
        }
        return i;
    }

    /** The envelope's resting run eight samples at a time: zero reduction while no sample
        is over; `ceiling` is the greatest float whose magnitude is not over the limit (so
        not a number is never over, as in the double comparison). */
    ORV_LIMITER_WIDE int restWide (const float* dry, float* gr, int i, int n, float ceiling) noexcept
    {
        const __m256 signMask = _mm256_set1_ps (-0.0f), limit = _mm256_set1_ps (ceiling);
        for (; i + 8 <= n; i += 8)
        {
            const __m256 magnitude = _mm256_andnot_ps (signMask, _mm256_loadu_ps (dry + i));
            if (_mm256_movemask_ps (_mm256_cmp_ps (magnitude, limit, _CMP_GT_OQ)) != 0)
                break;
            _mm256_storeu_ps (gr + i, _mm256_setzero_ps());
        }
        return i;
    }
#endif

    /** The least float whose value is not below x. */
    float leastFloatFrom (double x) noexcept
    {
        float f = (float) x;
        if ((double) f < x)
            f = std::nextafter (f, std::numeric_limits<float>::infinity());
        return f;
    }

    /** The greatest float whose value is not above x. */
    float greatestFloatUpTo (double x) noexcept
    {
        float f = (float) x;
        if ((double) f > x)
            f = std::nextafter (f, -std::numeric_limits<float>::infinity());
        return f;
    }

    const float tinyBelow = leastFloatFrom (0.000001);
    const float audibleFrom = leastFloatFrom (0.01);
}

void LimiterChannel::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    wide = orvnn::cpu::useWideVectors();
    gainReduction.setSize (1, (int) spec.maximumBlockSize, false, false, true);
    reset();
}

void LimiterChannel::prepareDelays()
{
    audioDelay.delayTime = lookaheadSeconds;
    audioDelay.disabled = false;
    audioDelay.prepare (spec);
    lookahead.delay = lookaheadSeconds;
    lookahead.prepare (spec);
}

void LimiterChannel::reset() noexcept
{
    gainReduction.clear();
    threshold.setCurrentAndTargetValue (0.0f);
    meter.setCurrentAndTargetValue (0.0f);
    meterValue.store (0.0f, std::memory_order_relaxed);
    previousMakeup = -1.0f;
    prepareDelays(); // same sizes as before: clears without allocating
}

void LimiterChannel::clearDelays() noexcept
{
    audioDelay.reset();
    lookahead.prepare (spec);
}

void LimiterChannel::process (float* dry, float* limited, int n, float thresholdDb) noexcept
{
    n = juce::jlimit (0, gainReduction.getNumSamples(), n);
    attack = 0.5;
    if (spec.sampleRate != releaseRate)
    {
        releaseRate = spec.sampleRate;
        release = 1.0 - std::exp (-1.0 / (spec.sampleRate * (double) 0.002f));
    }

    threshold.setTargetValue (thresholdDb);
    const float H = threshold.getNextValue();

    // Levels above these (linear) are over the threshold, without and with hysteresis,
    // and the make-up gain: recomputed only when the smoothed threshold moves.
    if (H != limitsThreshold || ! limitsValid)
    {
        limitsThreshold = H;
        limitsValid = true;
        plainLimit = std::pow (10.0, (double) H / 20.0);
        hysteresisLimit = std::pow (10.0, ((double) H - 2.0) / 20.0);
        makeupForThreshold = std::pow (10.0f, -H / 20.0f);
        // max (|x|, 0.0001) > plainLimit for a float x, as one float comparison |x| > restCeiling
        // (every number is over when the floor is).
        restCeiling = 0.0001 > plainLimit ? -1.0f : greatestFloatUpTo (plainLimit);
    }

    float* gr = gainReduction.getWritePointer (0);
    double env = envelope;
    for (int i = 0; i < n; ++i)
    {
        // At rest (no reduction) every sample under the threshold leaves the envelope
        // at exactly zero: skip the envelope arithmetic until one goes over.
        if (env == 0.0)
        {
            const int first = i;
#ifdef ORV_LIMITER_WIDE
            if (wide)
                i = restWide (dry, gr, i, n, restCeiling);
#endif
#if JUCE_USE_SSE_INTRINSICS
            // Four samples at a time while none is over (the same comparison in double:
            // maxpd (floor, x) is std::max (x, floor), not a number included).
            const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const __m128d floorD = _mm_set1_pd (0.0001), limitD = _mm_set1_pd (plainLimit);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 a = _mm_and_ps (_mm_loadu_ps (dry + i), absMask);
                const __m128d low = _mm_max_pd (floorD, _mm_cvtps_pd (a));
                const __m128d high = _mm_max_pd (floorD, _mm_cvtps_pd (_mm_movehl_ps (a, a)));
                if ((_mm_movemask_pd (_mm_cmpgt_pd (low, limitD)) | _mm_movemask_pd (_mm_cmpgt_pd (high, limitD))) != 0)
                    break;
                _mm_storeu_ps (gr + i, _mm_setzero_ps());
            }
#endif
            while (i < n && ! (std::max ((double) std::abs (dry[i]), 0.0001) > plainLimit))
                gr[i++] = 0.0f;
            if (i > first)
                env = 0.0; // a negative zero became a positive one
            if (i == n)
                break;
        }

        const double magnitude = std::max ((double) std::abs (dry[i]), 0.0001);
        const bool hysteresis = env < -0.5;
        const double limit = hysteresis ? hysteresisLimit : plainLimit;
        float reduction;
        if (magnitude > limit) // (not a number is never over)
        {
            const double level = 20.0 * std::log10 (magnitude);
            const double over = level - (hysteresis ? (double) H - 2.0 : (double) H);
            const double d = -1.01 * over - env;
            env = (double) (float) (env + d * (d < 0.0 ? attack : release));
            // Never less reduction than this sample needs to stay at the threshold.
            reduction = (float) std::min (env, (double) H - level);
        }
        else
        {
            env = (double) (float) (env - release * env);
            if (std::abs (env) < 0.01)
                env = 0.0;
            reduction = (float) env;
        }
        gr[i] = reduction;
    }
    envelope = (float) env;

    // Make-up lifts the threshold to full scale (a threshold above 0 dB lowers the level).
    const float makeup = makeupForThreshold;
    const float start = previousMakeup < 0.0f ? makeup : previousMakeup;
    previousMakeup = makeup;

    float lowest = 0.0f;
    int k = 0;
#if JUCE_USE_SSE_INTRINSICS
    {
        // minps (g, low) is std::min (low, g) lane by lane: a not-a-number never enters
        // and a -0 never replaces the +0 start, so the lanes' least is the same value.
        __m128 lanes = _mm_setzero_ps();
        for (; k + 4 <= n; k += 4)
            lanes = _mm_min_ps (_mm_loadu_ps (gr + k), lanes);
        alignas (16) float least[4];
        _mm_store_ps (least, lanes);
        for (float v : least)
            lowest = std::min (lowest, v);
    }
#endif
    for (; k < n; ++k)
        lowest = std::min (lowest, gr[k]);
    meter.setTargetValue (lowest);
    if (meter.getNextValue() > lowest)
        meter.setCurrentAndTargetValue (lowest);
    meterValue.store (meter.getCurrentValue(), std::memory_order_relaxed);

    {
        float* channels[] = { dry };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
        audioDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    lookahead.push (gr, n);
    lookahead.process();
    lookahead.read (gr, n);

    const float inc = (makeup - start) / (float) std::max (n, 1);
    auto limitSample = [&] (int i) noexcept {
        const float x = std::abs (dry[i]) < 0.00001f ? 0.0f : dry[i];
        const float g = gr[i];
        const float gain = g <= -100.0f ? 0.0f : (g == 0.0f ? 1.0f : std::pow (10.0f, g / 20.0f));
        const float v = x * gain;
        const float mk = start + (float) i * inc;
        const double z = (double) mk * (double) v;
        float y;
        if (std::abs (z) < 0.000001)
            y = v;
        else if (std::abs (z) >= 0.01)
            y = (float) z; // a / (a + 1e-10) is 1 to far below single precision here
        else
        {
            const double a = z * (z * z + 27.0) / (9.0 * z * z + 27.0);
            const double r = z / (a + 0.0000000001) * a;
            y = std::isnan (r) ? 0.0f : (float) r;
        }
        limited[i] = y;
    };

    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    // Four samples at a time while there is no reduction and every product is either
    // tiny or plainly audible: the same arithmetic as limitSample, whose other cases
    // (a reduction, a product in between, not a number) take the group one by one.
    const __m128 signMask = _mm_set1_ps (-0.0f), vStart = _mm_set1_ps (start), vInc = _mm_set1_ps (inc);
    const __m128d signMaskD = _mm_set1_pd (-0.0), tiny = _mm_set1_pd (0.000001), audible = _mm_set1_pd (0.01);
    for (; i + 4 <= n; i += 4)
    {
#ifdef ORV_LIMITER_WIDE
        if (wide && i + 8 <= n)
        {
            const int stopped = start == 1.0f && inc == 0.0f ? passRestingWide (dry, gr, limited, i, n, tinyBelow, audibleFrom)
                                                             : limitRestingWide (dry, gr, limited, start, inc, i, n);
            if (stopped != i)
            {
                i = stopped - 4;
                continue;
            }
        }
#endif
        if (_mm_movemask_ps (_mm_cmpeq_ps (_mm_loadu_ps (gr + i), _mm_setzero_ps())) != 0xf)
        {
            for (int k = i; k < i + 4; ++k)
                limitSample (k);
            continue;
        }

        const __m128 d = _mm_loadu_ps (dry + i);
        const __m128 quiet = _mm_cmplt_ps (_mm_andnot_ps (signMask, d), _mm_set1_ps (0.00001f));
        const __m128 v = _mm_andnot_ps (quiet, d); // times a gain of exactly 1
        const __m128 mk = _mm_add_ps (vStart, _mm_mul_ps (_mm_cvtepi32_ps (_mm_setr_epi32 (i, i + 1, i + 2, i + 3)), vInc));
        const __m128d zLow = _mm_mul_pd (_mm_cvtps_pd (mk), _mm_cvtps_pd (v));
        const __m128d zHigh = _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (mk, mk)), _mm_cvtps_pd (_mm_movehl_ps (v, v)));
        const __m128d absLow = _mm_andnot_pd (signMaskD, zLow), absHigh = _mm_andnot_pd (signMaskD, zHigh);
        const __m128d tinyLow = _mm_cmplt_pd (absLow, tiny), tinyHigh = _mm_cmplt_pd (absHigh, tiny);
        const int tinyBits = _mm_movemask_pd (tinyLow) | (_mm_movemask_pd (tinyHigh) << 2);
        const int loudBits = _mm_movemask_pd (_mm_cmpge_pd (absLow, audible)) | (_mm_movemask_pd (_mm_cmpge_pd (absHigh, audible)) << 2);

        if ((tinyBits | loudBits) != 0xf)
        {
            for (int k = i; k < i + 4; ++k)
                limitSample (k);
            continue;
        }

        const __m128 tinyMask = _mm_shuffle_ps (_mm_castpd_ps (tinyLow), _mm_castpd_ps (tinyHigh), _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 z = _mm_movelh_ps (_mm_cvtpd_ps (zLow), _mm_cvtpd_ps (zHigh));
        _mm_storeu_ps (limited + i, _mm_or_ps (_mm_and_ps (tinyMask, v), _mm_andnot_ps (tinyMask, z)));
    }
#endif
    for (; i < n; ++i)
        limitSample (i);
}
} // namespace orv
