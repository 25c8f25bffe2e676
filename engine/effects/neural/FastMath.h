#pragma once

#include <cstdint>
#include <cstring>

/** Vectorisable elementwise nonlinearities for the inference layers.

    expApprox is accurate to a few units in the last place of a float over the whole
    range (inputs are clamped to about +-87); the others are built on it. The array
    forms run over n contiguous values so the compiler can vectorise them. Pure
    functions, any thread.
*/
namespace orvnn::fastmath
{
inline float expApprox (float x) noexcept
{
    x = x < -87.0f ? -87.0f : (x > 88.0f ? 88.0f : x);
    // x = n ln2 + r with |r| <= ln2 / 2, ln2 split in two parts for exactness.
    const float n = __builtin_floorf (x * 1.44269504088896341f + 0.5f);
    const float r = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    const std::int32_t bits = (static_cast<std::int32_t> (n) + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

inline float sigmoidApprox (float x) noexcept { return 1.0f / (1.0f + expApprox (-x)); }

inline float tanhApprox (float x) noexcept { return 1.0f - 2.0f / (expApprox (2.0f * x) + 1.0f); }

inline void sigmoid (float* v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = sigmoidApprox (v[i]);
}

inline void tanh (float* v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = tanhApprox (v[i]);
}
} // namespace orvnn::fastmath
