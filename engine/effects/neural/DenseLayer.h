#pragma once

#include "Layer.h"

#include <cstddef>
#include <vector>

namespace orvnn
{
/** A fully connected layer without activation: out = W in + b.

    Weights are given row by row as W[o][i] (outSize rows of inSize values). Any
    activation is a separate ActivationLayer. Inputs of 8 or more run AVX2/FMA dot
    products where the processor has them. Built on the message thread; forward
    runs on the audio thread.
*/
class DenseLayer : public Layer
{
public:
    DenseLayer (int numInputs, int numOutputs, std::vector<float> weightsByOutput, std::vector<float> bias);

    void forward (const float* input, float* output) noexcept override;

    /** Output o's weights (inSize values) and bias. */
    const float* getWeights (int o = 0) const noexcept { return weights.data() + o * inSize; }
    float getBias (int o) const noexcept { return biases[static_cast<std::size_t> (o)]; }

private:
    void forwardWide (const float* input, float* output) noexcept;

    bool wide = false; // AVX2/FMA dot products (see CpuFeatures.h), chosen at construction
    std::vector<float> weights;
    std::vector<float> biases;
};
} // namespace orvnn
