#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <limits>

/** Small helpers shared by the voice modules; all are allocation-free and safe on
    the audio thread. */
namespace orvdsp
{
/** Two smoother targets count as the same when both are finite and differ by at
    most the smallest normal float or float epsilon times the larger magnitude;
    non-finite values only when exactly equal. */
inline bool sameTarget (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

/** Gives a linear smoother a new target unless it is the same as the current one,
    so a repeated value neither restarts nor shortens a running ramp. */
inline void setTarget (juce::SmoothedValue<float>& smoother, float newTarget) noexcept
{
    if (! sameTarget (newTarget, smoother.getTargetValue()))
        smoother.setTargetValue (newTarget);
}

/** The host tempo in beats per minute, or 120 when it is not a finite positive number. */
inline float safeTempo (float beatsPerMinute) noexcept
{
    return std::isfinite (beatsPerMinute) && beatsPerMinute > 0.0f ? beatsPerMinute : 120.0f;
}

/** A trigger sample as its integer code, truncated toward zero; -1 (no code) for
    values that cannot be one of 0..3, including NaN and infinities. */
inline int triggerCode (float value) noexcept
{
    return value > -1.0f && value < 4.0f ? static_cast<int> (value) : -1;
}

/** How many of n trigger samples have the code (0..3), in one pass without early exit,
    so the loop vectorises: code 0 is a value in (-1, 1), code c above it one in [c, c + 1). */
inline int countTriggerCode (const float* trigger, int n, int code) noexcept
{
    const auto low = static_cast<float> (code);
    const float below = code == 0 ? -1.0f : std::nextafter (low, -std::numeric_limits<float>::infinity());
    const float above = low + 1.0f;
    unsigned count = 0;
    for (int i = 0; i < n; ++i)
        count += static_cast<unsigned> (trigger[i] > below) & static_cast<unsigned> (trigger[i] < above);
    return static_cast<int> (count);
}

/** std::pow (base, exponent) for block values that mostly hold still: the last result
    is kept while both operands keep the same bits (so -0, +0 and NaNs are never mixed
    up), and the result is always exactly std::pow's. */
template <typename T>
class PowCache
{
public:
    T operator() (T base, T exponent) noexcept
    {
        if (! valid || ! sameBits (base, lastBase) || ! sameBits (exponent, lastExponent))
        {
            valid = true;
            lastBase = base;
            lastExponent = exponent;
            result = std::pow (base, exponent);
        }
        return result;
    }

private:
    static bool sameBits (T a, T b) noexcept { return std::memcmp (&a, &b, sizeof (T)) == 0; }

    bool valid = false;
    T lastBase {}, lastExponent {}, result {};
};
} // namespace orvdsp
