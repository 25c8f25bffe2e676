#include "TriodeTableStage.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orvdsp
{
namespace
{
    constexpr double columnsPerVolt = 142.85714285714286; // 1000 / 7

    // Clamps a table coordinate to [1, 999] so the 3 x 3 neighbourhood stays inside the
    // grid; a value that is not a number goes to 1.
    double clampCoordinate (double v) noexcept
    {
        return v >= 1.0 ? (v <= 999.0 ? v : 999.0) : 1.0;
    }

    // Three-point Lagrange weights for position s on the nodes 0, 1, 2.
    void lagrangeWeights (double s, double (&w)[3]) noexcept
    {
        w[0] = (s - 1.0) * (s - 2.0) * 0.5;
        w[1] = -s * (s - 2.0);
        w[2] = s * (s - 1.0) * 0.5;
    }
} // namespace

void TriodeTableStage::setTables (const float* plate, const float* cathode, std::size_t entries) noexcept
{
    if (plate == nullptr || cathode == nullptr || entries < tableEntries)
    {
        plateTable = nullptr;
        cathodeTable = nullptr;
        return;
    }

    plateTable = plate;
    cathodeTable = cathode;
}

void TriodeTableStage::setVariant (int variant) noexcept
{
    static constexpr double outputGains[] = { 0.18, 0.19, 0.2, 0.21 };
    const int v = variant < 0 ? 0 : (variant > 3 ? 3 : variant);

    inputGain = 45.0;
    outputGain = outputGains[v];
    cathodeVoltage = startCathodeVoltage;

    if (! hasTables())
        return;

    // Operating point at zero input (row 500): follow the cathode voltage until the
    // plate voltage stops changing, or settle for the last pass.
    const std::size_t row = 500 * (std::size_t) gridSize;
    double previousUa = plateBias, ua = plateBias, uk = cathodeVoltage;

    for (int pass = 0; pass < maxOperatingPointPasses; ++pass)
    {
        const double c = clampCoordinate (cathodeVoltage * columnsPerVolt);
        const int ci = (int) (c + 0.5);
        double w[3];
        lagrangeWeights (c - (double) ci + 1.0, w);

        ua = 0.0;
        uk = 0.0;
        for (int dc = 0; dc < 3; ++dc)
        {
            const std::size_t index = row + (std::size_t) (ci - 1 + dc);
            ua += w[dc] * (double) plateTable[index];
            uk += w[dc] * (double) cathodeTable[index];
        }

        if (ua == previousUa)
            break;

        cathodeVoltage = uk;
        previousUa = ua;
    }

    plateBias = ua;
    plateVoltage = ua;
    cathodeVoltage = uk;
}

double TriodeTableStage::process (double x) noexcept
{
    if (! hasTables())
        return 0.0;

#if defined(__SSE2__)
    // Both coordinates, then the plate and cathode tables, side by side in two lanes, with
    // the same operations in the same order as the scalar form below (same results).
    const __m128d one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0), half = _mm_set1_pd (0.5);
    const __m128d raw = _mm_set_pd ((x * inputGain + 50.0) * 10.0, cathodeVoltage * columnsPerVolt);
    // max returns its second operand for a NaN, so a NaN coordinate goes to 1.
    const __m128d clamped = _mm_min_pd (_mm_max_pd (raw, one), _mm_set1_pd (999.0));
    const __m128i nearest = _mm_cvttpd_epi32 (_mm_add_pd (clamped, half));
    const int ci = _mm_cvtsi128_si32 (nearest);
    const int ei = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (nearest, 1));
    const __m128d sv = _mm_add_pd (_mm_sub_pd (clamped, _mm_cvtepi32_pd (nearest)), one);
    // Lagrange weights: lane 0 for the column (c), lane 1 for the row (e).
    const __m128d sm1 = _mm_sub_pd (sv, one), sm2 = _mm_sub_pd (sv, two);
    const __m128d w0 = _mm_mul_pd (_mm_mul_pd (sm1, sm2), half);
    const __m128d w1 = _mm_mul_pd (_mm_sub_pd (_mm_setzero_pd(), sv), sm2);
    const __m128d w2 = _mm_mul_pd (_mm_mul_pd (sv, sm1), half);
    const __m128d wc0 = _mm_unpacklo_pd (w0, w0), wc1 = _mm_unpacklo_pd (w1, w1), wc2 = _mm_unpacklo_pd (w2, w2);
    const __m128d wr[3] = { _mm_unpackhi_pd (w0, w0), _mm_unpackhi_pd (w1, w1), _mm_unpackhi_pd (w2, w2) };

    const auto node = [] (const float* a, const float* b) noexcept {
        return _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)));
    };

    __m128d sum = _mm_setzero_pd(); // (ua, uk)
    for (int dr = 0; dr < 3; ++dr)
    {
        const std::size_t row = (std::size_t) (ei - 1 + dr) * (std::size_t) gridSize + (std::size_t) (ci - 1);
        const float* pa = plateTable + row;
        const float* pk = cathodeTable + row;
        const __m128d rowSum = _mm_add_pd (_mm_add_pd (_mm_mul_pd (wc0, node (pa, pk)), _mm_mul_pd (wc1, node (pa + 1, pk + 1))),
                                           _mm_mul_pd (wc2, node (pa + 2, pk + 2)));
        sum = _mm_add_pd (sum, _mm_mul_pd (wr[dr], rowSum));
    }

    alignas (16) double result[2];
    _mm_store_pd (result, sum);
    plateVoltage = result[0];
    cathodeVoltage = result[1];
    ++sampleCount;
    return (result[0] - plateBias) * outputGain / inputGain * 2.5;
#else
    return processScalar (x);
#endif
}

double TriodeTableStage::processScalar (double x) noexcept
{
    if (! hasTables())
        return 0.0;

    const double c = clampCoordinate (cathodeVoltage * columnsPerVolt);
    const double e = clampCoordinate ((x * inputGain + 50.0) * 10.0);
    const int ci = (int) (c + 0.5);
    const int ei = (int) (e + 0.5);

    double wc[3], wr[3];
    lagrangeWeights (c - (double) ci + 1.0, wc);
    lagrangeWeights (e - (double) ei + 1.0, wr);

    double ua = 0.0, uk = 0.0;
    for (int dr = 0; dr < 3; ++dr)
    {
        const std::size_t row = (std::size_t) (ei - 1 + dr) * (std::size_t) gridSize + (std::size_t) (ci - 1);
        const double pa = wc[0] * (double) plateTable[row] + wc[1] * (double) plateTable[row + 1] + wc[2] * (double) plateTable[row + 2];
        const double pk = wc[0] * (double) cathodeTable[row] + wc[1] * (double) cathodeTable[row + 1] + wc[2] * (double) cathodeTable[row + 2];
        ua += wr[dr] * pa;
        uk += wr[dr] * pk;
    }

    plateVoltage = ua;
    cathodeVoltage = uk;
    ++sampleCount;
    return (ua - plateBias) * outputGain / inputGain * 2.5;
}
} // namespace orvdsp
