/*
 * Checks the tone stack against the response of its analog circuit and looks at how it reacts to
 * knobs, constant input and a knob change while running. measuredGainDb builds a new stack for
 * given knob positions, sends a sine through it and compares the energy before and after. The
 * later cases drive a stack directly, because they need its state to carry over from one block to
 * the next. In all of them process overwrites the buffer it is given.
 */
#include "engine/effects/ToneStack.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Knobs
{
    float bass, medium, treble;
};

/** Gain (dB) of a settled sine through a tone stack. */
double measuredGainDb (const Knobs& k, double hz, double rate)
{
    InternalSetting bass (0.0f, 1.0f, k.bass), medium (0.0f, 1.0f, k.medium), treble (0.0f, 1.0f, k.treble);
    ToneStack stack (bass, medium, treble);
    stack.prepare (rate);

    // Two seconds are rendered and the second one is measured. A tone of a whole number of Hz then
    // fits a whole number of periods, for example 60 at 60 Hz.
    const auto length = static_cast<int> (2.0 * rate);
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    // Copied beforehand, since process replaces the input in place.
    std::vector<float> in (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    stack.process (buffer, length);
    std::vector<float> out (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);

    double sumIn = 0.0, sumOut = 0.0;
    for (size_t i = static_cast<size_t> (length / 2); i < out.size(); ++i)
    {
        sumIn += static_cast<double> (in[i]) * in[i];
        sumOut += static_cast<double> (out[i]) * out[i];
    }
    // The sums are energies, hence the factor 10: a quarter of the energy is about -6 dB.
    return 10.0 * std::log10 (sumOut / sumIn);
}
} // namespace

TEST (ToneStack, MatchesTheAnalogCircuitAfterTheBilinearMapping)
{
    const double rate = 48000.0;
    for (const auto& k : { Knobs { 0.5f, 0.5f, 0.5f }, Knobs { 1.0f, 0.0f, 0.0f }, Knobs { 0.0f, 0.9f, 1.0f }, Knobs { 0.2f, 0.8f, 0.3f } })
    {
        // The medium knob acts on a logarithmic scale, while bass and treble enter as they are:
        // 1.0 gives 1, 0.5 gives about 0.018 and 0.0 about 0.0003.
        const double m = std::pow (10.0, 3.5 * (static_cast<double> (k.medium) - 1.0));
        for (double hz : { 60.0, 250.0, 1000.0, 4000.0, 10000.0 })
        {
            // Without prewarping the digital response at f is the analog one at 2 rate tan (pi f / rate) rad/s.
            const double analogHz = 2.0 * rate * std::tan (juce::MathConstants<double>::pi * hz / rate) / (2.0 * juce::MathConstants<double>::pi);
            // The frequency shift grows towards the top: 10000 Hz at a rate of 48000 is compared
            // with the circuit at about 11724 Hz.
            const double expected = 20.0 * std::log10 (std::abs (ToneStack::analogResponse (k.bass, m, k.treble, analogHz)));
            EXPECT_NEAR (measuredGainDb (k, hz, rate), expected, 0.1) << k.bass << " " << k.medium << " " << k.treble << " @ " << hz;
        }
    }
}

TEST (ToneStack, KnobsShapeTheirOwnBands)
{
    const double rate = 44100.0;
    // Each line turns one knob from 0 to 1 with the others at half, so only the change in its band
    // counts and not the overall loss.
    EXPECT_GT (measuredGainDb ({ 1.0f, 0.5f, 0.5f }, 60.0, rate), measuredGainDb ({ 0.0f, 0.5f, 0.5f }, 60.0, rate) + 6.0);
    EXPECT_GT (measuredGainDb ({ 0.5f, 0.5f, 1.0f }, 8000.0, rate), measuredGainDb ({ 0.5f, 0.5f, 0.0f }, 8000.0, rate) + 3.0);
    EXPECT_GT (measuredGainDb ({ 0.5f, 1.0f, 0.5f }, 600.0, rate), measuredGainDb ({ 0.5f, 0.0f, 0.5f }, 600.0, rate) + 6.0);
}

TEST (ToneStack, ConstantInputDecaysToZero)
{
    InternalSetting bass (0.0f, 1.0f, 0.7f), medium (0.0f, 1.0f, 0.4f), treble (0.0f, 1.0f, 0.6f);
    ToneStack stack (bass, medium, treble);
    stack.prepare (96000.0);
    juce::AudioBuffer<float> buffer (1, 64);
    float last = 1.0f;
    // 3000 blocks of 64 are two seconds at 96 kHz. The buffer is refilled every time because it
    // holds the previous output.
    for (int b = 0; b < 3000; ++b)
    {
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, 1.0f);
        stack.process (buffer, 64);
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, 63)));
        last = buffer.getSample (0, 63);
    }
    EXPECT_LT (std::abs (last), 1.0e-4f);
}

TEST (ToneStack, KnobChangeGlidesOverTenMilliseconds)
{
    // Treble from 0 to 1 between blocks: the high band rises gradually, not in one sample.
    InternalSetting bass (0.0f, 1.0f, 0.5f), medium (0.0f, 1.0f, 0.5f), treble (0.0f, 1.0f, 0.0f);
    ToneStack stack (bass, medium, treble);
    stack.prepare (48000.0);
    const double rate = 48000.0, hz = 8000.0;
    juce::AudioBuffer<float> buffer (1, 4800);
    // The offset lets the sine run on without a jump in phase, so a change in level can only come
    // from the knob.
    auto fill = [&] (int offset) {
        for (int i = 0; i < 4800; ++i)
            buffer.setSample (0, i, static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * (i + offset) / rate)));
    };
    fill (0);
    stack.process (buffer, 4800);
    const std::vector<float> before (buffer.getReadPointer (0) + 2400, buffer.getReadPointer (0) + 4800);

    treble.set (1.0f);
    fill (4800);
    stack.process (buffer, 4800);
    const std::vector<float> after (buffer.getReadPointer (0), buffer.getReadPointer (0) + 4800);

    const float low = SignalMeasures::peak (before);
    // Measured from sample 960, which is 20 ms and so twice the length of the glide.
    const float high = SignalMeasures::peak (after, 960);
    EXPECT_GT (high, low * 1.4f);
    // The first 48 samples (a tenth of the glide) are still close to the old level.
    EXPECT_LT (SignalMeasures::peak (std::vector<float> (after.begin(), after.begin() + 48)), low + 0.3f * (high - low));
}
