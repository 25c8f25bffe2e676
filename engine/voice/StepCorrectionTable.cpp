#include "StepCorrectionTable.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace orvdsp
{
namespace
{
    using Complex = std::complex<double>;

    /** In-place radix-2 FFT in double precision. The minimum-phase construction
        needs the stopband of the impulse (down to about -280 dB) in the log
        spectrum; a single-precision transform buries it in rounding noise and
        moves the resulting step by several percent. */
    void transform (std::vector<Complex>& data, bool inverse)
    {
        const size_t n = data.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (data[i], data[j]);
        }

        const double pi = juce::MathConstants<double>::pi;
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const double angle = (inverse ? 2.0 : -2.0) * pi / (double) length;
            const Complex rotation (std::cos (angle), std::sin (angle));
            for (size_t start = 0; start < n; start += length)
            {
                Complex w (1.0, 0.0);
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const Complex even = data[start + k];
                    const Complex odd = data[start + k + length / 2] * w;
                    data[start + k] = even + odd;
                    data[start + k + length / 2] = even - odd;
                    w *= rotation;
                }
            }
        }

        if (inverse)
            for (auto& v : data)
                v /= (double) n;
    }

    /** The band-limited impulse: a Blackman-windowed sinc low-pass at 0.45 x the
        sample rate, made minimum-phase through the real cepstrum, delayed so its
        centre of mass sits on the ideal jump, and scaled to unit sum. */
    std::vector<double> makeImpulse()
    {
        constexpr int length = StepCorrectionTable::stepLength;
        constexpr int fftSize = 1 << 16; // ample zero extension against cepstral aliasing
        const double cutoff = 0.45 / StepCorrectionTable::subSteps; // cycles per sub-step
        const double pi = juce::MathConstants<double>::pi;

        std::vector<Complex> data ((size_t) fftSize);
        const double centre = 0.5 * (length - 1);
        for (int n = 0; n < length; ++n)
        {
            const double x = n - centre;
            const double sinc = x == 0.0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * x) / (pi * x);
            const double phase = 2.0 * pi * n / (length - 1);
            const double window = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
            data[(size_t) n] = sinc * window;
        }

        // Real cepstrum of the magnitude response, folded onto the causal side.
        transform (data, false);
        for (auto& bin : data)
            bin = std::log (std::max (std::abs (bin), 1.0e-15));
        transform (data, true);
        for (int n = 1; n < fftSize / 2; ++n)
            data[(size_t) n] = 2.0 * data[(size_t) n].real();
        data[0] = data[0].real();
        data[(size_t) fftSize / 2] = data[(size_t) fftSize / 2].real();
        for (int n = fftSize / 2 + 1; n < fftSize; ++n)
            data[(size_t) n] = 0.0;

        transform (data, false);
        for (auto& bin : data)
            bin = std::exp (bin);

        // Centre of mass of the minimum-phase impulse, then a (fractional) delay
        // that moves it onto the jump.
        auto spectrum = data;
        transform (data, true);
        double sum = 0.0, moment = 0.0;
        for (int n = 0; n < length; ++n)
        {
            sum += data[(size_t) n].real();
            moment += n * data[(size_t) n].real();
        }
        const double delay = StepCorrectionTable::idealJump - moment / sum;

        for (int k = 0; k < fftSize; ++k)
        {
            const double w = 2.0 * pi * (k < fftSize / 2 ? k : k - fftSize) / fftSize;
            spectrum[(size_t) k] *= std::polar (1.0, -w * delay);
        }
        transform (spectrum, true);

        // Causal from the first sub-steps of the delay on; the last two sub-steps
        // stay empty so the step ends exactly on 1.
        std::vector<double> impulse ((size_t) length, 0.0);
        for (int n = StepCorrectionTable::firstNonZero; n < length - 2; ++n)
            impulse[(size_t) n] = spectrum[(size_t) n].real();

        sum = 0.0;
        for (auto v : impulse)
            sum += v;
        for (auto& v : impulse)
            v /= sum;
        return impulse;
    }
} // namespace

const StepCorrectionTable& StepCorrectionTable::get()
{
    static const StepCorrectionTable table;
    return table;
}

StepCorrectionTable::StepCorrectionTable()
{
    const auto impulse = makeImpulse();

    std::vector<double> step ((size_t) stepLength);
    // The step at sub-step i holds the impulse before i, so the delta is the impulse.
    double running = 0.0;
    for (int i = 0; i < stepLength; ++i)
    {
        step[(size_t) i] = running;
        running += impulse[(size_t) i];
    }

    for (int i = 0; i < stepLength; ++i)
    {
        const double ideal = i >= idealJump ? 1.0 : 0.0;
        // The impulse ends two sub-steps early: the step is exactly complete there.
        value[(size_t) i] = i < stepLength - 2 ? static_cast<float> (step[(size_t) i] - ideal) : 0.0f;
        delta[(size_t) i] = i + 1 < stepLength ? static_cast<float> (step[(size_t) i + 1] - step[(size_t) i]) : 0.0f;
    }

    // Ramp residual: the running sum of the band-limited step over the sub-steps,
    // against the ideal ramp that starts at the jump.
    double area = 0.0;
    for (int i = 0; i < rampLength; ++i)
    {
        area += step[(size_t) i];
        ramp[(size_t) i] = static_cast<float> (area / subSteps - std::max (0.0, (i - idealJump) / (double) subSteps));
    }

    for (int e = 0; e < subSteps; ++e)
    {
        for (int k = 0; k < stepTaps; ++k)
        {
            stepValue[(size_t) e][(size_t) k] = value[(size_t) (e + subSteps * k)];
            stepDelta[(size_t) e][(size_t) k] = delta[(size_t) (e + subSteps * k)];
        }
        for (int k = 0; k < rampTaps; ++k)
        {
            const int j = e + subSteps * k;
            rampValue[(size_t) e][(size_t) k] = ramp[(size_t) j];
            rampSlope[(size_t) e][(size_t) k] = ramp[(size_t) j + 1] - ramp[(size_t) j];
        }
    }
}
} // namespace orvdsp
