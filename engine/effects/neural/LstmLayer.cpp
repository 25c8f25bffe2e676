#include "LstmLayer.h"

#include "shared/dsp/CpuFeatures.h"
#include "FastMath.h"
#include "GateProduct.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define ORVNN_HAS_WIDE_PATH 1
 #define ORVNN_WIDE __attribute__ ((target ("avx2,fma")))
 #define ORVNN_WIDEST __attribute__ ((target ("avx512f,avx2,fma")))
#else
 #define ORVNN_HAS_WIDE_PATH 0
#endif

namespace orvnn
{
namespace
{
int padTo (int n, int multiple) noexcept { return (n + multiple - 1) / multiple * multiple; }

/** Copies rows of 4 gate blocks of `width` into rows of 4 blocks of `padded`, appending to `result`. */
void appendPaddedRows (std::vector<float>& result, const std::vector<float>& source, int rows, int width, int padded)
{
    for (int r = 0; r < rows; ++r)
    {
        const auto rowStart = result.size();
        result.resize (rowStart + static_cast<size_t> (4 * padded), 0.0f);
        for (int g = 0; g < 4; ++g)
            std::copy_n (source.begin() + (r * 4 + g) * width, width, result.begin() + static_cast<std::ptrdiff_t> (rowStart) + g * padded);
    }
}

#if ORVNN_HAS_WIDE_PATH
/** mul / (1 + 2^v) + add on one vector: sigmoid or tanh by the constants, the
    argument's scale already applied. Arranged for a short chain (what the next time step
    waits for): the integer part n by rounding, 2^n from its bits beside the polynomial,
    the polynomial in Estrin's form (three multiply-add levels instead of six), 1 + p 2^n
    in one multiply-add, the Newton step of the reciprocal folded into the final
    multiply-add. `mulOne` when every column is a sigmoid one (mul 1, add 0): the multiply
    by mul is left out. */
ORVNN_WIDE inline __m256 squashWide (__m256 v, __m256 mul, __m256 add, bool mulOne = false) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f);
    __m256 t = _mm256_min_ps (_mm256_max_ps (v, _mm256_set1_ps (-126.0f)), _mm256_set1_ps (126.0f));
    const __m256 n = _mm256_round_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    t = _mm256_sub_ps (t, n); // the fraction f, |f| <= 1/2
    const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvtps_epi32 (n), _mm256_set1_epi32 (127)), 23)); // 2^n
    // 2^f: a degree-5 Chebyshev fit over |f| <= 1/2 (relative error below 2e-7),
    // c0 + c1 f + ... + c5 f^5 as (c0 + c1 f) + f^2 ((c2 + c3 f) + f^2 (c4 + c5 f)).
    const __m256 f2 = _mm256_mul_ps (t, t);
    const __m256 low = _mm256_fmadd_ps (t, _mm256_set1_ps (6.9314720671e-1f), _mm256_set1_ps (1.0000000755f));
    const __m256 middle = _mm256_fmadd_ps (t, _mm256_set1_ps (5.5503272142e-2f), _mm256_set1_ps (2.4022107356e-1f));
    const __m256 high = _mm256_fmadd_ps (t, _mm256_set1_ps (1.3400432164e-3f), _mm256_set1_ps (9.6760370978e-3f));
    const __m256 p = _mm256_fmadd_ps (_mm256_fmadd_ps (_mm256_fmadd_ps (high, f2, middle), f2, low), scale, one);
    // mul / d + add with r ~ 1 / d refined once: add + (mul r)(2 - d r).
    const __m256 r = _mm256_rcp_ps (p);
    const __m256 scaled = mulOne ? r : _mm256_mul_ps (mul, r);
    return _mm256_fmadd_ps (scaled, _mm256_fnmadd_ps (p, r, two), add);
}

/** squashWide over `count` contiguous vectors (their chains are independent, so the
    processor overlaps them). */
ORVNN_WIDE inline void squashWide (float* v, const float* mul, const float* add, int count) noexcept
{
    for (int k = 0; k < 8 * count; k += 8)
        _mm256_store_ps (v + k, squashWide (_mm256_load_ps (v + k), _mm256_load_ps (mul + k), _mm256_load_ps (add + k)));
}

/** out = bias + sum of frame[r] x row r over `vectors` x 8 columns, the accumulators held in registers. */
template <int vectors>
ORVNN_WIDE inline void productWide (const float* __restrict frame, int rows, const float* __restrict weights, int columns,
                                    const float* __restrict bias, float* __restrict out) noexcept
{
    __m256 sums[vectors];
#pragma GCC unroll 16
    for (int b = 0; b < vectors; ++b)
        sums[b] = _mm256_loadu_ps (bias + 8 * b);
    for (int r = 0; r < rows; ++r, weights += columns)
    {
        const __m256 v = _mm256_broadcast_ss (frame + r);
#pragma GCC unroll 16
        for (int b = 0; b < vectors; ++b)
            sums[b] = _mm256_fmadd_ps (v, _mm256_loadu_ps (weights + 8 * b), sums[b]);
    }
#pragma GCC unroll 16
    for (int b = 0; b < vectors; ++b)
        _mm256_storeu_ps (out + 8 * b, sums[b]);
}

/** productWide for two frames and their own weights at once: each channel's sums in the
    same order as its own sweep, the two independent chains interleaved. */
template <int vectors>
ORVNN_WIDE inline void productPairWide (const float* __restrict frameA, const float* __restrict frameB, int rows, const float* __restrict weightsA,
                                        const float* __restrict weightsB, int columns, const float* __restrict biasA,
                                        const float* __restrict biasB, float* __restrict outA, float* __restrict outB) noexcept
{
    __m256 sumsA[vectors], sumsB[vectors];
#pragma GCC unroll 8
    for (int b = 0; b < vectors; ++b)
    {
        sumsA[b] = _mm256_loadu_ps (biasA + 8 * b);
        sumsB[b] = _mm256_loadu_ps (biasB + 8 * b);
    }
    for (int r = 0; r < rows; ++r, weightsA += columns, weightsB += columns)
    {
        const __m256 va = _mm256_broadcast_ss (frameA + r);
        const __m256 vb = _mm256_broadcast_ss (frameB + r);
#pragma GCC unroll 8
        for (int b = 0; b < vectors; ++b)
        {
            sumsA[b] = _mm256_fmadd_ps (va, _mm256_loadu_ps (weightsA + 8 * b), sumsA[b]);
            sumsB[b] = _mm256_fmadd_ps (vb, _mm256_loadu_ps (weightsB + 8 * b), sumsB[b]);
        }
    }
#pragma GCC unroll 8
    for (int b = 0; b < vectors; ++b)
    {
        _mm256_storeu_ps (outA + 8 * b, sumsA[b]);
        _mm256_storeu_ps (outB + 8 * b, sumsB[b]);
    }
}

/** productPairWide over `count` vectors from `start` (floats), at most 6 vectors a pass
    (12 sums and 2 broadcasts fill the 16 registers). */
