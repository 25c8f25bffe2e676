/*
 * Convolves a stream of frames by keeping the last historyLength of them in a ring: forward stores
 * the new frame, adds the weighted taps to the bias, then moves the write place on. Each call is
 * one time step, so an unrelated stream needs a reset first.
 */
#include "Conv1DLayer.h"

#include <algorithm>
#include <stdexcept>

namespace orvnn
{
Conv1DLayer::Conv1DLayer (int numInputs, int numOutputs, int kernelSize, int dilation, std::vector<float> kernel, std::vector<float> bias)
    : Layer (numInputs, numOutputs), taps (kernelSize), spacing (dilation), historyLength ((kernelSize - 1) * dilation + 1),
      weights (std::move (kernel)), biases (std::move (bias))
{
    if (kernelSize < 1 || dilation < 1)
        throw std::invalid_argument ("conv1d: kernel size and dilation must be at least 1");
    if (weights.size() != static_cast<size_t> (kernelSize * numInputs * numOutputs) || biases.size() != static_cast<size_t> (numOutputs))
        throw std::invalid_argument ("conv1d: weight sizes do not match the layer");
    history.assign (static_cast<size_t> (historyLength * numInputs), 0.0f);
}

void Conv1DLayer::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    writeIndex = 0;
}

void Conv1DLayer::forward (const float* input, float* output) noexcept
{
    // Stored before the sum because the last tap reads this very frame.
    std::copy_n (input, inSize, history.begin() + writeIndex * inSize);

    for (int o = 0; o < outSize; ++o)
        output[o] = biases[static_cast<size_t> (o)];

    for (int t = 0; t < taps; ++t)
    {
        // With 3 taps spaced 2 apart the ring has 5 frames; at writeIndex 1, tap 0 gets 1 - 4 =
        // -3, which wraps to 2. The furthest reach is historyLength - 1, so one addition is
        // enough.
        int frame = writeIndex - (taps - 1 - t) * spacing;
        if (frame < 0)
            frame += historyLength;
        const float* x = history.data() + frame * inSize;
        const float* w = weights.data() + t * inSize * outSize;
        for (int i = 0; i < inSize; ++i, w += outSize)
            for (int o = 0; o < outSize; ++o)
                output[o] += x[i] * w[o];
    }

    if (++writeIndex == historyLength)
        writeIndex = 0;
}
} // namespace orvnn
