#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** A fully connected layer without activation: out = W in + b.

    Weights are given row by row as W[o][i] (outSize rows of inSize values). Any
    activation is a separate ActivationLayer. Built on the message thread; forward
    runs on the audio thread.
*/
class DenseLayer : public Layer
{
public:
    DenseLayer (int numInputs, int numOutputs, std::vector<float> weightsByOutput, std::vector<float> bias);

    void forward (const float* input, float* output) noexcept override;

private:
    std::vector<float> weights;
    std::vector<float> biases;
};
} // namespace orvnn
