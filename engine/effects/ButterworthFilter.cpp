/*
 * Filters one channel through a second-order Butterworth low-pass or high-pass section. Each
 * process call picks a cutoff, either directly or from a glide, redesigns the coefficients and
 * then runs the block, carrying the input and output history over to the next call. prepare must
 * come first, because the design divides by the sample rate.
 */
#include "ButterworthFilter.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double sqrtTwo = 1.41421356237;
constexpr float pi = 3.1415927f;
constexpr double glideSeconds = 0.01;

/** Whether a new cutoff counts as the current glide target (so it neither restarts
    nor shortens a glide). */
bool sameCutoff (float a, float b) noexcept
{
    // Equal infinities match here, while a NaN matches nothing, not even itself.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace

ButterworthFilter::ButterworthFilter (int filterType) noexcept : type (filterType)
{
}

void ButterworthFilter::prepare (double rate) noexcept
{
    sampleRate = static_cast<float> (rate);
    // The glide length in steps: 480 at 48 kHz.
    cutoff.reset (static_cast<int> (std::floor (glideSeconds * static_cast<double> (sampleRate))));
}

void ButterworthFilter::snapCutoff (float hz) noexcept
{
    cutoff.setCurrentAndTargetValue (hz);
}

void ButterworthFilter::clearState() noexcept
{
    x0 = x1 = x2 = 0.0;
    y0 = y1 = y2 = 0.0;
}

void ButterworthFilter::design (float hz) noexcept
{
    // Keep the design frequency strictly between 0 and Nyquist: at or beyond half the
    // rate tan() passes its pole and the section becomes unstable.
    const float highest = highestDesignRatio * sampleRate;
    // Written as a negation so that a NaN cutoff also falls back to the lowest frequency.
    if (! (hz > lowestDesignHz))
        hz = lowestDesignHz;
    // If the rate is so low that highest drops under lowestDesignHz, the lower bound wins.
    if (hz > highest)
        hz = juce::jmax (lowestDesignHz, highest);

    const float w = hz * pi;
    // At a quarter of the rate k is 1 and norm 3.414, so the low-pass gets b0 = 0.293, a1 = 0 and
    // a2 = 0.172.
    const double k = std::tan ((1.0 / static_cast<double> (sampleRate)) * static_cast<double> (w));
    const double kk = k * k;
    const double norm = kk + (sqrtTwo * k + 1.0);

    if (type == lowPass)
    {
        b0 = kk / norm;
        b1 = 2.0 * kk / norm;
        b2 = kk / norm;
    }
    else if (type == highPass)
    {
        b0 = 1.0 / norm;
        b1 = -2.0 / norm;
        b2 = 1.0 / norm;
    }
    else
    {
        // Any other type keeps its previous coefficients.
        return;
    }

    a1 = 2.0 * (kk - 1.0) / norm;
    a2 = (1.0 - sqrtTwo * k + kk) / norm;
}

void ButterworthFilter::process (const float* const* input, orv::AudioBuffer& output, int numSamples, bool immediate, float cutoffHz) noexcept
{
    float value = cutoffHz;
    if (! immediate)
    {
        // Setting a new target restarts the glide, so an unchanged cutoff must not reach
        // setTargetValue.
        if (! sameCutoff (cutoffHz, cutoff.getTargetValue()))
            cutoff.setTargetValue (cutoffHz);
        // The glide moves one step per call, whatever numSamples is. An immediate call leaves the
        // glide untouched.
        value = cutoff.getNextValue();
    }

    design (value);

    float* out = output.getWritePointer (0);
    numSamples = juce::jmin (numSamples, output.getNumSamples());
    if (numSamples <= 0 || input == nullptr)
        return;

    const float* in = input[0];
    double px1 = x1, px2 = x2, py1 = y1, py2 = y2;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = static_cast<double> (in[i]);
        const double y = b0 * x + b1 * px1 + b2 * px2 - a1 * py1 - a2 * py2;
        out[i] = static_cast<float> (y);
        px2 = px1;
        px1 = x;
        py2 = py1;
        py1 = y;
    }

    // Only the two newest inputs and outputs feed the next block; x0 and y0 just mirror the
    // newest.
    x0 = x1 = px1;
    x2 = px2;
    y0 = y1 = py1;
    y2 = py2;
}