ORVNN_WIDE inline void productPairWide (const float* frameA, const float* frameB, int rows, const float* weightsA, const float* weightsB, int columns,
                                        const float* biasA, const float* biasB, float* outA, float* outB) noexcept
{
    int start = 0;
    int left = columns / 8;
    while (left > 0)
    {
        // Two equal passes rather than a full one and a thin one.
        const int count = left > 12 ? 6 : (left > 6 ? (left + 1) / 2 : left);
        const float *wa = weightsA + start, *wb = weightsB + start, *ba = biasA + start, *bb = biasB + start;
        float *oa = outA + start, *ob = outB + start;
        switch (count)
        {
            case 1: productPairWide<1> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
            case 2: productPairWide<2> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
            case 3: productPairWide<3> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
            case 4: productPairWide<4> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
            case 5: productPairWide<5> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
            default: productPairWide<6> (frameA, frameB, rows, wa, wb, columns, ba, bb, oa, ob); break;
        }
        start += 8 * count;
        left -= count;
    }
}

/** 8 gate values from `p`, which sits 4 floats past a 32-byte boundary when `straddles`:
    then as two aligned halves joined, so each load takes its values from one earlier
    whole-vector store (a load across two stores waits for them to reach the cache). */
ORVNN_WIDE inline __m256 loadGates (const float* p, bool straddles) noexcept
{
    if (! straddles)
        return _mm256_loadu_ps (p);
    return _mm256_permute2f128_ps (_mm256_load_ps (p - 4), _mm256_load_ps (p + 4), 0x21);
}

/** The sum of a vector's 8 lanes. */
ORVNN_WIDE inline float sumLanes (__m256 v) noexcept
{
    __m128 half = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    half = _mm_add_ps (half, _mm_movehl_ps (half, half));
    return _mm_cvtss_f32 (_mm_add_ss (half, _mm_movehdup_ps (half)));
}

/** Columns start ... start + 7 of a row held as `count` vectors in registers (0 past the row). */
template <int start, int count>
ORVNN_WIDE inline __m256 columnsAt (const __m256* row) noexcept
{
    constexpr int first = start / 8, shift = start % 8;
    static_assert (shift == 0 || shift == 4, "gate blocks start on whole or half vectors");
    const __m256 low = first < count ? row[first < count ? first : 0] : _mm256_setzero_ps();
    if constexpr (shift == 0)
        return low;
    else if constexpr (first + 1 < count)
        return _mm256_permute2f128_ps (low, row[first + 1], 0x21);
    else
        return _mm256_permute2f128_ps (low, low, 0x81); // the upper half of low, then zeros
}

/** squashWide on vectors of 16, each vector found through its own pointers. The
    multiplier comes in base form: `base` is 1 for a sigmoid column (mul 1) and -1/2 for a
    tanh one (mul -2), so mul = 1 / base. The denominator is formed times base, and its
    reciprocal r then already holds the factor mul: add + r (2 - d r) with d = base (1 + 2^x)
    is add + (mul r0)(2 - d0 r0) to the bit (scaling by a power of two and a sign is exact,
    and the reciprocal estimate scales with it), with one multiply fewer. */
template <int vectors>
ORVNN_WIDEST inline void squashWidest (float* const* v, const float* const* base, const float* const* add) noexcept
{
    // As squashWide, with 2^n by scaling base. The all-lanes mask forms: the plain ones
    // start from an undefined vector, which this compiler's headers make it warn about.
    constexpr __mmask16 all = 0xffff;
    constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512 two = _mm512_set1_ps (2.0f);
    __m512 t[vectors], n[vectors], q[vectors], p[vectors], b[vectors];
#pragma GCC unroll 8
    for (int k = 0; k < vectors; ++k)
    {
        t[k] = _mm512_maskz_min_ps (all, _mm512_maskz_max_ps (all, _mm512_loadu_ps (v[k]), _mm512_set1_ps (-126.0f)), _mm512_set1_ps (126.0f));
        n[k] = _mm512_maskz_roundscale_ps (all, t[k], nearest);
        t[k] = _mm512_sub_ps (t[k], n[k]); // the fraction f, |f| <= 1/2
        b[k] = _mm512_loadu_ps (base[k]);
        n[k] = _mm512_maskz_scalef_ps (all, b[k], n[k]); // base 2^n
    }
    // 2^f: the degree-5 fit of squashWide, c0 + c1 f + ... + c5 f^5 as
    // (c0 + c1 f) + f^2 ((c2 + c3 f) + f^2 (c4 + c5 f)).
#pragma GCC unroll 8
    for (int k = 0; k < vectors; ++k)
    {
        const __m512 f2 = _mm512_mul_ps (t[k], t[k]);
        const __m512 low = _mm512_fmadd_ps (t[k], _mm512_set1_ps (6.9314720671e-1f), _mm512_set1_ps (1.0000000755f));
        const __m512 middle = _mm512_fmadd_ps (t[k], _mm512_set1_ps (5.5503272142e-2f), _mm512_set1_ps (2.4022107356e-1f));
        const __m512 high = _mm512_fmadd_ps (t[k], _mm512_set1_ps (1.3400432164e-3f), _mm512_set1_ps (9.6760370978e-3f));
        q[k] = _mm512_fmadd_ps (_mm512_fmadd_ps (high, f2, middle), f2, low);
    }
#pragma GCC unroll 8
    for (int k = 0; k < vectors; ++k)
        p[k] = _mm512_fmadd_ps (q[k], n[k], b[k]); // base (1 + 2^x)
#pragma GCC unroll 8
    for (int k = 0; k < vectors; ++k)
    {
        // mul / d + add is add + 1 / p with p = base d: r ~ 1 / p refined once, add + r (2 - p r).
        const __m512 r = _mm512_maskz_rcp14_ps (all, p[k]);
        _mm512_storeu_ps (v[k], _mm512_fmadd_ps (r, _mm512_fnmadd_ps (p[k], r, two), _mm512_loadu_ps (add[k])));
    }
}

/** squashWidest over `count` contiguous vectors, four at a time. */
ORVNN_WIDEST inline void squashWidest (float* v, const float* base, const float* add, int count) noexcept
{
    int n = 0;
    for (; n + 4 <= count; n += 4)
    {
        float* const vs[] = { v + 16 * n, v + 16 * n + 16, v + 16 * n + 32, v + 16 * n + 48 };
        const float* const ms[] = { base + 16 * n, base + 16 * n + 16, base + 16 * n + 32, base + 16 * n + 48 };
        const float* const as[] = { add + 16 * n, add + 16 * n + 16, add + 16 * n + 32, add + 16 * n + 48 };
        squashWidest<4> (vs, ms, as);
    }
    for (; n < count; ++n)
    {
        float* const vs[] = { v + 16 * n };
        const float* const ms[] = { base + 16 * n };
        const float* const as[] = { add + 16 * n };
        squashWidest<1> (vs, ms, as);
    }
}

