#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Float vector helpers used on the audio thread: clear, add, multiply, scale,
    multiply-add and clip over n samples. Thin wrappers over JUCE's vectorised
    FloatVectorOperations; they never allocate and are safe on any thread. */
namespace orvdsp
{
inline void clear (float* dest, int n) noexcept
{
    juce::FloatVectorOperations::clear (dest, n);
}

inline void copy (float* dest, const float* src, int n) noexcept
{
    juce::FloatVectorOperations::copy (dest, src, n);
}

/** dest[i] = a[i] + b[i] */
inline void add (const float* a, const float* b, float* dest, int n) noexcept
{
    juce::FloatVectorOperations::add (dest, a, b, n);
}

/** dest[i] = a[i] * b[i] */
inline void multiply (const float* a, const float* b, float* dest, int n) noexcept
{
    juce::FloatVectorOperations::multiply (dest, a, b, n);
}

/** dest[i] = a[i] * scalar */
inline void scalarMultiply (const float* a, float scalar, float* dest, int n) noexcept
{
    juce::FloatVectorOperations::multiply (dest, a, scalar, n);
}

/** dest[i] = a[i] * scalar + b[i] */
inline void multiplyAdd (const float* a, float scalar, const float* b, float* dest, int n) noexcept
{
    if (dest != b)
        juce::FloatVectorOperations::copy (dest, b, n);
    juce::FloatVectorOperations::addWithMultiply (dest, a, scalar, n);
}

/** dest[i] = a[i] limited to [low, high] */
inline void clip (const float* a, float low, float high, float* dest, int n) noexcept
{
    juce::FloatVectorOperations::clip (dest, a, low, high, n);
}
} // namespace orvdsp
