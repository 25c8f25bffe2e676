#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** A long short-term memory layer of width H, one time step per call.

    Weights come in the kit's layout: input kernel inSize x 4H, recurrent kernel
    H x 4H, bias 4H, each row holding the gate blocks input, forget, cell, output.
    Inside, every gate block is padded to a multiple of 4 units (padding weights are
    0, so padded units stay at 0) and the input and recurrent kernels are stacked into
    one contiguous matrix, so all 4H gate pre-activations come from one sweep over
    the frame [input, h]; the gate nonlinearities then run as one array sweep.
    Built on the message thread; forward and reset run on the audio thread and never
    allocate.
*/
class LstmLayer : public Layer
{
public:
    LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias);

    void forward (const float* input, float* output) noexcept override;
    void reset() noexcept override;

private:
    int padded = 0;              // units per gate block after padding
    int columns = 0;             // 4 * padded
    std::vector<float> weights;  // (inSize + width) rows of columns: input rows, then recurrent rows
    std::vector<float> biases;   // columns
    std::vector<float> gateScale; // per column: -1 (sigmoid gates) or 2 (cell candidate, tanh)
    std::vector<float> gateMul;   // per column: 1 or -2
    std::vector<float> gateAdd;   // per column: 0 or 1
    std::vector<float> gates;    // columns, scratch
    std::vector<float> frame;    // inSize inputs, then padded hidden values
    std::vector<float> cell;     // padded
    std::vector<float> cellExp;  // padded, scratch
};
} // namespace orvnn