/** squashWidest over `count` vectors of each of two arrays, a's and b's side by side. */
ORVNN_WIDEST inline void squashWidestPair (float* va, float* vb, const float* baseA, const float* baseB, const float* addA, const float* addB, int count) noexcept
{
    int n = 0;
    for (; n + 2 <= count; n += 2)
    {
        float* const vs[] = { va + 16 * n, vb + 16 * n, va + 16 * n + 16, vb + 16 * n + 16 };
        const float* const ms[] = { baseA + 16 * n, baseB + 16 * n, baseA + 16 * n + 16, baseB + 16 * n + 16 };
        const float* const as[] = { addA + 16 * n, addB + 16 * n, addA + 16 * n + 16, addB + 16 * n + 16 };
        squashWidest<4> (vs, ms, as);
    }
    if (n < count)
    {
        float* const vs[] = { va + 16 * n, vb + 16 * n };
        const float* const ms[] = { baseA + 16 * n, baseB + 16 * n };
        const float* const as[] = { addA + 16 * n, addB + 16 * n };
        squashWidest<2> (vs, ms, as);
    }
}

/** One frame's gate sums over `vectors` x 16 columns, or two frames' (each with its own
    weights) side by side. Each column sums the even rows from the bias and the odd rows
    from 0, then adds the two: half the dependency chain of one running sum. */
template <int vectors, int frames>
ORVNN_WIDEST inline void productWidest (const float* const* frame, int rows, const float* const* weights, int columns, const float* const* bias,
                                        float* const* out) noexcept
{
    __m512 even[frames][vectors], odd[frames][vectors];
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
    {
#pragma GCC unroll 12
        for (int b = 0; b < vectors; ++b)
        {
            even[f][b] = _mm512_loadu_ps (bias[f] + 16 * b);
            odd[f][b] = _mm512_setzero_ps();
        }
    }
    int r = 0;
    for (; r + 2 <= rows; r += 2)
    {
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            const float* w = weights[f] + r * columns;
            const __m512 v0 = _mm512_set1_ps (frame[f][r]);
            const __m512 v1 = _mm512_set1_ps (frame[f][r + 1]);
#pragma GCC unroll 12
            for (int b = 0; b < vectors; ++b)
            {
                even[f][b] = _mm512_fmadd_ps (v0, _mm512_loadu_ps (w + 16 * b), even[f][b]);
                odd[f][b] = _mm512_fmadd_ps (v1, _mm512_loadu_ps (w + columns + 16 * b), odd[f][b]);
            }
        }
    }
    if (r < rows)
    {
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            const __m512 v0 = _mm512_set1_ps (frame[f][r]);
#pragma GCC unroll 12
            for (int b = 0; b < vectors; ++b)
                even[f][b] = _mm512_fmadd_ps (v0, _mm512_loadu_ps (weights[f] + r * columns + 16 * b), even[f][b]);
        }
    }
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
    {
#pragma GCC unroll 12
        for (int b = 0; b < vectors; ++b)
            _mm512_storeu_ps (out[f] + 16 * b, _mm512_add_ps (even[f][b], odd[f][b]));
    }
}

/** productWidest over all columns, in passes of at most 12 vectors (one frame) or 6 (two). */
template <int frames>
ORVNN_WIDEST inline void productWidest (const float* const* frame, int rows, const float* const* weights, int columns, const float* const* bias,
                                        float* const* out) noexcept
{
    constexpr int most = frames == 1 ? 12 : 6;
    int left = columns / 16;
    int start = 0;
    while (left > 0)
    {
        const int count = left > 2 * most ? most : (left > most ? (left + 1) / 2 : left);
        const float* w[frames];
        const float* b[frames];
        float* o[frames];
        for (int f = 0; f < frames; ++f)
        {
            w[f] = weights[f] + start;
            b[f] = bias[f] + start;
            o[f] = out[f] + start;
        }
        switch (count)
        {
            case 1: productWidest<1, frames> (frame, rows, w, columns, b, o); break;
            case 2: productWidest<2, frames> (frame, rows, w, columns, b, o); break;
            case 3: productWidest<3, frames> (frame, rows, w, columns, b, o); break;
            case 4: productWidest<4, frames> (frame, rows, w, columns, b, o); break;
            case 5: productWidest<5, frames> (frame, rows, w, columns, b, o); break;
            case 6: productWidest<6, frames> (frame, rows, w, columns, b, o); break;
            case 7: productWidest<(7 < most ? 7 : most), frames> (frame, rows, w, columns, b, o); break;
            case 8: productWidest<(8 < most ? 8 : most), frames> (frame, rows, w, columns, b, o); break;
            case 9: productWidest<(9 < most ? 9 : most), frames> (frame, rows, w, columns, b, o); break;
            case 10: productWidest<(10 < most ? 10 : most), frames> (frame, rows, w, columns, b, o); break;
            case 11: productWidest<(11 < most ? 11 : most), frames> (frame, rows, w, columns, b, o); break;
            default: productWidest<most, frames> (frame, rows, w, columns, b, o); break;
        }
        start += 16 * count;
        left -= count;
    }
}

/** squashWidest's arithmetic on one vector held in a register. */
ORVNN_WIDEST inline __m512 squashWidest (__m512 v, __m512 base, __m512 add) noexcept
{
    constexpr __mmask16 all = 0xffff;
    constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512 two = _mm512_set1_ps (2.0f);
    __m512 t = _mm512_maskz_min_ps (all, _mm512_maskz_max_ps (all, v, _mm512_set1_ps (-126.0f)), _mm512_set1_ps (126.0f));
    __m512 n = _mm512_maskz_roundscale_ps (all, t, nearest);
    t = _mm512_sub_ps (t, n);
    n = _mm512_maskz_scalef_ps (all, base, n);
    const __m512 f2 = _mm512_mul_ps (t, t);
    const __m512 low = _mm512_fmadd_ps (t, _mm512_set1_ps (6.9314720671e-1f), _mm512_set1_ps (1.0000000755f));
    const __m512 middle = _mm512_fmadd_ps (t, _mm512_set1_ps (5.5503272142e-2f), _mm512_set1_ps (2.4022107356e-1f));
    const __m512 high = _mm512_fmadd_ps (t, _mm512_set1_ps (1.3400432164e-3f), _mm512_set1_ps (9.6760370978e-3f));
    const __m512 q = _mm512_fmadd_ps (_mm512_fmadd_ps (high, f2, middle), f2, low);
    const __m512 p = _mm512_fmadd_ps (q, n, base);
    const __m512 r = _mm512_maskz_rcp14_ps (all, p);
    return _mm512_fmadd_ps (r, _mm512_fnmadd_ps (p, r, two), add);
}

