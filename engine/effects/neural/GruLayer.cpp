/*
 * Advances a recurrent state by one step: the input and the previous state each go through their
 * own matrix product for all three gate blocks, then the gates blend the old state with a new
 * candidate. hidden carries the state between calls and is also the output, so calls must follow
 * time order, with a reset before a new sequence.
 */
#include "GruLayer.h"

#include "FastMath.h"

#include <algorithm>
#include <stdexcept>

namespace orvnn
{
GruLayer::GruLayer (int numInputs, int width, std::vector<float> inputKernel, std::vector<float> recurrentKernel, const std::vector<float>& bias)
    : Layer (numInputs, width), inputWeights (std::move (inputKernel)), recurrentWeights (std::move (recurrentKernel))
{
    const auto w3 = static_cast<size_t> (3 * width);
    if (inputWeights.size() != static_cast<size_t> (numInputs) * w3 || recurrentWeights.size() != static_cast<size_t> (width) * w3
        || bias.size() != 2 * w3)
        throw std::invalid_argument ("gru: weight sizes do not match the layer");

    inputBias.assign (bias.begin(), bias.begin() + static_cast<std::ptrdiff_t> (w3));
    recurrentBias.assign (bias.begin() + static_cast<std::ptrdiff_t> (w3), bias.end());
    fromInput.assign (w3, 0.0f);
    fromState.assign (w3, 0.0f);
    hidden.assign (static_cast<size_t> (width), 0.0f);
}

void GruLayer::reset() noexcept { std::fill (hidden.begin(), hidden.end(), 0.0f); }

void GruLayer::forward (const float* input, float* output) noexcept
{
    const int h = outSize;
    const int n = 3 * h;
    float* __restrict a = fromInput.data();
    float* __restrict s = fromState.data();
    for (int j = 0; j < n; ++j)
    {
        a[j] = inputBias[static_cast<size_t> (j)];
        s[j] = recurrentBias[static_cast<size_t> (j)];
    }

    const float* w = inputWeights.data();
    for (int i = 0; i < inSize; ++i, w += n)
        for (int j = 0; j < n; ++j)
            a[j] += input[i] * w[j];

    const float* u = recurrentWeights.data();
    // Must finish before the blend below overwrites hidden: every gate needs the previous step's
    // value of every unit.
    for (int k = 0; k < h; ++k, u += n)
        for (int j = 0; j < n; ++j)
            s[j] += hidden[static_cast<size_t> (k)] * u[j];

    for (int k = 0; k < h; ++k)
    {
        const float update = fastmath::sigmoidApprox (a[k] + s[k]);
        const float resetGate = fastmath::sigmoidApprox (a[h + k] + s[h + k]);
        // The reset gate scales the whole recurrent part, its bias included; near 0 the candidate
        // depends on the input alone.
        const float candidate = fastmath::tanhApprox (a[2 * h + k] + resetGate * s[2 * h + k]);
        auto& state = hidden[static_cast<size_t> (k)];
        // An update gate near 1 keeps the old state: update 0.75, candidate 0.8 and state 0.4 give
        // 0.2 + 0.3 = 0.5.
        state = (1.0f - update) * candidate + update * state;
        output[k] = state;
    }
}
} // namespace orvnn
