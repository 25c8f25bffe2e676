#include "LstmLayer.h"

#include "FastMath.h"

#include <algorithm>
#include <stdexcept>

namespace orvnn
{
namespace
{
int padToEight (int n) noexcept { return (n + 7) / 8 * 8; }

/** Copies rows of 4 gate blocks of `width` into rows of 4 blocks of `padded`. */
std::vector<float> padGateRows (const std::vector<float>& source, int rows, int width, int padded)
{
    std::vector<float> result (static_cast<size_t> (rows * 4 * padded), 0.0f);
    for (int r = 0; r < rows; ++r)
        for (int g = 0; g < 4; ++g)
            std::copy_n (source.begin() + (r * 4 + g) * width, width, result.begin() + (r * 4 + g) * padded);
    return result;
}
} // namespace

LstmLayer::LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias)
    : Layer (numInputs, width), padded (padToEight (width))
{
    if (inputKernel.size() != static_cast<size_t> (numInputs * 4 * width) || recurrentKernel.size() != static_cast<size_t> (width * 4 * width)
        || bias.size() != static_cast<size_t> (4 * width))
        throw std::invalid_argument ("lstm: weight sizes do not match the layer");

    inputWeights = padGateRows (inputKernel, numInputs, width, padded);
    recurrentWeights = padGateRows (recurrentKernel, width, width, padded);
    biases = padGateRows (bias, 1, width, padded);
    gates.assign (static_cast<size_t> (4 * padded), 0.0f);
    hidden.assign (static_cast<size_t> (padded), 0.0f);
    cell.assign (static_cast<size_t> (padded), 0.0f);
}

void LstmLayer::reset() noexcept
{
    std::fill (hidden.begin(), hidden.end(), 0.0f);
    std::fill (cell.begin(), cell.end(), 0.0f);
}

void LstmLayer::forward (const float* input, float* output) noexcept
{
    const int n = 4 * padded;
    float* __restrict z = gates.data();
    const float* __restrict b = biases.data();
    for (int j = 0; j < n; ++j)
        z[j] = b[j];

    const float* __restrict w = inputWeights.data();
    for (int i = 0; i < inSize; ++i, w += n)
    {
        const float x = input[i];
        for (int j = 0; j < n; ++j)
            z[j] += x * w[j];
    }

    const float* __restrict u = recurrentWeights.data();
    const float* h = hidden.data();
    for (int k = 0; k < outSize; ++k, u += n)
    {
        const float hk = h[k];
        for (int j = 0; j < n; ++j)
            z[j] += hk * u[j];
    }

    float* __restrict c = cell.data();
    float* hOut = hidden.data();
    const float* zi = z;
    const float* zf = z + padded;
    const float* zg = z + 2 * padded;
    const float* zo = z + 3 * padded;
    for (int k = 0; k < padded; ++k)
    {
        const float in = fastmath::sigmoidApprox (zi[k]);
        const float forget = fastmath::sigmoidApprox (zf[k]);
        const float candidate = fastmath::tanhApprox (zg[k]);
        const float out = fastmath::sigmoidApprox (zo[k]);
        c[k] = forget * c[k] + in * candidate;
        hOut[k] = out * fastmath::tanhApprox (c[k]);
    }

    for (int k = 0; k < outSize; ++k)
        output[k] = hOut[k];
}
} // namespace orvnn
