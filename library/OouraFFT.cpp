/*
 * Computes real-input transforms by running a complex FFT in place over two work arrays. init
 * builds the cosine, sine and bit-reversal tables; fft loads the samples and ifft a rebuilt full
 * spectrum, then both call transform and copy out their result. The work arrays serve both
 * directions, so each call overwrites what the last one left.
 */
#include "OouraFFT.h"

#include <cmath>

namespace audiofft
{
void OouraFFT::init (size_t size)
{
    // Cleared first, so a refused size leaves n at 0, which fft and ifft test before they touch an
    // array.
    n = 0;
    if (size < 2 || (size & (size - 1)) != 0)
        return;

    n = size;
    workRe.assign (n, 0.0);
    workIm.assign (n, 0.0);

    const double twoPi = 6.283185307179586476925286766559;
    cosTable.resize (n / 2);
    sinTable.resize (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
    {
        cosTable[k] = std::cos (twoPi * (double) k / (double) n);
        sinTable[k] = std::sin (twoPi * (double) k / (double) n);
    }

    size_t bits = 0;
    while (((size_t) 1 << bits) < n)
        ++bits;

    // For n = 8, bits is 3: index 1 (001) maps to 4 (100), and 6 (110) to 3 (011).
    bitReversed.resize (n);
    for (size_t i = 0; i < n; ++i)
    {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                r |= (size_t) 1 << (bits - 1 - b);
        bitReversed[i] = r;
    }
}

void OouraFFT::transform (bool inverse)
{
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = bitReversed[i];
        // Each pair comes up twice; without i < j the second visit would undo the swap.
        if (i < j)
        {
            std::swap (workRe[i], workRe[j]);
            std::swap (workIm[i], workIm[j]);
        }
    }

    // e^(-+ 2 pi i k / len): the table holds angles in steps of 2 pi / n.
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t half = len / 2;
        // With n = 8 and len = 4, step is 2, so k = 1 reads entry 2, a quarter turn. k * step
        // stays below n / 2, the table size.
        const size_t step = n / len;
        for (size_t start = 0; start < n; start += len)
        {
            for (size_t k = 0; k < half; ++k)
            {
                const double wr = cosTable[k * step];
                const double wi = sign * sinTable[k * step];
                const size_t a = start + k;
                const size_t b = a + half;
                const double tr = workRe[b] * wr - workIm[b] * wi;
                const double ti = workRe[b] * wi + workIm[b] * wr;
                workRe[b] = workRe[a] - tr;
                workIm[b] = workIm[a] - ti;
                workRe[a] += tr;
                workIm[a] += ti;
            }
        }
    }
}

void OouraFFT::fft (const float* data, float* re, float* im)
{
    if (n == 0)
        return;

    for (size_t i = 0; i < n; ++i)
    {
        workRe[i] = (double) data[i];
        workIm[i] = 0.0;
    }

    transform (false);

    for (size_t k = 0; k <= n / 2; ++k)
    {
        re[k] = (float) workRe[k];
        im[k] = (float) workIm[k];
    }
}

void OouraFFT::ifft (float* data, const float* re, const float* im)
{
    if (n == 0)
        return;

    // The spectrum of a real signal is conjugate-symmetric: the upper bins mirror the lower.
    workRe[0] = (double) re[0];
    workIm[0] = 0.0;
    workRe[n / 2] = (double) re[n / 2];
    workIm[n / 2] = 0.0;
    // Bins 0 and n / 2 are their own mirrors. For n = 8, bins 1 to 3 also fill 7 to 5.
    for (size_t k = 1; k < n / 2; ++k)
    {
        workRe[k] = (double) re[k];
        workIm[k] = (double) im[k];
        workRe[n - k] = (double) re[k];
        workIm[n - k] = -(double) im[k];
    }

    transform (true);

    const double scale = 1.0 / (double) n;
    for (size_t i = 0; i < n; ++i)
        data[i] = (float) (workRe[i] * scale);
}
} // namespace audiofft
