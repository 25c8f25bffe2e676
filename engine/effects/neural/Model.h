#pragma once

#include "Layer.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvnn
{
class LstmLayer;

/** A sequential neural model read from the inference kit's JSON description and run
    one time step (one sample) at a time.

    The description holds "in_shape" (its last entry is the input size) and "layers",
    each with "type", "activation", "shape" (the last entry is the layer's output
    size) and "weights". Layer types: "dense", "lstm", "gru", "conv1d" (with
    "kernel_size" and "dilation"), "batchnorm" (with "epsilon") and "activation";
    activations: "" (none), "tanh", "relu", "sigmoid", "softmax", "elu". Anything else,
    a missing key or a weight array of the wrong shape makes fromJson throw a
    std::exception whose text names the problem; other keys are ignored.

    A model that is one LSTM layer and a dense layer of one output (the pedal models'
    shape) runs as that layer with the dense output folded in, and two such models of
    the same width can be stepped together (forwardPair), which costs much less than
    two steps; each result is the same as its model's own forward.

    Built on the message thread (all sizes fixed, all memory allocated there);
    forward, forwardPair and reset run on the audio thread and never allocate.
*/
class Model
{
public:
    /** Builds a model from a parsed description; throws std::exception when it cannot. */
    static std::unique_ptr<Model> fromJson (const nlohmann::json& description);
    /** Parses the text as JSON, then fromJson. */
    static std::unique_ptr<Model> fromText (const std::string& text);

    /** One step with inputSize values; returns element 0 of the last layer's output. */
    float forward (const float* input) noexcept;
    /** One step with a single input value (the other inputs, if any, read 0). */
    float forward (float input) noexcept;
    /** One step of each of two models, with a single input value each (as forward). */
    static void forwardPair (Model& a, Model& b, float inputA, float inputB, float& outputA, float& outputB) noexcept;
    /** Takes the other model's weights when both were built from the same description:
        they then keep one copy, which a pair steps from with each weight loaded once (see
        LstmLayer::adoptWeights; only the folded LSTM form shares). Returns true when it did.
        Message thread, before the audio thread runs either. */
    bool adoptWeights (const Model& other);
    /** Clears the state of every layer. */
    void reset() noexcept;

    int getInputSize() const noexcept { return inputSize; }
    int getNumLayers() const noexcept { return static_cast<int> (layers.size()); }
    const Layer& getLayer (int index) const noexcept { return *layers[static_cast<size_t> (index)]; }

private:
    Model() = default;
    void addLayer (std::unique_ptr<Layer> layer);
    void finishBuild();

    int inputSize = 0;
    LstmLayer* folded = nullptr; // the whole model, when it is LSTM + one-output dense
    std::vector<std::unique_ptr<Layer>> layers;
    std::vector<size_t> outputOffsets; // where each layer's output starts in scratch
    std::vector<float> scratch;        // the input frame, then every layer's output
};
} // namespace orvnn