/** Columns start ... start + 15 of a row held as `count` vectors in registers (0 past the row). */
template <int start, int count>
ORVNN_WIDEST inline __m512 columnsAt (const __m512* row) noexcept
{
    constexpr int first = start / 16, shift = start % 16;
    const __m512 low = first < count ? row[first < count ? first : 0] : _mm512_setzero_ps();
    if constexpr (shift == 0)
        return low;
    else
    {
        const __m512 high = first + 1 < count ? row[first + 1 < count ? first + 1 : 0] : _mm512_setzero_ps();
        return _mm512_castsi512_ps (_mm512_maskz_alignr_epi32 ((__mmask16) 0xffff, _mm512_castps_si512 (high), _mm512_castps_si512 (low), shift));
    }
}

/** The sum of a vector's 16 lanes: its halves added, then as sumLanes. */
ORVNN_WIDEST inline float sumLanes (__m512 v) noexcept
{
    // The all-lanes mask forms, as in squashWidest.
    const __m256 low = _mm256_castpd_ps (_mm512_maskz_extractf64x4_pd ((__mmask8) 0xff, _mm512_castps_pd (v), 0));
    const __m256 high = _mm256_castpd_ps (_mm512_maskz_extractf64x4_pd ((__mmask8) 0xff, _mm512_castps_pd (v), 1));
    return sumLanes (_mm256_add_ps (low, high));
}

/** body (std::integral_constant<int, k>) for k = 0 ... count - 1, each k known when compiling. */
template <typename Body, int... k>
inline void forEachIndex (Body& body, std::integer_sequence<int, k...>) noexcept
{
    (body (std::integral_constant<int, k> {}), ...);
}

template <int count, typename Body>
inline void forEachGroup (Body& body) noexcept
{
    forEachIndex (body, std::make_integer_sequence<int, count> {});
}
#endif
} // namespace

LstmLayer::LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias)
    : Layer (numInputs, width),
      wide (cpu::useWideVectors()),
      widest (ORVNN_HAS_WIDE_PATH && cpu::useWidestVectors()),
      padded (padTo (width, wide && ! widest ? 2 : 4)),
      columns (4 * padded),
      span (padTo (width, widest ? 16 : 8)),
      fixedWidth (wide && (width == 12 || width == 16 || width == 20) ? width : 0)
{
    if (inputKernel.size() != static_cast<size_t> (numInputs * 4 * width) || recurrentKernel.size() != static_cast<size_t> (width * 4 * width)
        || bias.size() != static_cast<size_t> (4 * width))
        throw std::invalid_argument ("lstm: weight sizes do not match the layer");

    std::vector<float> rows, biasRow;
    rows.reserve (static_cast<size_t> ((numInputs + width) * columns));
    appendPaddedRows (rows, inputKernel, numInputs, width, padded);
    appendPaddedRows (rows, recurrentKernel, width, width, padded);
    appendPaddedRows (biasRow, bias, 1, width, padded);
    weights.assign (rows);
    biases.assign (biasRow);

    // sigmoid(z) = 1 / (1 + e^-z); tanh(z) = 1 - 2 / (1 + e^2z): one formula, per-column constants.
    const auto n = static_cast<size_t> (columns);
    gateScale.assign (n, -1.0f);
    // The widest path's squash takes the multiplier in base form (see squashWidest).
    const float tanhMul = widest ? -0.5f : -2.0f;
    gateMul.assign (n, 1.0f);
    gateAdd.assign (n, 0.0f);
    for (int k = 2 * padded; k < 3 * padded; ++k)
    {
        gateScale.data()[k] = 2.0f;
        gateMul.data()[k] = tanhMul;
        gateAdd.data()[k] = 1.0f;
    }
    if (wide)
    {
        // The wide path raises 2, not e, and takes each column's scale (with log2 e) into its
        // weights and bias, so the gate sums arrive already scaled.
        for (auto& scale : gateScale)
            scale *= 1.44269504088896341f;
        for (int r = 0; r <= numInputs + width; ++r)
        {
            float* row = r < numInputs + width ? weights.data() + r * columns : biases.data();
            for (int j = 0; j < columns; ++j)
                row[j] *= gateScale.data()[j];
        }
    }
    gates.assign (n + 16, 0.0f); // the wide cell update reads whole vectors past the last block
    // h on a 64-byte boundary: its whole-vector stores are then never split across cache
    // lines, and the next step's loads of single h values take them straight from the store.
    frame.assign (static_cast<size_t> (numInputs + span), 0.0f, static_cast<size_t> (numInputs));
    cell.assign (static_cast<size_t> (span), 0.0f);
    cellExp.assign (static_cast<size_t> (span), 0.0f);
    keep.assign (static_cast<size_t> (span), 0.0f);
    std::fill_n (keep.begin(), width, 1.0f);
    cellMul.assign (static_cast<size_t> (span), tanhMul);
    cellAdd.assign (static_cast<size_t> (span), 1.0f);
    outWeights.assign (static_cast<size_t> (span), 0.0f);
}

void LstmLayer::foldOutput (const float* denseWeights, float denseBias)
{
    std::copy_n (denseWeights, outSize, outWeights.begin());
    outBias = denseBias;
    folded = true;
}

void LstmLayer::AlignedFloats::assign (size_t n, float value, size_t alignedIndex)
{
    store = std::make_shared<std::vector<float>> (n + 16, value);
    const auto address = reinterpret_cast<std::uintptr_t> (store->data() + alignedIndex % 16);
    first = store->data() + ((64 - address % 64) % 64) / sizeof (float);
    count = n;
}

bool LstmLayer::adoptWeights (const LstmLayer& other)
{
    if (&other == this)
        return false;
    if (other.weights.data() == weights.data())
        return true;
    // Equal to the bit (a -0 against a 0 could change a sum's sign of zero).
    const auto same = [] (const AlignedFloats& x, const AlignedFloats& y) {
        return x.size() == y.size() && std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0;
    };
    if (other.inSize != inSize || other.outSize != outSize || other.wide != wide || other.widest != widest || other.padded != padded
        || ! same (weights, other.weights) || ! same (biases, other.biases))
        return false;
    weights = other.weights;
    biases = other.biases;
    return true;
}

void LstmLayer::AlignedFloats::assign (const std::vector<float>& values)
{
    assign (values.size(), 0.0f);
    std::copy (values.begin(), values.end(), first);
}

void LstmLayer::reset() noexcept
{
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::fill (cell.begin(), cell.end(), 0.0f);
}

void LstmLayer::forward (const float* input, float* output) noexcept
{
    float* __restrict x = frame.data();
    for (int i = 0; i < inSize; ++i)
        x[i] = input[i];

    if (widest)
        forwardWidest();
    else if (wide)
        forwardWide();
    else
        forwardPortable();

    const float* h = x + inSize;
    for (int k = 0; k < outSize; ++k)
        output[k] = h[k];
}

