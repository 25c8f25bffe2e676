#include "DenseLayer.h"

#include <stdexcept>

namespace orvnn
{
DenseLayer::DenseLayer (int numInputs, int numOutputs, std::vector<float> weightsByOutput, std::vector<float> bias)
    : Layer (numInputs, numOutputs), weights (std::move (weightsByOutput)), biases (std::move (bias))
{
    if (weights.size() != static_cast<size_t> (numInputs * numOutputs) || biases.size() != static_cast<size_t> (numOutputs))
        throw std::invalid_argument ("dense: weight sizes do not match the layer");
}

void DenseLayer::forward (const float* input, float* output) noexcept
{
    const float* row = weights.data();
    for (int o = 0; o < outSize; ++o, row += inSize)
    {
        float sum = 0.0f;
        for (int i = 0; i < inSize; ++i)
            sum += row[i] * input[i];
        output[o] = sum + biases[static_cast<size_t> (o)];
    }
}
} // namespace orvnn
