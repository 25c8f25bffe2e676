/*
 * Multiplies an input vector by a weight matrix, one dot product per output, and adds a bias. The
 * constructor checks the sizes and settles once which routine forward uses: the portable loop or
 * the AVX2/FMA one, which may be entered only on a processor that has those instructions. The two
 * add their terms in different orders, so their results can differ in the last bits.
 */
#include "DenseLayer.h"

#include "shared/dsp/CpuFeatures.h"

#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define ORVNN_HAS_WIDE_PATH 1
#else
 #define ORVNN_HAS_WIDE_PATH 0
#endif

namespace orvnn
{
DenseLayer::DenseLayer (int numInputs, int numOutputs, std::vector<float> weightsByOutput, std::vector<float> bias)
    : Layer (numInputs, numOutputs), weights (std::move (weightsByOutput)), biases (std::move (bias))
{
    if (weights.size() != static_cast<size_t> (numInputs * numOutputs) || biases.size() != static_cast<size_t> (numOutputs))
        throw std::invalid_argument ("dense: weight sizes do not match the layer");
    // Below 8 inputs there is no whole vector to fill, so the portable loop is kept.
    wide = ORVNN_HAS_WIDE_PATH && numInputs >= 8 && cpu::useWideVectors();
}

void DenseLayer::forward (const float* input, float* output) noexcept
{
    if (wide)
    {
        forwardWide (input, output);
        return;
    }

    // Four interleaved partial sums: the dot product's dependency chain is a quarter as long.
    const float* row = weights.data();
    const int whole = inSize / 4 * 4;
    for (int o = 0; o < outSize; ++o, row += inSize)
    {
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int i = 0; i < whole; i += 4)
        {
            s0 += row[i] * input[i];
            s1 += row[i + 1] * input[i + 1];
            s2 += row[i + 2] * input[i + 2];
            s3 += row[i + 3] * input[i + 3];
        }
        // The 0 to 3 inputs left over go to the first sum; with 10 inputs, whole is 8 and these
        // are inputs 8 and 9.
        for (int i = whole; i < inSize; ++i)
            s0 += row[i] * input[i];
        output[o] = ((s0 + s1) + (s2 + s3)) + biases[static_cast<size_t> (o)];
    }
}

#if ORVNN_HAS_WIDE_PATH
__attribute__ ((target ("avx2,fma"))) void DenseLayer::forwardWide (const float* input, float* output) noexcept
{
    // Whole vectors of 8 in two independent sums; a last partial vector through a masked load
    // (which reads only its lanes), then one horizontal sum.
    static constexpr int lanes[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };
    const int whole = inSize / 8 * 8;
    // For 11 inputs whole is 8 and the load starts at lanes + 5, giving three -1 lanes and five 0
    // lanes, so the masked loads stay within the row and the input.
    const __m256i tailMask = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lanes + 8 - (inSize - whole)));
    const float* row = weights.data();
    for (int o = 0; o < outSize; ++o, row += inSize)
    {
        __m256 sumA = _mm256_setzero_ps(), sumB = _mm256_setzero_ps();
        int i = 0;
        for (; i + 16 <= whole; i += 16)
        {
            sumA = _mm256_fmadd_ps (_mm256_loadu_ps (row + i), _mm256_loadu_ps (input + i), sumA);
            sumB = _mm256_fmadd_ps (_mm256_loadu_ps (row + i + 8), _mm256_loadu_ps (input + i + 8), sumB);
        }
        // whole is a multiple of 8, so at most one vector is left after the steps of 16.
        if (i < whole)
            sumA = _mm256_fmadd_ps (_mm256_loadu_ps (row + i), _mm256_loadu_ps (input + i), sumA);
        if (whole < inSize)
            sumB = _mm256_fmadd_ps (_mm256_maskload_ps (row + whole, tailMask), _mm256_maskload_ps (input + whole, tailMask), sumB);
        const __m256 sum = _mm256_add_ps (sumA, sumB);
        __m128 half = _mm_add_ps (_mm256_castps256_ps128 (sum), _mm256_extractf128_ps (sum, 1));
        half = _mm_add_ps (half, _mm_movehl_ps (half, half));
        output[o] = _mm_cvtss_f32 (_mm_add_ss (half, _mm_movehdup_ps (half))) + biases[static_cast<size_t> (o)];
    }
}
#else
// Satisfies the declaration only: wide is false in this build, so forward never comes here and the
// two do not recurse.
void DenseLayer::forwardWide (const float* input, float* output) noexcept { forward (input, output); }
#endif
} // namespace orvnn