void LstmLayer::forwardPortable() noexcept
{
    float* __restrict x = frame.data();
    float* __restrict z = gates.data();
    gates::product (x, inSize + outSize, weights.data(), columns, biases.data(), z);

    const float* __restrict scale = gateScale.data();
    const float* __restrict mul = gateMul.data();
    const float* __restrict add = gateAdd.data();
    for (int j = 0; j < columns; ++j)
        z[j] = fastmath::clampExpArgument (z[j] * scale[j]);
    for (int j = 0; j < columns; ++j)
        z[j] = mul[j] / (1.0f + fastmath::expInRange (z[j])) + add[j];

    float* __restrict c = cell.data();
    float* __restrict h = x + inSize;
    float* __restrict e = cellExp.data();
    const float* __restrict zi = z;
    const float* __restrict zf = z + padded;
    const float* __restrict zg = z + 2 * padded;
    const float* __restrict zo = z + 3 * padded;
    for (int k = 0; k < padded; ++k)
    {
        const float next = zf[k] * c[k] + zi[k] * zg[k];
        c[k] = next;
        e[k] = fastmath::clampExpArgument (2.0f * next);
    }
    for (int k = 0; k < padded; ++k)
        h[k] = zo[k] * (1.0f - 2.0f / (fastmath::expInRange (e[k]) + 1.0f));
}

float LstmLayer::foldedOutputPortable() const noexcept
{
    // Padding units of h are 0; four partial sums, added pairwise.
    const float* h = frame.data() + inSize;
    const float* w = outWeights.data();
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    for (int k = 0; k < padded; k += 4)
    {
        s0 += h[k] * w[k];
        s1 += h[k + 1] * w[k + 1];
        s2 += h[k + 2] * w[k + 2];
        s3 += h[k + 3] * w[k + 3];
    }
    return ((s0 + s1) + (s2 + s3)) + outBias;
}

float LstmLayer::step() noexcept
{
    if (widest)
        return stepWidest();
    if (wide)
        return stepWide();
    forwardPortable();
    return foldedOutputPortable();
}

bool LstmLayer::canPair (const LstmLayer& a, const LstmLayer& b) noexcept
{
    return ORVNN_HAS_WIDE_PATH && &a != &b && a.wide && b.wide && a.widest == b.widest && a.inSize == b.inSize && a.outSize == b.outSize;
}

void LstmLayer::stepPair (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    if (canPair (a, b))
    {
        if (a.widest)
            stepPairWidest (a, b, ya, yb);
        else
            stepPairWide (a, b, ya, yb);
        return;
    }
    ya = a.step();
    yb = b.step();
}

#if ORVNN_HAS_WIDE_PATH
ORVNN_WIDE void LstmLayer::gatesWide() noexcept
{
    const float* x = frame.data();
    const int rows = inSize + outSize;
    float* z = gates.data();
    const float* w = weights.data();
    const float* b = biases.data();

    // Blocks of 12 vectors (width 20 in one sweep), then the rest in one block.
    int start = 0;
    for (; start + 96 <= columns; start += 96)
        productWide<12> (x, rows, w + start, columns, b + start, z + start);
    switch ((columns - start) / 8)
    {
        case 1: productWide<1> (x, rows, w + start, columns, b + start, z + start); break;
        case 2: productWide<2> (x, rows, w + start, columns, b + start, z + start); break;
        case 3: productWide<3> (x, rows, w + start, columns, b + start, z + start); break;
        case 4: productWide<4> (x, rows, w + start, columns, b + start, z + start); break;
        case 5: productWide<5> (x, rows, w + start, columns, b + start, z + start); break;
        case 6: productWide<6> (x, rows, w + start, columns, b + start, z + start); break;
        case 7: productWide<7> (x, rows, w + start, columns, b + start, z + start); break;
        case 8: productWide<8> (x, rows, w + start, columns, b + start, z + start); break;
        case 9: productWide<9> (x, rows, w + start, columns, b + start, z + start); break;
        case 10: productWide<10> (x, rows, w + start, columns, b + start, z + start); break;
        case 11: productWide<11> (x, rows, w + start, columns, b + start, z + start); break;
        default: break;
    }
}

ORVNN_WIDE void LstmLayer::cellWide() noexcept
{
    // The cell, in groups of 8 units; a group reaching past the width reads the next gate
    // block there, and `keep` holds those lanes of the cell (so of h) at 0.
    const float* z = gates.data();
    float* c = cell.data();
    float* e = cellExp.data();
    const float* kept = keep.data();
    const bool straddles = padded % 8 == 4; // else the blocks start on whole vectors or stay unaligned
    for (int k = 0; k < span; k += 8)
    {
        const __m256 i = _mm256_loadu_ps (z + k);
        const __m256 f = loadGates (z + padded + k, straddles);
        const __m256 g = _mm256_loadu_ps (z + 2 * padded + k);
        const __m256 next = _mm256_mul_ps (_mm256_fmadd_ps (f, _mm256_load_ps (c + k), _mm256_mul_ps (i, g)), _mm256_load_ps (kept + k));
        _mm256_store_ps (c + k, next);
        _mm256_store_ps (e + k, _mm256_mul_ps (next, _mm256_set1_ps (2.0f * 1.44269504088896341f)));
    }
}

ORVNN_WIDE float LstmLayer::hiddenWide() noexcept
{
    // h = o tanh(c) into the frame, and the folded dense output from it on the way
    // (its weights are 0 when nothing is folded and past the width).
    const float* z = gates.data() + 3 * padded;
    const float* e = cellExp.data();
    const float* ow = outWeights.data();
    float* h = frame.data() + inSize;
    const bool straddles = (3 * padded) % 8 == 4;
    __m256 sum = _mm256_setzero_ps();
    for (int k = 0; k < span; k += 8)
    {
        const __m256 hk = _mm256_mul_ps (loadGates (z + k, straddles), _mm256_load_ps (e + k));
        _mm256_storeu_ps (h + k, hk);
        sum = _mm256_fmadd_ps (hk, _mm256_load_ps (ow + k), sum);
    }
    return sumLanes (sum) + outBias;
}

