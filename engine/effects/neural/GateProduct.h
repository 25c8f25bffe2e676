#pragma once

namespace orvnn
{
/** The recurrent layers' gate matrix-vector product: out = bias + sum over rows r of
    frame[r] x weights[r], with weights stored row by row, `columns` floats a row.

    `columns` must be a multiple of 16. The columns are swept in fixed blocks of 32
    (then 16) so each block's accumulators stay in registers across all rows and the
    inner loops are whole SSE2 multiply-adds (the compiler's generic vector type, so
    no flags or intrinsics are needed). Float accumulation, no allocation; any thread.
*/
namespace gates
{
/** Four floats in one SSE2 register (a GCC/Clang vector type: portable, no intrinsics). */
typedef float Float4 __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

template <int blockSize>
inline void productBlock (const float* __restrict frame, int rows, const float* __restrict weights, int columns,
                          const float* __restrict bias, float* __restrict out) noexcept
{
    constexpr int vectors = blockSize / 4;
    Float4 sums[vectors];
#pragma GCC unroll 8
    for (int b = 0; b < vectors; ++b)
        sums[b] = load4 (bias + 4 * b);
    for (int r = 0; r < rows; ++r, weights += columns)
    {
        const Float4 v = { frame[r], frame[r], frame[r], frame[r] };
#pragma GCC unroll 8
        for (int b = 0; b < vectors; ++b)
            sums[b] += v * load4 (weights + 4 * b);
    }
#pragma GCC unroll 8
    for (int b = 0; b < vectors; ++b)
        __builtin_memcpy (out + 4 * b, &sums[b], sizeof (Float4));
}

inline void product (const float* __restrict frame, int rows, const float* __restrict weights, int columns, const float* __restrict bias,
                     float* __restrict out) noexcept
{
    int start = 0;
    for (; start + 32 <= columns; start += 32)
        productBlock<32> (frame, rows, weights + start, columns, bias + start, out + start);
    if (start < columns)
        productBlock<16> (frame, rows, weights + start, columns, bias + start, out + start);
}
} // namespace gates
} // namespace orvnn
