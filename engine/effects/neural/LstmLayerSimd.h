#pragma once

// What the vector paths of LstmLayer share (internal to its sources): the target
// attributes each path is built with and the helpers both use.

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
#if ORVNN_HAS_WIDE_PATH
/** The sum of a vector's 8 lanes. */
ORVNN_WIDE inline float sumLanes (__m256 v) noexcept
{
    __m128 half = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    half = _mm_add_ps (half, _mm_movehl_ps (half, half));
    return _mm_cvtss_f32 (_mm_add_ss (half, _mm_movehdup_ps (half)));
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
} // namespace orvnn
