#pragma once

namespace orvnn
{
/** One layer of a neural model, run one time step at a time.

    Sizes are fixed when the layer is built; forward reads inSize values and writes
    outSize values and never allocates. Built on the message thread; forward and
    reset run on the audio thread.
*/
class Layer
{
public:
    Layer (int numInputs, int numOutputs) noexcept : inSize (numInputs), outSize (numOutputs) {}
    virtual ~Layer() = default;

    /** Computes one time step; input and output do not overlap. */
    virtual void forward (const float* input, float* output) noexcept = 0;
    /** Clears the state carried from step to step (none for stateless layers). */
    virtual void reset() noexcept {}

    const int inSize;
    const int outSize;
};
} // namespace orvnn
