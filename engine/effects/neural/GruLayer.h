#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** A gated recurrent unit layer of width H (reset gate applied after the recurrent
    product), one time step per call.

    Weights in the kit's layout: input kernel inSize x 3H, recurrent kernel H x 3H and
    bias 2 x 3H (input bias row, recurrent bias row), gate blocks update, reset,
    candidate. h = (1 - z) * candidate + z * h_previous. Built on the message thread;
    forward and reset run on the audio thread and never allocate.
*/
class GruLayer : public Layer
{
public:
    GruLayer (int numInputs, int width, std::vector<float> inputKernel, std::vector<float> recurrentKernel, const std::vector<float>& bias);

    void forward (const float* input, float* output) noexcept override;
    void reset() noexcept override;

private:
    std::vector<float> inputWeights;     // inSize rows of 3H
    std::vector<float> recurrentWeights; // H rows of 3H
    std::vector<float> inputBias;        // 3H
    std::vector<float> recurrentBias;    // 3H
    std::vector<float> fromInput;        // 3H, scratch
    std::vector<float> fromState;        // 3H, scratch
    std::vector<float> hidden;           // H
};
} // namespace orvnn
