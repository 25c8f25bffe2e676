/*
 * Copies the input to the output and runs the chosen nonlinearity there in place, so the static
 * apply can work equally well on values held elsewhere.
 */
#include "ActivationLayer.h"

#include "FastMath.h"

namespace orvnn
{
ActivationLayer::ActivationLayer (int size, Kind kindToUse) noexcept : Layer (size, size), kind (kindToUse) {}

void ActivationLayer::forward (const float* input, float* output) noexcept
{
    for (int i = 0; i < outSize; ++i)
        output[i] = input[i];
    apply (kind, output, outSize);
}

void ActivationLayer::apply (Kind kind, float* v, int n) noexcept
{
    switch (kind)
    {
        case Kind::tanh:
            fastmath::tanh (v, n);
            break;
        case Kind::sigmoid:
            fastmath::sigmoid (v, n);
            break;
        case Kind::relu:
            for (int i = 0; i < n; ++i)
                v[i] = v[i] > 0.0f ? v[i] : 0.0f;
            break;
        case Kind::elu:
            // For -1 this gives e^-1 - 1, about -0.632; large negative inputs level off near -1.
            for (int i = 0; i < n; ++i)
                v[i] = v[i] > 0.0f ? v[i] : fastmath::expApprox (v[i]) - 1.0f;
            break;
        case Kind::softmax:
        {
            if (n <= 0)
                break;
            // Subtracting the largest value makes every exponent 0 or less, so finite input cannot
            // overflow and the sum is at least about 1, which keeps the division finite: {1, 3}
            // becomes {0.135, 1}, then {0.119, 0.881}.
            float largest = v[0];
            for (int i = 1; i < n; ++i)
                largest = v[i] > largest ? v[i] : largest;
            float sum = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                v[i] = fastmath::expApprox (v[i] - largest);
                sum += v[i];
            }
            const float scale = 1.0f / sum;
            for (int i = 0; i < n; ++i)
                v[i] *= scale;
            break;
        }
    }
}
} // namespace orvnn
