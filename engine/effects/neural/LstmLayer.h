#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** A long short-term memory layer of width H, one time step per call.

    Weights come in the kit's layout: input kernel inSize x 4H, recurrent kernel
    H x 4H, bias 4H, each row holding the gate blocks input, forget, cell, output.
    Inside, every gate block is padded to a multiple of 8 units (padding weights are
    0, so padded units stay at 0) and all weights are contiguous, so each step is a
    few fixed-length multiply-add sweeps. Built on the message thread; forward and
    reset run on the audio thread and never allocate.
*/
class LstmLayer : public Layer
{
public:
    LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias);

    void forward (const float* input, float* output) noexcept override;
    void reset() noexcept override;

private:
    int padded = 0;                 // units per gate block after padding
    std::vector<float> inputWeights; // inSize rows of 4 * padded
    std::vector<float> recurrentWeights; // width rows of 4 * padded
    std::vector<float> biases;      // 4 * padded
    std::vector<float> gates;       // 4 * padded, scratch
    std::vector<float> hidden;      // padded
    std::vector<float> cell;        // padded
};
} // namespace orvnn