// The whole step for the widths the embedded models have (12, 16, 20) on the AVX2 path,
// for one frame or two: the gate sums, their squashing, the cell and h stay in registers,
// and the step runs without calls. Each value comes from the same operations in the same
// order as on the general path (a multiply by a kept lane's 1 left out), so the results
// are the same to the bit; what goes is the gates' and the cell's trips through memory
// between the stages, and the calls.
template <int width, int frames>
__attribute__ ((flatten)) ORVNN_WIDE void LstmLayer::stepFixedWide (LstmLayer* const* layers, float* outputs) noexcept
{
    constexpr int padded = (width + 1) / 2 * 2;
    constexpr int columns = 4 * padded;
    constexpr int vectors = columns / 8;
    constexpr int groups = (width + 7) / 8;
    const int rows = layers[0]->inSize + width;

    // The gate sums, as productWide: each column from its bias, the rows in order. One
    // frame after the other even when they share their weights: summing both frames in one
    // sweep needs two passes over the columns (16 registers), which ran slower here.
    __m256 z[frames][vectors];
    auto frameSums = [&] (auto frame) noexcept ORVNN_WIDE {
        constexpr int f = decltype (frame)::value;
        const float* w = layers[f]->weights.data();
        const float* x = layers[f]->frame.data();
#pragma GCC unroll 12
        for (int k = 0; k < vectors; ++k)
            z[f][k] = _mm256_load_ps (layers[f]->biases.data() + 8 * k);
        for (int r = 0; r < rows; ++r, w += columns)
        {
            const __m256 v = _mm256_broadcast_ss (x + r);
#pragma GCC unroll 12
            for (int k = 0; k < vectors; ++k)
                z[f][k] = _mm256_fmadd_ps (v, _mm256_load_ps (w + 8 * k), z[f][k]);
        }
    };
    forEachGroup<frames> (frameSums);

    // The gates: sigmoid for input, forget and output, tanh for the cell candidate. A
    // vector of sigmoid columns only takes its constants (1 and 0) from registers.
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
    {
#pragma GCC unroll 12
        for (int b = 0; b < vectors; ++b)
        {
            const bool sigmoidOnly = 8 * b + 8 <= 2 * padded || 8 * b >= 3 * padded;
            z[f][b] = sigmoidOnly ? squashWide (z[f][b], _mm256_set1_ps (1.0f), _mm256_setzero_ps(), true)
                                  : squashWide (z[f][b], _mm256_load_ps (layers[f]->gateMul.data() + 8 * b),
                                                _mm256_load_ps (layers[f]->gateAdd.data() + 8 * b));
        }
    }

    // The cell, 8 units a group, as cellWide; e is the scaled cell for its tanh.
    const __m256 cellScale = _mm256_set1_ps (2.0f * 1.44269504088896341f);
    __m256 e[frames][groups];
    auto cellGroup = [&] (auto group) noexcept ORVNN_WIDE {
        constexpr int k = decltype (group)::value;
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            float* c = layers[f]->cell.data() + 8 * k;
            const __m256 i = columnsAt<8 * k, vectors> (z[f]);
            const __m256 fg = columnsAt<padded + 8 * k, vectors> (z[f]);
            const __m256 g = columnsAt<2 * padded + 8 * k, vectors> (z[f]);
            __m256 next = _mm256_fmadd_ps (fg, _mm256_load_ps (c), _mm256_mul_ps (i, g));
            if constexpr (8 * k + 8 > width)
            {
                // Lanes past the width held at 0 (where the general path multiplies by keep).
                constexpr int kept = width - 8 * k;
                next = _mm256_and_ps (next, _mm256_castsi256_ps (_mm256_setr_epi32 (-(kept > 0), -(kept > 1), -(kept > 2), -(kept > 3), -(kept > 4),
                                                                                     -(kept > 5), -(kept > 6), -(kept > 7))));
            }
            _mm256_store_ps (c, next);
            e[f][k] = _mm256_mul_ps (next, cellScale);
        }
    };
    forEachGroup<groups> (cellGroup);

    const __m256 cellMul = _mm256_set1_ps (-2.0f), cellAdd = _mm256_set1_ps (1.0f);
#pragma GCC unroll 4
    for (int k = 0; k < groups; ++k)
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
            e[f][k] = squashWide (e[f][k], cellMul, cellAdd);

    // h = o tanh(c) into each frame, and the folded output from it, as hiddenWide.
    __m256 sums[frames];
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
        sums[f] = _mm256_setzero_ps();
    auto hiddenGroup = [&] (auto group) noexcept ORVNN_WIDE {
        constexpr int k = decltype (group)::value;
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            const __m256 hk = _mm256_mul_ps (columnsAt<3 * padded + 8 * k, vectors> (z[f]), e[f][k]);
            _mm256_storeu_ps (layers[f]->frame.data() + layers[f]->inSize + 8 * k, hk);
            sums[f] = _mm256_fmadd_ps (hk, _mm256_load_ps (layers[f]->outWeights.data() + 8 * k), sums[f]);
        }
    };
    forEachGroup<groups> (hiddenGroup);
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
        outputs[f] = sumLanes (sums[f]) + layers[f]->outBias;
}

ORVNN_WIDE void LstmLayer::forwardWide() noexcept { stepWide(); }

// Flattened like stepWidest, so the whole step of an embedded width runs inside this call.
// Each path keeps its own dispatch: one shared by both paths is built for neither path's
// instructions, so the compiler cannot inline either step into it, and the call that
// remains cost about a tenth of a width-20 step on the AVX2 path.
__attribute__ ((flatten)) ORVNN_WIDE float LstmLayer::stepWide() noexcept
{
    LstmLayer* self[] = { this };
    float y = 0.0f;
    switch (fixedWidth)
    {
        case 12: stepFixedWide<12, 1> (self, &y); return y;
        case 16: stepFixedWide<16, 1> (self, &y); return y;
        case 20: stepFixedWide<20, 1> (self, &y); return y;
        default: break;
    }
    gatesWide();
    // The gates: sigmoid for input, forget and output, tanh for the cell candidate (per-column constants).
    squashWide (gates.data(), gateMul.data(), gateAdd.data(), columns / 8);
    cellWide();
    squashWide (cellExp.data(), cellMul.data(), cellAdd.data(), span / 8);
    return hiddenWide();
}

__attribute__ ((flatten)) ORVNN_WIDE void LstmLayer::stepPairWide (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    if (a.fixedWidth != 0 && a.fixedWidth == b.fixedWidth)
    {
        LstmLayer* both[] = { &a, &b };
        float y[2] {};
        switch (a.fixedWidth)
        {
            case 12: stepFixedWide<12, 2> (both, y); break;
            case 16: stepFixedWide<16, 2> (both, y); break;
            default: stepFixedWide<20, 2> (both, y); break;
        }
        ya = y[0];
        yb = y[1];
        return;
    }
    // Stage by stage, a's and b's independent chains next to each other.
    productPairWide (a.frame.data(), b.frame.data(), a.inSize + a.outSize, a.weights.data(), b.weights.data(), a.columns, a.biases.data(),
                     b.biases.data(), a.gates.data(), b.gates.data());
    squashWide (a.gates.data(), a.gateMul.data(), a.gateAdd.data(), a.columns / 8);
    squashWide (b.gates.data(), b.gateMul.data(), b.gateAdd.data(), b.columns / 8);
    a.cellWide();
    b.cellWide();
    squashWide (a.cellExp.data(), a.cellMul.data(), a.cellAdd.data(), a.span / 8);
    squashWide (b.cellExp.data(), b.cellMul.data(), b.cellAdd.data(), b.span / 8);
    ya = a.hiddenWide();
    yb = b.hiddenWide();
}
ORVNN_WIDEST void LstmLayer::gatesWidest() noexcept
{
    const float* x[] = { frame.data() };
    const float* w[] = { weights.data() };
    const float* b[] = { biases.data() };
    float* z[] = { gates.data() };
    productWidest<1> (x, inSize + outSize, w, columns, b, z);
}

