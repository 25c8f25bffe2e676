#pragma once

#include <cstddef>
#include <vector>

namespace audiofft
{
/** A real-input FFT of a power-of-two size, with the spectrum in separate real and
    imaginary arrays of size / 2 + 1 bins (bin k at k x rate / size Hz).

    fft gives X(k) = sum x(n) e^(-2 pi i k n / size), unscaled; ifft is its exact
    inverse (it divides by size), so ifft of fft of x gives x back. The work is done
    in double precision by an iterative radix-2 transform of the complex sequence.

    init allocates and must come first (a size that is not a power of two of at least
    2 leaves the transform unusable: fft and ifft then do nothing). One object per
    thread; any thread except the audio thread.
*/
class OouraFFT
{
public:
    OouraFFT() = default;

    /** Prepares a transform of size points. */
    void init (size_t size);

    /** The prepared size; 0 before init or after a bad size. */
    size_t getSize() const noexcept { return n; }

    /** Forward transform of size samples into re and im (size / 2 + 1 values each). */
    void fft (const float* data, float* re, float* im);

    /** Inverse transform of size / 2 + 1 bins into size samples. The imaginary parts
        of bins 0 and size / 2 are ignored (a real signal has none). */
    void ifft (float* data, const float* re, const float* im);

private:
    void transform (bool inverse);

    size_t n = 0;
    std::vector<double> workRe, workIm;
    std::vector<double> cosTable, sinTable;
    std::vector<size_t> bitReversed;
};
} // namespace audiofft
