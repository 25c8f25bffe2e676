/*
 * Filters a mono signal through a third-order tone circuit whose coefficients follow three gliding
 * knobs. The constants hold the knob-independent products, analogCoefficients combines them with
 * the knob positions, and process converts the result to a digital filter for each sample before
 * running it. analogResponse evaluates the same analog coefficients directly, so it shows the
 * curve without the frequency warping of the digital form. prepare sets the constant c and the
 * glide length that process relies on.
 */
#include "ToneStack.h"

#include "SmoothedTarget.h"

#include <cmath>
#include <complex>
#include <limits>

namespace
{
// Ohms and farads, so a product such as c1 * r1 is a time: 250e-12 * 250e3 is 62.5 microseconds.
// The second-order terms below are in seconds squared, the third-order ones in seconds cubed.
constexpr double r1 = 250e3, r2 = 1e6, r3 = 25e3, r4 = 56e3;
constexpr double c1 = 250e-12, c2 = 20e-9, c3 = 20e-9;

// Knob-independent products of the coefficient formulas.
constexpr double b1t = c1 * r1, b1m = c3 * r3, b1l = c1 * r2 + c2 * r2, b1k = c1 * r3 + c2 * r3;
// The letters after the digit tell which knob factor analogCoefficients applies: b2lm goes with l
// * m, b2m2 with m * m, and k marks the part without a knob. Terms it subtracts are stored
// positive here.
constexpr double b2t = c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4, b2m2 = c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3,
                 b2m = c1 * c3 * r1 * r3 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3,
                 b2l = c1 * c2 * r1 * r2 + c1 * c2 * r2 * r4 + c1 * c3 * r2 * r4, b2lm = c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3,
                 b2k = c1 * c2 * r1 * r3 + c1 * c2 * r3 * r4 + c1 * c3 * r3 * r4;
constexpr double b3lm = c1 * c2 * c3 * r1 * r2 * r3 + c1 * c2 * c3 * r2 * r3 * r4,
                 b3m2 = c1 * c2 * c3 * r1 * r3 * r3 + c1 * c2 * c3 * r3 * r3 * r4,
                 b3m = c1 * c2 * c3 * r1 * r3 * r3 + c1 * c2 * c3 * r3 * r3 * r4, b3t = c1 * c2 * c3 * r1 * r3 * r4,
                 b3tm = c1 * c2 * c3 * r1 * r3 * r4, b3tl = c1 * c2 * c3 * r1 * r2 * r4;
constexpr double a1k = c1 * r1 + c1 * r3 + c2 * r3 + c2 * r4 + c3 * r4, a1m = c3 * r3, a1l = c1 * r2 + c2 * r2;
constexpr double a2m = c1 * c3 * r1 * r3 - c2 * c3 * r3 * r4 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3,
                 a2lm = c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3, a2m2 = c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3,
                 a2l = c1 * c2 * r2 * r4 + c1 * c2 * r1 * r2 + c1 * c3 * r2 * r4 + c2 * c3 * r2 * r4,
                 a2k = c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4 + c1 * c2 * r3 * r4 + c1 * c2 * r1 * r3 + c1 * c3 * r3 * r4 + c2 * c3 * r3 * r4;
constexpr double a3lm = c1 * c2 * c3 * r1 * r2 * r3 + c1 * c2 * c3 * r2 * r3 * r4,
                 a3m2 = c1 * c2 * c3 * r1 * r3 * r3 + c1 * c2 * c3 * r3 * r3 * r4,
                 a3m = c1 * c2 * c3 * r3 * r3 * r4 + c1 * c2 * c3 * r1 * r3 * r3 - c1 * c2 * c3 * r1 * r3 * r4,
                 a3l = c1 * c2 * c3 * r1 * r2 * r4, a3k = c1 * c2 * c3 * r1 * r3 * r4;
} // namespace

ToneStack::ToneStack (const InternalSetting& bass, const InternalSetting& medium, const InternalSetting& treble) noexcept
    : bassKnob (bass), mediumKnob (medium), trebleKnob (treble)
{
    for (auto* sm : { &bassSm, &mediumSm, &trebleSm })
    {
        // With zero steps a new target applies at once, so the knobs do not glide before prepare.
        sm->reset (0);
        sm->setCurrentAndTargetValue (0.0);
    }
}