ORVNN_WIDEST void LstmLayer::cellWidest() noexcept
{
    // As cellWide, in groups of 16 units.
    const float* z = gates.data();
    float* c = cell.data();
    float* e = cellExp.data();
    const float* kept = keep.data();
    for (int k = 0; k < span; k += 16)
    {
        const __m512 i = _mm512_loadu_ps (z + k);
        const __m512 f = _mm512_loadu_ps (z + padded + k);
        const __m512 g = _mm512_loadu_ps (z + 2 * padded + k);
        const __m512 next = _mm512_mul_ps (_mm512_fmadd_ps (f, _mm512_load_ps (c + k), _mm512_mul_ps (i, g)), _mm512_load_ps (kept + k));
        _mm512_store_ps (c + k, next);
        _mm512_store_ps (e + k, _mm512_mul_ps (next, _mm512_set1_ps (2.0f * 1.44269504088896341f)));
    }
}

ORVNN_WIDEST float LstmLayer::hiddenWidest() noexcept
{
    const float* z = gates.data() + 3 * padded;
    const float* e = cellExp.data();
    const float* ow = outWeights.data();
    float* h = frame.data() + inSize;
    __m512 sum = _mm512_setzero_ps();
    for (int k = 0; k < span; k += 16)
    {
        const __m512 hk = _mm512_mul_ps (_mm512_loadu_ps (z + k), _mm512_load_ps (e + k));
        _mm512_storeu_ps (h + k, hk);
        sum = _mm512_fmadd_ps (hk, _mm512_load_ps (ow + k), sum);
    }
    // The halves added, then as sumLanes (through memory: this compiler's header forms of
    // the extract warn, see squashWidest).
    alignas (64) float lanes[16];
    _mm512_store_ps (lanes, sum);
    return sumLanes (_mm256_add_ps (_mm256_load_ps (lanes), _mm256_load_ps (lanes + 8))) + outBias;
}


// The whole step for the widths the embedded models have (12, 16, 20), with one frame
// or two side by side: the gate sums, their squashing, the cell and h stay in registers.
// Each value comes from the same operations in the same order as on the general path (a
// multiply by a kept lane's 1 left out), so the results are the same to the bit; what goes
// is the gates' trip through memory, whose reads at the other gate blocks' offsets straddle
// the stores before them and stall. With two frames and a short tail group, both tails are
// squashed in one vector, and the two outputs' sums share one tree.
template <int width, int frames>
__attribute__ ((flatten)) ORVNN_WIDEST void LstmLayer::stepFixedWidest (LstmLayer* const* layers, float* outputs) noexcept
{
    constexpr int padded = (width + 3) / 4 * 4;
    constexpr int columns = 4 * padded;
    constexpr int vectors = columns / 16;
    constexpr int groups = (width + 15) / 16;
    constexpr int tail = width % 16;
    constexpr bool packTails = frames == 2 && tail > 0 && tail <= 8;
    const int rows = layers[0]->inSize + width;

    // The gate sums, as productWidest. Frames that share their weights are summed
    // together, each weight vector loaded once for both; otherwise one frame after the
    // other, so the second frame's sums run while the first frame's are squashed.
    __m512 z[frames][vectors];
    auto gateSums = [&] (auto together, auto firstFrame) noexcept ORVNN_WIDEST {
        // Frames first ... first + count - 1, on first's weights; both known when compiling,
        // so the sums stay in registers.
        constexpr int count = decltype (together)::value, first = decltype (firstFrame)::value;
        const float* w = layers[first]->weights.data();
        const float* x[count];
        __m512 even[count][vectors], odd[count][vectors];
#pragma GCC unroll 2
        for (int f = 0; f < count; ++f)
        {
            x[f] = layers[first + f]->frame.data();
#pragma GCC unroll 8
            for (int b = 0; b < vectors; ++b)
            {
                even[f][b] = _mm512_loadu_ps (layers[first]->biases.data() + 16 * b);
                odd[f][b] = _mm512_setzero_ps();
            }
        }
        int r = 0;
        for (; r + 2 <= rows; r += 2)
        {
            const float* row = w + r * columns;
            __m512 v0[count], v1[count];
#pragma GCC unroll 2
            for (int f = 0; f < count; ++f)
            {
                v0[f] = _mm512_set1_ps (x[f][r]);
                v1[f] = _mm512_set1_ps (x[f][r + 1]);
            }
#pragma GCC unroll 8
            for (int b = 0; b < vectors; ++b)
            {
                const __m512 w0 = _mm512_loadu_ps (row + 16 * b), w1 = _mm512_loadu_ps (row + columns + 16 * b);
#pragma GCC unroll 2
                for (int f = 0; f < count; ++f)
                {
                    even[f][b] = _mm512_fmadd_ps (v0[f], w0, even[f][b]);
                    odd[f][b] = _mm512_fmadd_ps (v1[f], w1, odd[f][b]);
                }
            }
        }
        if (r < rows)
        {
#pragma GCC unroll 2
            for (int f = 0; f < count; ++f)
            {
                const __m512 v0 = _mm512_set1_ps (x[f][r]);
#pragma GCC unroll 8
                for (int b = 0; b < vectors; ++b)
                    even[f][b] = _mm512_fmadd_ps (v0, _mm512_loadu_ps (w + r * columns + 16 * b), even[f][b]);
            }
        }
#pragma GCC unroll 2
        for (int f = 0; f < count; ++f)
        {
#pragma GCC unroll 8
            for (int b = 0; b < vectors; ++b)
                z[first + f][b] = _mm512_add_ps (even[f][b], odd[f][b]);
        }
    };
    auto frameSums = [&] (auto frame) noexcept ORVNN_WIDEST { gateSums (std::integral_constant<int, 1> {}, frame); };
    if (frames == 2 && layers[0]->weights.data() == layers[frames - 1]->weights.data())
        gateSums (std::integral_constant<int, frames> {}, std::integral_constant<int, 0> {});
    else
        forEachGroup<frames> (frameSums);

    // The gates: sigmoid for input, forget and output, tanh for the cell candidate. A
    // vector of sigmoid columns only takes its constants (1 and 0) from registers.
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
    {
#pragma GCC unroll 8
        for (int b = 0; b < vectors; ++b)
        {
            const bool sigmoidOnly = 16 * b + 16 <= 2 * padded || 16 * b >= 3 * padded;
            z[f][b] = sigmoidOnly ? squashWidest (z[f][b], _mm512_set1_ps (1.0f), _mm512_setzero_ps())
                                  : squashWidest (z[f][b], _mm512_load_ps (layers[f]->gateMul.data() + 16 * b),
                                                  _mm512_load_ps (layers[f]->gateAdd.data() + 16 * b));
        }
    }

    // The cell, 16 units a group, as cellWidest; e is the scaled cell for its tanh.
    const __m512 cellScale = _mm512_set1_ps (2.0f * 1.44269504088896341f);
    __m512 e[frames][groups];
    auto cellGroup = [&] (auto group) noexcept ORVNN_WIDEST {
        constexpr int k = decltype (group)::value;
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            float* c = layers[f]->cell.data() + 16 * k;
            const __m512 i = columnsAt<16 * k, vectors> (z[f]);
            const __m512 fg = columnsAt<padded + 16 * k, vectors> (z[f]);
            const __m512 g = columnsAt<2 * padded + 16 * k, vectors> (z[f]);
            // Lanes past the width held at 0 by the mask (where the general path multiplies by keep).
            constexpr auto kept = static_cast<__mmask16> (16 * k + 16 <= width ? 0xffff : (1u << (width - 16 * k)) - 1);
            const __m512 next = _mm512_maskz_fmadd_ps (kept, fg, _mm512_load_ps (c), _mm512_mul_ps (i, g));
            _mm512_store_ps (c, next);
            e[f][k] = _mm512_mul_ps (next, cellScale);
        }
    };
    forEachGroup<groups> (cellGroup);

    // tanh of the cell (the cell constants are the same in every lane; -1/2 is -2 in base form).
    const __m512 cellMul = _mm512_set1_ps (-0.5f), cellAdd = _mm512_set1_ps (1.0f);
