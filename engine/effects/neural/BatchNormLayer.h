#pragma once

#include "Layer.h"

#include <vector>

namespace orvnn
{
/** Batch normalisation at inference: out = (in - mean) / sqrt(variance + epsilon)
    x gamma + beta, folded at build into one multiply and one add per value.
    Stateless; forward runs on the audio thread.
*/
class BatchNormLayer : public Layer
{
public:
    BatchNormLayer (int size, const std::vector<float>& gamma, const std::vector<float>& beta, const std::vector<float>& mean,
                    const std::vector<float>& variance, float epsilon);

    void forward (const float* input, float* output) noexcept override;

private:
    std::vector<float> scales;
    std::vector<float> offsets;
};
} // namespace orvnn
