#pragma once

#include "Layer.h"

namespace orvnn
{
/** An elementwise (or, for softmax, vector-wide) activation of a fixed size.

    tanh and sigmoid use the fast approximations of FastMath.h; ELU uses alpha = 1.
    Stateless; forward runs on the audio thread.
*/
class ActivationLayer : public Layer
{
public:
    enum class Kind
    {
        tanh,
        relu,
        sigmoid,
        softmax,
        elu
    };

    ActivationLayer (int size, Kind kindToUse) noexcept;

    void forward (const float* input, float* output) noexcept override;

    /** Applies an activation in place to n values. */
    static void apply (Kind kind, float* values, int n) noexcept;

    const Kind kind;
};
} // namespace orvnn