#pragma GCC unroll 2
    for (int k = 0; k < (packTails ? groups - 1 : groups); ++k)
    {
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
            e[f][k] = squashWidest (e[f][k], cellMul, cellAdd);
    }
    if constexpr (packTails)
    {
        // The first 8 lanes of each frame's last group, side by side in one vector.
        const __m512 both = squashWidest (_mm512_maskz_shuffle_f32x4 ((__mmask16) 0xffff, e[0][groups - 1], e[frames - 1][groups - 1], 0x44), cellMul, cellAdd);
        e[0][groups - 1] = both;
        e[frames - 1][groups - 1] = _mm512_maskz_shuffle_f32x4 ((__mmask16) 0xffff, both, both, 0xee);
    }

    // h = o tanh(c) into each frame, and the folded output from it, as hiddenWidest.
    __m512 sums[frames];
#pragma GCC unroll 2
    for (int f = 0; f < frames; ++f)
        sums[f] = _mm512_setzero_ps();
    auto hiddenGroup = [&] (auto group) noexcept ORVNN_WIDEST {
        constexpr int k = decltype (group)::value;
#pragma GCC unroll 2
        for (int f = 0; f < frames; ++f)
        {
            __m512 hk = _mm512_mul_ps (columnsAt<3 * padded + 16 * k, vectors> (z[f]), e[f][k]);
            if constexpr (packTails && k == groups - 1)
                hk = _mm512_maskz_mov_ps ((__mmask16) 0x00ff, hk); // lanes 8 on held the other frame's tail
            _mm512_store_ps (layers[f]->frame.data() + layers[f]->inSize + 16 * k, hk);
            sums[f] = _mm512_fmadd_ps (hk, _mm512_load_ps (layers[f]->outWeights.data() + 16 * k), sums[f]);
        }
    };
    forEachGroup<groups> (hiddenGroup);
    if constexpr (frames == 2)
    {
        // Both frames' lanes summed in one tree, pair by pair in sumLanes' order: halves,
        // then quarters, then pairs, then neighbours. a's sum ends in lane 0, b's in lane 8.
        constexpr __mmask16 all = 0xffff;
        __m512 s = _mm512_add_ps (_mm512_maskz_shuffle_f32x4 (all, sums[0], sums[1], 0x44), _mm512_maskz_shuffle_f32x4 (all, sums[0], sums[1], 0xee));
        s = _mm512_add_ps (s, _mm512_maskz_shuffle_f32x4 (all, s, s, 0xb1));
        s = _mm512_add_ps (s, _mm512_maskz_permute_ps (all, s, 0x4e));
        s = _mm512_add_ps (s, _mm512_maskz_permute_ps (all, s, 0xb1));
        outputs[0] = _mm512_cvtss_f32 (s) + layers[0]->outBias;
        outputs[1] = _mm_cvtss_f32 (_mm512_maskz_extractf32x4_ps ((__mmask8) 0x0f, s, 2)) + layers[1]->outBias;
    }
    else
        outputs[0] = sumLanes (sums[0]) + layers[0]->outBias;
}

ORVNN_WIDEST void LstmLayer::forwardWidest() noexcept { stepWidest(); }

// Flattened (every helper inlined), so the scheduler sees the whole step, and for the
// pair both channels' chains at once.
__attribute__ ((flatten)) ORVNN_WIDEST float LstmLayer::stepWidest() noexcept
{
    LstmLayer* self[] = { this };
    float y = 0.0f;
    switch (fixedWidth)
    {
        case 12: stepFixedWidest<12, 1> (self, &y); return y;
        case 16: stepFixedWidest<16, 1> (self, &y); return y;
        case 20: stepFixedWidest<20, 1> (self, &y); return y;
        default: break;
    }
    gatesWidest();
    squashWidest (gates.data(), gateMul.data(), gateAdd.data(), columns / 16);
    cellWidest();
    squashWidest (cellExp.data(), cellMul.data(), cellAdd.data(), span / 16);
    return hiddenWidest();
}

__attribute__ ((flatten)) ORVNN_WIDEST void LstmLayer::stepPairWidest (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    if (a.fixedWidth != 0 && a.fixedWidth == b.fixedWidth)
    {
        LstmLayer* both[] = { &a, &b };
        float y[2] {};
        switch (a.fixedWidth)
        {
            case 12: stepFixedWidest<12, 2> (both, y); break;
            case 16: stepFixedWidest<16, 2> (both, y); break;
            default: stepFixedWidest<20, 2> (both, y); break;
        }
        ya = y[0];
        yb = y[1];
        return;
    }
    const float* x[] = { a.frame.data(), b.frame.data() };
    const float* w[] = { a.weights.data(), b.weights.data() };
    const float* bias[] = { a.biases.data(), b.biases.data() };
    float* z[] = { a.gates.data(), b.gates.data() };
    productWidest<2> (x, a.inSize + a.outSize, w, a.columns, bias, z);
    squashWidestPair (a.gates.data(), b.gates.data(), a.gateMul.data(), b.gateMul.data(), a.gateAdd.data(), b.gateAdd.data(), a.columns / 16);
    a.cellWidest();
    b.cellWidest();
    squashWidestPair (a.cellExp.data(), b.cellExp.data(), a.cellMul.data(), b.cellMul.data(), a.cellAdd.data(), b.cellAdd.data(), a.span / 16);
    ya = a.hiddenWidest();
    yb = b.hiddenWidest();
}
#else
void LstmLayer::forwardWide() noexcept { forwardPortable(); }
void LstmLayer::forwardWidest() noexcept { forwardPortable(); }
float LstmLayer::stepWidest() noexcept { return stepWide(); }
void LstmLayer::stepPairWidest (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept { stepPairWide (a, b, ya, yb); }
float LstmLayer::stepWide() noexcept
{
    forwardPortable();
    return foldedOutputPortable();
}
void LstmLayer::stepPairWide (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    ya = a.stepWide();
    yb = b.stepWide();
}
#endif
} // namespace orvnn
