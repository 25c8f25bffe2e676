/*
 * Measures level, frequency and spectrum of a mono signal held in a vector, keeping no state
 * between calls. Level and crossing measures take `skip` to leave out a start-up transient and
 * give 0 when nothing remains. For spectra, powerSpectrum runs first and its result goes to
 * spectralPeakFrequency with the same order, since the order fixes the width of a bin in Hz.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/** Small signal measurements shared by the DSP tests. */
namespace SignalMeasures
{
/** Frequency from the rising zero crossings (linearly interpolated), skipping the first `skip` samples. */
inline double zeroCrossingFrequency (const std::vector<float>& x, double rate, size_t skip = 0)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = skip + 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // The sign change makes the divisor non-zero: samples -0.25 and 0.75 put the crossing
            // 0.25 of a sample after i - 1.
            const double t = (double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // N crossings span N - 1 periods: crossings at 10, 110 and 210 at 44100 Hz give 2 * 44100 /
    // 200 = 441 Hz.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

inline double mean (const std::vector<float>& x, size_t skip = 0)
{
    double sum = 0.0;
    for (size_t i = skip; i < x.size(); ++i)
        sum += x[i];
    return x.size() > skip ? sum / (double) (x.size() - skip) : 0.0;
}

inline float peak (const std::vector<float>& x, size_t skip = 0)
{
    float p = 0.0f;
    // A NaN compares false and leaves p unchanged, so allFinite is the check that catches one.
    for (size_t i = skip; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline float rms (const std::vector<float>& x, size_t skip = 0)
{
    double sum = 0.0;
    for (size_t i = skip; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return x.size() > skip ? (float) std::sqrt (sum / (double) (x.size() - skip)) : 0.0f;
}

inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

/** Power spectrum (|X|^2 per bin, bins 0..N/2) of the first 2^order samples, Hann-windowed. */
inline std::vector<double> powerSpectrum (const std::vector<float>& x, int order, size_t skip = 0)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's transform works in place and needs room for twice the FFT size.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size);
        // x must hold at least skip + 2^order samples; the index is not checked.
        data[(size_t) i] = (float) (w * x[skip + (size_t) i]);
    }
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> power ((size_t) size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = (double) data[k] * (double) data[k];
    return power;
}

/** The frequency of the strongest bin (parabolic interpolation), ignoring bins below minBin. */
inline double spectralPeakFrequency (const std::vector<double>& power, double rate, int order, size_t minBin = 2)
{
    size_t best = minBin;
    // Stopping one bin early keeps best + 1 readable; best - 1 needs minBin to be at least 1.
    for (size_t k = minBin; k + 1 < power.size(); ++k)
        if (power[k] > power[best])
            best = k;
    const double a = std::log (power[best - 1] + 1e-30), b = std::log (power[best] + 1e-30),
                 c = std::log (power[best + 1] + 1e-30);
    // Vertex of the parabola through the three log powers, in bins from best: 1, 3, 2 give -0.5 /
    // -3, about 0.17 towards the stronger neighbour.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double) best + offset) * rate / (double) (1 << order);
}
} // namespace SignalMeasures
