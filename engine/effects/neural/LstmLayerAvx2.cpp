#include "LstmLayer.h"
#include "LstmLayerSimd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The AVX2/FMA path (8 floats a vector).
#if ORVNN_HAS_WIDE_PATH
namespace orvnn
{
namespace
{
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
} // namespace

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
} // namespace orvnn
#endif
