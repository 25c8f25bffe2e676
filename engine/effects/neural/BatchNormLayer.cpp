/*
 * Folds the normalisation statistics into a scale and an offset per value at construction, which
 * leaves forward one multiply and one add.
 */
#include "BatchNormLayer.h"

#include <cmath>
#include <stdexcept>

namespace orvnn
{
BatchNormLayer::BatchNormLayer (int size, const std::vector<float>& gamma, const std::vector<float>& beta, const std::vector<float>& mean,
                                const std::vector<float>& variance, float epsilon)
    : Layer (size, size)
{
    const auto n = static_cast<size_t> (size);
    if (gamma.size() != n || beta.size() != n || mean.size() != n || variance.size() != n)
        throw std::invalid_argument ("batchnorm: weight sizes do not match the layer");

    for (size_t i = 0; i < n; ++i)
    {
        // With gamma 2, beta 1, mean 3, variance 4 and epsilon 0, scale is 2 / 2 = 1 and the
        // offset 1 - 3 x 1 = -2, so an input at the mean gives beta.
        const double scale = static_cast<double> (gamma[i]) / std::sqrt (static_cast<double> (variance[i]) + epsilon);
        scales.push_back (static_cast<float> (scale));
        offsets.push_back (static_cast<float> (beta[i] - mean[i] * scale));
    }
}

void BatchNormLayer::forward (const float* input, float* output) noexcept
{
    for (int i = 0; i < outSize; ++i)
        output[i] = input[i] * scales[static_cast<size_t> (i)] + offsets[static_cast<size_t> (i)];
}
} // namespace orvnn
