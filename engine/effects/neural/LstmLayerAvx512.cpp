#include "LstmLayer.h"
#include "LstmLayerSimd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The AVX-512 path (16 floats a vector).
#if ORVNN_HAS_WIDE_PATH
namespace orvnn
{
namespace
{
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
} // namespace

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
} // namespace orvnn
#endif
