#include "LstmLayer.h"

#include "FastMath.h"
#include "GateProduct.h"

#include <algorithm>
#include <stdexcept>

namespace orvnn
{
namespace
{
int padToFour (int n) noexcept { return (n + 3) / 4 * 4; }

/** Copies rows of 4 gate blocks of `width` into rows of 4 blocks of `padded`, appending to `result`. */
void appendPaddedRows (std::vector<float>& result, const std::vector<float>& source, int rows, int width, int padded)
{
    for (int r = 0; r < rows; ++r)
    {
        const auto rowStart = result.size();
        result.resize (rowStart + static_cast<size_t> (4 * padded), 0.0f);
        for (int g = 0; g < 4; ++g)
            std::copy_n (source.begin() + (r * 4 + g) * width, width, result.begin() + static_cast<std::ptrdiff_t> (rowStart) + g * padded);
    }
}
} // namespace

LstmLayer::LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias)
    : Layer (numInputs, width), padded (padToFour (width)), columns (4 * padded)
{
    if (inputKernel.size() != static_cast<size_t> (numInputs * 4 * width) || recurrentKernel.size() != static_cast<size_t> (width * 4 * width)
        || bias.size() != static_cast<size_t> (4 * width))
        throw std::invalid_argument ("lstm: weight sizes do not match the layer");

    weights.reserve (static_cast<size_t> ((numInputs + width) * columns));
    appendPaddedRows (weights, inputKernel, numInputs, width, padded);
    appendPaddedRows (weights, recurrentKernel, width, width, padded);
    appendPaddedRows (biases, bias, 1, width, padded);

    // sigmoid(z) = 1 / (1 + e^-z); tanh(z) = 1 - 2 / (1 + e^2z): one formula, per-column constants.
    const auto n = static_cast<size_t> (columns);
    gateScale.assign (n, -1.0f);
    gateMul.assign (n, 1.0f);
    gateAdd.assign (n, 0.0f);
    for (int k = 2 * padded; k < 3 * padded; ++k)
    {
        gateScale[static_cast<size_t> (k)] = 2.0f;
        gateMul[static_cast<size_t> (k)] = -2.0f;
        gateAdd[static_cast<size_t> (k)] = 1.0f;
    }
    gates.assign (n, 0.0f);
    frame.assign (static_cast<size_t> (numInputs + padded), 0.0f);
    cell.assign (static_cast<size_t> (padded), 0.0f);
    cellExp.assign (static_cast<size_t> (padded), 0.0f);
}

void LstmLayer::reset() noexcept
{
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::fill (cell.begin(), cell.end(), 0.0f);
}

void LstmLayer::forward (const float* input, float* output) noexcept
{
    float* __restrict x = frame.data();
    for (int i = 0; i < inSize; ++i)
        x[i] = input[i];

    float* __restrict z = gates.data();
    gates::product (x, inSize + outSize, weights.data(), columns, biases.data(), z);

    const float* __restrict scale = gateScale.data();
    const float* __restrict mul = gateMul.data();
    const float* __restrict add = gateAdd.data();
    for (int j = 0; j < columns; ++j)
        z[j] = fastmath::clampExpArgument (z[j] * scale[j]);
    for (int j = 0; j < columns; ++j)
        z[j] = mul[j] / (1.0f + fastmath::expInRange (z[j])) + add[j];

    float* __restrict c = cell.data();
    float* __restrict h = x + inSize;
    float* __restrict e = cellExp.data();
    const float* __restrict zi = z;
    const float* __restrict zf = z + padded;
    const float* __restrict zg = z + 2 * padded;
    const float* __restrict zo = z + 3 * padded;
    for (int k = 0; k < padded; ++k)
    {
        const float next = zf[k] * c[k] + zi[k] * zg[k];
        c[k] = next;
        e[k] = fastmath::clampExpArgument (2.0f * next);
    }
    for (int k = 0; k < padded; ++k)
        h[k] = zo[k] * (1.0f - 2.0f / (fastmath::expInRange (e[k]) + 1.0f));

    for (int k = 0; k < outSize; ++k)
        output[k] = h[k];
}
} // namespace orvnn