ToneStack::Analog ToneStack::analogCoefficients (double l, double m, double t) noexcept
{
    Analog k;
    k.b1 = t * b1t + m * b1m + l * b1l + b1k;
    k.b2 = t * b2t - m * m * b2m2 + m * b2m + l * b2l + l * m * b2lm + b2k;
    k.b3 = l * m * b3lm - m * m * b3m2 + m * b3m + t * b3t - t * m * b3tm + t * l * b3tl;
    k.a1 = a1k + m * a1m + l * a1l;
    k.a2 = m * a2m + l * m * a2lm - m * m * a2m2 + l * a2l + a2k;
    k.a3 = l * m * a3lm - m * m * a3m2 + m * a3m + l * a3l + a3k;
    return k;
}

std::complex<double> ToneStack::analogResponse (double l, double m, double t, double hz) noexcept
{
    const auto k = analogCoefficients (l, m, t);
    // s is the imaginary unit times the angular frequency. The numerator has no constant term, so
    // the response at 0 Hz is exactly 0.
    const std::complex<double> s (0.0, 2.0 * juce::MathConstants<double>::pi * hz);
    return (k.b1 * s + k.b2 * s * s + k.b3 * s * s * s) / (1.0 + k.a1 * s + k.a2 * s * s + k.a3 * s * s * s);
}

void ToneStack::prepare (double sampleRate) noexcept
{
    // 441 steps at 44100 Hz. The loop below ends a glide in progress at its target; the next
    // process call then heads for the current knob values.
    const int steps = static_cast<int> (std::floor (0.01 * sampleRate));
    for (auto* sm : { &bassSm, &mediumSm, &trebleSm })
    {
        sm->reset (steps);
        sm->setCurrentAndTargetValue (sm->getTargetValue());
    }
    c = 2.0 * sampleRate;
}

void ToneStack::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Targets are taken before the length check, so a knob change is kept even when the block is
    // empty; the glide itself advances only with processed samples.
    setTargetIfChanged (bassSm, static_cast<double> (bassKnob.get()));
    setTargetIfChanged (mediumSm, static_cast<double> (mediumKnob.get()));
    setTargetIfChanged (trebleSm, static_cast<double> (trebleKnob.get()));

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    if (numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    float* samples = buffer.getWritePointer (0);
    const double cc = c * c, ccc = cc * c;

    for (int i = 0; i < numSamples; ++i)
    {
        const double l = bassSm.getNextValue();
        // The knob position glides and the taper is applied afterwards: 1 gives 1, 0.5 gives about
        // 0.0178 and 0 gives about 0.000316, so m never reaches zero.
        const double m = std::pow (10.0, 3.5 * (mediumSm.getNextValue() - 1.0));
        const double t = trebleSm.getNextValue();
        const auto k = analogCoefficients (l, m, t);

        // Substitutes s = c (1 - 1/z) / (1 + 1/z) and multiplies out the cube of (1 + 1/z).
        // Numerator and denominator are both negated, and dividing by a0 cancels the sign, so a
        // flipped sign in one line alone would change the filter.
        const double a0 = -1.0 - k.a1 * c - k.a2 * cc - k.a3 * ccc;
        const double a1 = (-3.0 - k.a1 * c + k.a2 * cc + 3.0 * k.a3 * ccc) / a0;
        const double a2 = (-3.0 + k.a1 * c + k.a2 * cc - 3.0 * k.a3 * ccc) / a0;
        const double a3 = (-1.0 + k.a1 * c - k.a2 * cc + k.a3 * ccc) / a0;
        const double b0 = (-k.b1 * c - k.b2 * cc - k.b3 * ccc) / a0;
        const double b1 = (-k.b1 * c + k.b2 * cc + 3.0 * k.b3 * ccc) / a0;
        const double b2 = (k.b1 * c + k.b2 * cc - 3.0 * k.b3 * ccc) / a0;
        const double b3 = (k.b1 * c - k.b2 * cc + k.b3 * ccc) / a0;

        const auto x = static_cast<double> (samples[i]);
        const double y = b0 * x + s1;
        // Each state takes the old value of the next, so s1, s2 and s3 must be updated in this
        // order. They carry over between blocks and through coefficient changes.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y + s3;
        s3 = b3 * x - a3 * y;
        samples[i] = static_cast<float> (y);
    }
}
