#pragma once

#include <cstdint>

/** Vectorisable elementwise nonlinearities for the inference layers.

    exp is accurate to a few units in the last place of a float over the whole range
    (inputs are clamped to -87 ... 88). It rounds with the 1.5 x 2^23 trick rather
    than floorf, so it vectorises with plain SSE2. The array forms run over n
    contiguous values, clamping in a pass of their own (a clamp in the same loop
    makes the compiler split the loop into branches it cannot vectorise). Pure
    functions, any thread.
*/
namespace orvnn::fastmath
{
inline float clampExpArgument (float x) noexcept
{
    x = x < -87.0f ? -87.0f : x;
    return x > 88.0f ? 88.0f : x;
}

/** e^x for x already within -87 ... 88. */
inline float expInRange (float x) noexcept
{
    // x = n ln2 + r with |r| <= ln2 / 2 (n rounded to nearest), ln2 split in two parts for exactness.
    constexpr float roundingBias = 12582912.0f; // 1.5 x 2^23
    const float n = (x * 1.44269504088896341f + roundingBias) - roundingBias;
    const float r = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    const auto bits = static_cast<std::uint32_t> (static_cast<std::int32_t> (n) + 127) << 23;
    return p * __builtin_bit_cast (float, bits);
}

inline float expApprox (float x) noexcept { return expInRange (clampExpArgument (x)); }

inline float sigmoidApprox (float x) noexcept { return 1.0f / (1.0f + expApprox (-x)); }

inline float tanhApprox (float x) noexcept { return 1.0f - 2.0f / (expApprox (2.0f * x) + 1.0f); }

/** v = e^v over n values. */
inline void exp (float* __restrict v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = clampExpArgument (v[i]);
    for (int i = 0; i < n; ++i)
        v[i] = expInRange (v[i]);
}

inline void sigmoid (float* __restrict v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = clampExpArgument (-v[i]);
    for (int i = 0; i < n; ++i)
        v[i] = 1.0f / (1.0f + expInRange (v[i]));
}

inline void tanh (float* __restrict v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = clampExpArgument (2.0f * v[i]);
    for (int i = 0; i < n; ++i)
        v[i] = 1.0f - 2.0f / (expInRange (v[i]) + 1.0f);
}
} // namespace orvnn::fastmath
