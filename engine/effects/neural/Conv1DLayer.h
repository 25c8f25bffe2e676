#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** A causal, dilated 1-D convolution over time, one time step per call.

    Weights in the kit's layout: kernel kernelSize x inSize x outSize (tap 0 is the
    oldest input, tap kernelSize - 1 the current one) and bias outSize; tap t reads
    the input (kernelSize - 1 - t) x dilation steps back. The history is a fixed ring
    of inputs. Built on the message thread; forward and reset run on the audio thread
    and never allocate.
*/
class Conv1DLayer : public Layer
{
public:
    Conv1DLayer (int numInputs, int numOutputs, int kernelSize, int dilation, std::vector<float> kernel, std::vector<float> bias);

    void forward (const float* input, float* output) noexcept override;
    void reset() noexcept override;

private:
    const int taps;
    const int spacing;
    const int historyLength; // (taps - 1) * spacing + 1 input frames
    int writeIndex = 0;
    std::vector<float> weights; // taps x inSize x outSize
    std::vector<float> biases;
    std::vector<float> history; // historyLength frames of inSize
};
} // namespace orvnn
