/*
 * Compares the transform with results worked out independently: a direct DFT, the original signal
 * and a summed autocorrelation. In each test init sets the size before data goes through, and the
 * spectrum travels as separate real and imaginary arrays.
 */
#include "library/OouraFFT.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
// The seed fixes the sequence, so a failure can be repeated. Values lie from -1 up to, but not
// including, 1.
std::vector<float> randomSignal (size_t size, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> x (size);
    for (auto& v : x)
        v = random.nextFloat() * 2.0f - 1.0f;
    return x;
}
} // namespace

TEST (OouraFFT, ForwardTransformMatchesADirectDft)
{
    for (const size_t size : { (size_t) 2, (size_t) 8, (size_t) 64, (size_t) 1024 })
    {
        const auto x = randomSignal (size, (juce::int64) size);
        audiofft::OouraFFT fft;
        fft.init (size);
        ASSERT_EQ (fft.getSize(), size);

        // The spectrum of a real signal mirrors itself, so size / 2 + 1 bins describe it fully: 5
        // bins for 8 samples.
        std::vector<float> re (size / 2 + 1), im (size / 2 + 1);
        fft.fft (x.data(), re.data(), im.data());

        for (size_t k = 0; k <= size / 2; ++k)
        {
            double sumRe = 0.0, sumIm = 0.0;
            for (size_t n = 0; n < size; ++n)
            {
                // Taking k * n modulo size keeps the angle within one turn without changing its
                // sine or cosine: k 3, n 5, size 8 gives 7 instead of 15.
                const double angle = -2.0 * juce::MathConstants<double>::pi * (double) (k * n % size) / (double) size;
                sumRe += x[n] * std::cos (angle);
                sumIm += x[n] * std::sin (angle);
            }
            // The tolerance grows with the square root of the size: 0.0032 for 1024 samples.
            EXPECT_NEAR (re[k], sumRe, 1e-4 * std::sqrt ((double) size)) << "size " << size << " bin " << k;
            EXPECT_NEAR (im[k], sumIm, 1e-4 * std::sqrt ((double) size)) << "size " << size << " bin " << k;
        }
    }
}

TEST (OouraFFT, InverseGivesTheSignalBack)
{
    const size_t size = 32768;
    const auto x = randomSignal (size, 7);
    audiofft::OouraFFT fft;
    fft.init (size);

    std::vector<float> re (size / 2 + 1), im (size / 2 + 1), y (size);
    fft.fft (x.data(), re.data(), im.data());
    // Nothing is divided by size afterwards, so ifft has to do the scaling itself.
    fft.ifft (y.data(), re.data(), im.data());

    for (size_t i = 0; i < size; ++i)
        ASSERT_NEAR (y[i], x[i], 1e-5) << i;
}

TEST (OouraFFT, InverseOfThePowerSpectrumIsTheCircularAutocorrelation)
{
    const size_t size = 256;
    const auto x = randomSignal (size, 3);
    audiofft::OouraFFT fft;
    fft.init (size);

    std::vector<float> re (size / 2 + 1), im (size / 2 + 1), r (size);
    fft.fft (x.data(), re.data(), im.data());
    for (size_t k = 0; k <= size / 2; ++k)
    {
        // Each bin is multiplied by its own conjugate, which leaves a real number and turns the
        // inverse into a circular autocorrelation.
        re[k] = re[k] * re[k] + im[k] * im[k];
        im[k] = 0.0f;
    }
    fft.ifft (r.data(), re.data(), im.data());

    for (const size_t lag : { (size_t) 0, (size_t) 1, (size_t) 17, (size_t) 255 })
    {
        double expected = 0.0;
        for (size_t j = 0; j < size; ++j)
            expected += (double) x[j] * (double) x[(j + lag) % size];
        EXPECT_NEAR (r[lag], expected, 1e-3) << lag;
    }
}

TEST (OouraFFT, SizesThatAreNotPowersOfTwoLeaveItUnusable)
{
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 3, (size_t) 1000 })
    {
        audiofft::OouraFFT fft;
        fft.init (size);
        EXPECT_EQ (fft.getSize(), 0u) << size;

        // A transform that ran would put the sum of its inputs in re[0], so a zero there shows
        // that nothing was written.
        float in[4] = { 1.0f, 2.0f, 3.0f, 4.0f }, re[4] = {}, im[4] = {};
        fft.fft (in, re, im); // does nothing
        EXPECT_EQ (re[0], 0.0f);
    }
}
