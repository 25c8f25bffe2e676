/*
 * Builds a neural network from a JSON description and runs it one input frame at a time. Text is
 * parsed and handed to fromJson, which checks the layers in order, carrying the output width of
 * one into the next as its input width, and throws std::runtime_error when a check fails.
 * finishBuild must run once, after the last addLayer and before any forward call, because it sizes
 * the shared scratch buffer and decides whether the whole network can run as a single LSTM step.
 * The forward functions then take that folded route or pass the frame from layer to layer through
 * scratch.
 */
#include "Model.h"

#include "ActivationLayer.h"
#include "BatchNormLayer.h"
#include "Conv1DLayer.h"
#include "DenseLayer.h"
#include "GruLayer.h"
#include "LstmLayer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvnn
{
namespace
{
using nlohmann::json;

[[noreturn]] void fail (const std::string& message) { throw std::runtime_error (message); }

// The result refers into `object`, so it is valid only as long as that JSON value lives.
const json& member (const json& object, const char* key, const std::string& where)
{
    // Checking first keeps the error in this loader's own wording, with the layer's position in
    // it, instead of the JSON library's exception.
    if (! object.is_object() || ! object.contains (key))
        fail (where + ": missing \"" + key + "\"");
    return object.at (key);
}

/** The last entry of a shape array as a positive size. */
int lastDimension (const json& shape, const std::string& where)
{
    // The tests run left to right, so back() is reached only on a non-empty array and get only on
    // an integer. Entries before the last are not looked at: [null, 16] gives 16. The cap of 65536
    // keeps the cast and later products such as 4 * outSize within int.
    if (! shape.is_array() || shape.empty() || ! shape.back().is_number_integer() || shape.back().get<long long>() < 1
        || shape.back().get<long long>() > 65536)
        fail (where + ": shape must end in a positive size");
    return static_cast<int> (shape.back().get<long long>());
}

/** An integer given plainly or as a one-element array ("kernel_size": [3]). */
int positiveInteger (const json& value, const std::string& where)
{
    // [3] is unwrapped to 3, while [3, 3] stays an array and is refused by the integer test below.
    const json& v = value.is_array() && value.size() == 1 ? value[0] : value;
    if (! v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 65536)
        fail (where + " must be a positive integer");
    return static_cast<int> (v.get<long long>());
}

std::string describeDims (const std::vector<int>& dims)
{
    std::string text;
    for (size_t i = 0; i < dims.size(); ++i)
        text += (i > 0 ? " x " : "") + std::to_string (dims[i]);
    return text;
}

// Recurses one array level per entry of `dims` and appends the numbers in reading order, so the
// last dimension varies fastest. With dims { 2, 3 }, element [1][0] lands at out[3].
void flatten (const json& value, const std::vector<int>& dims, size_t depth, std::vector<float>& out, const std::string& where)
{
    if (depth == dims.size())
    {
        if (! value.is_number())
            fail (where + ": weights must be numbers");
        const auto v = value.get<double>();
        if (! std::isfinite (v))
            fail (where + ": weights must be finite");
        out.push_back (static_cast<float> (v));
        return;
    }
    // Each nested array is checked against its own dimension, so a ragged array is refused even if
    // its total count happens to match.
    if (! value.is_array() || value.size() != static_cast<size_t> (dims[depth]))
        fail (where + " must be " + describeDims (dims));
    for (const auto& item : value)
        flatten (item, dims, depth + 1, out, where);
}

/** Weight array `index` of a layer, checked against its dimensions, flattened row-major. */
std::vector<float> weightArray (const json& weights, size_t index, const std::vector<int>& dims, const std::string& where)
{
    // `index` must be below weights.size(), since the lookup is unchecked here; callers verify the
    // number of arrays first.
    std::vector<float> out;
    flatten (weights[index], dims, 0, out, where);
    return out;
}

void expectWeightCount (const json& weights, size_t count, const std::string& where)
{
    if (! weights.is_array() || weights.size() != count)
        fail (where + ": expected " + std::to_string (count) + " weight arrays");
}

// Returns false and leaves `kind` untouched for an unknown name. The match is exact and
// case-sensitive.
bool activationKind (const std::string& name, ActivationLayer::Kind& kind)
{
    using K = ActivationLayer::Kind;
    static const std::pair<const char*, K> table[] = { { "tanh", K::tanh }, { "relu", K::relu }, { "sigmoid", K::sigmoid }, { "softmax", K::softmax }, { "elu", K::elu } };
    for (const auto& [text, k] : table)
        if (name == text)
        {
            kind = k;
            return true;
        }
    return false;
}
} // namespace

// Malformed text throws the JSON library's parse_error, which is not a std::runtime_error, so
// callers need to catch std::exception to cover both kinds of failure.
std::unique_ptr<Model> Model::fromText (const std::string& text) { return fromJson (json::parse (text)); }

// The caller gets either a finished model or an exception; the unique_ptr frees a partly built one
// when a check throws.
std::unique_ptr<Model> Model::fromJson (const json& description)
{
    std::unique_ptr<Model> model (new Model());
    model->inputSize = lastDimension (member (description, "in_shape", "model"), "model in_shape");

    const json& layerList = member (description, "layers", "model");
    if (! layerList.is_array() || layerList.empty())
        fail ("model: \"layers\" must be a non-empty array");

    // Width of the data entering the current layer. Weight shapes are checked against it, so it
    // must be updated before the next pass, including on the early `continue`.
    int size = model->inputSize;
    for (size_t index = 0; index < layerList.size(); ++index)
    {
        const json& layer = layerList[index];
        // Prefix for error messages: "layer 2" at first, then "layer 2 (dense)" once the type is
        // known.
        std::string where = "layer " + std::to_string (index);
        const json& typeValue = member (layer, "type", where);
        const json& activationValue = member (layer, "activation", where);
        if (! typeValue.is_string() || ! activationValue.is_string())
            fail (where + ": \"type\" and \"activation\" must be strings");
        const auto type = typeValue.get<std::string>();
        const auto activation = activationValue.get<std::string>();
        where += " (" + type + ")";
        const int outSize = lastDimension (member (layer, "shape", where), where);
        const json& weights = member (layer, "weights", where);
        if (! weights.is_array())
            fail (where + ": \"weights\" must be an array");

        ActivationLayer::Kind kind {};
        // An empty string means no activation; it must be told apart here because activationKind
        // would reject it as unknown.
        const bool hasActivation = ! activation.empty();
        if (hasActivation && ! activationKind (activation, kind))
            fail (where + ": unsupported activation \"" + activation + "\"");

        if (type == "dense")
        {
            expectWeightCount (weights, 2, where);
            auto kernel = weightArray (weights, 0, { size, outSize }, where + " kernel");
            auto bias = weightArray (weights, 1, { outSize }, where + " bias");
            // The file stores the kernel by input, DenseLayer receives it by output, so it is
            // transposed. With size 2 and outSize 3, the weight from input 1 to output 0 moves
            // from index 3 to index 1.
            std::vector<float> byOutput (kernel.size());
            for (int i = 0; i < size; ++i)
                for (int o = 0; o < outSize; ++o)
                    byOutput[static_cast<size_t> (o * size + i)] = kernel[static_cast<size_t> (i * outSize + o)];
            model->addLayer (std::make_unique<DenseLayer> (size, outSize, std::move (byOutput), std::move (bias)));
        }
        else if (type == "lstm" || type == "gru")
        {
            // The recurrent layers carry their own tanh; only that (or nothing) may be named.
            if (hasActivation && activation != "tanh")
                fail (where + ": unsupported activation \"" + activation + "\"");
            expectWeightCount (weights, 3, where);
            if (type == "lstm")
            {
                // For size 1 and outSize 8 the three arrays must be 1 x 32, 8 x 32 and 32.
                auto kernel = weightArray (weights, 0, { size, 4 * outSize }, where + " input kernel");
                auto recurrent = weightArray (weights, 1, { outSize, 4 * outSize }, where + " recurrent kernel");
                auto bias = weightArray (weights, 2, { 4 * outSize }, where + " bias");
                model->addLayer (std::make_unique<LstmLayer> (size, outSize, kernel, recurrent, bias));
            }
            else
            {
                // For size 1 and outSize 8 the three arrays must be 1 x 24, 8 x 24 and 2 x 24;
                // unlike the LSTM's, the bias has two rows.
                auto kernel = weightArray (weights, 0, { size, 3 * outSize }, where + " input kernel");
                auto recurrent = weightArray (weights, 1, { outSize, 3 * outSize }, where + " recurrent kernel");
                auto bias = weightArray (weights, 2, { 2, 3 * outSize }, where + " bias");
                model->addLayer (std::make_unique<GruLayer> (size, outSize, std::move (kernel), std::move (recurrent), bias));
            }
            // Skips the shared tail of the loop, which would otherwise add a second tanh after the
            // recurrent layer.
            size = outSize;
            continue;
        }
        else if (type == "conv1d")
        {
            const int taps = positiveInteger (member (layer, "kernel_size", where), where + " kernel_size");
            const int dilation = positiveInteger (member (layer, "dilation", where), where + " dilation");
            // "groups" may be absent; if present it has to be 1.
            if (layer.contains ("groups") && positiveInteger (layer.at ("groups"), where + " groups") != 1)
                fail (where + ": grouped convolution is not supported");
            expectWeightCount (weights, 2, where);
            auto kernel = weightArray (weights, 0, { taps, size, outSize }, where + " kernel");
            auto bias = weightArray (weights, 1, { outSize }, where + " bias");
            model->addLayer (std::make_unique<Conv1DLayer> (size, outSize, taps, dilation, std::move (kernel), std::move (bias)));
        }
        else if (type == "batchnorm")
        {
            if (outSize != size)
                fail (where + ": shape must match its input size " + std::to_string (size));
            const json& epsilonValue = member (layer, "epsilon", where);
            if (! epsilonValue.is_number() || epsilonValue.get<double>() < 0.0)
                fail (where + ": \"epsilon\" must be a number not below 0");
            if (! weights.is_array() || (weights.size() != 4 && weights.size() != 2))
                fail (where + ": expected 4 weight arrays (gamma, beta, mean, variance) or 2 (mean, variance)");
            const bool affine = weights.size() == 4;
            // With only mean and variance given, a gamma of 1 and a beta of 0 leave the normalised
            // value unchanged.
            std::vector<float> gamma (static_cast<size_t> (size), 1.0f), beta (static_cast<size_t> (size), 0.0f);
            if (affine)
            {
                gamma = weightArray (weights, 0, { size }, where + " gamma");
                beta = weightArray (weights, 1, { size }, where + " beta");
            }
            auto mean = weightArray (weights, affine ? 2 : 0, { size }, where + " mean");
            auto variance = weightArray (weights, affine ? 3 : 1, { size }, where + " variance");
            const auto epsilon = epsilonValue.get<float>();
            // Tested in float, the precision handed to the layer. A variance of 0 passes with
            // epsilon 0.001 but fails with epsilon 0. The negated comparison also refuses NaN.
            for (auto v : variance)
                if (! (v + epsilon > 0.0f))
                    fail (where + ": variance plus epsilon must be above 0");
            model->addLayer (std::make_unique<BatchNormLayer> (size, gamma, beta, mean, variance, epsilon));
        }
        else if (type == "activation")
        {
            // This branch only validates; the layer itself is added by the shared tail below.
            if (! hasActivation)
                fail (where + ": an activation layer must name its activation");
            if (outSize != size)
                fail (where + ": shape must match its input size " + std::to_string (size));
        }
        else
        {
            fail (where + ": unsupported layer type");
        }

        // Shared tail for the non-recurrent types. A dense layer naming "relu" becomes two entries
        // in `layers`, the dense one and its activation, which matters for the layer count tested
        // in finishBuild.
        size = outSize;
        if (hasActivation)
            model->addLayer (std::make_unique<ActivationLayer> (size, kind));
    }

    model->finishBuild();
    return model;
}

void Model::addLayer (std::unique_ptr<Layer> layer) { layers.push_back (std::move (layer)); }

void Model::finishBuild()
{
    // Only an LSTM followed directly by a one-output dense layer is folded. A dense layer with an
    // activation makes three layers and keeps the general route.
    if (layers.size() == 2)
    {
        auto* lstm = dynamic_cast<LstmLayer*> (layers[0].get());
        const auto* dense = dynamic_cast<const DenseLayer*> (layers[1].get());
        if (lstm != nullptr && dense != nullptr && dense->outSize == 1)
        {
            lstm->foldOutput (dense->getWeights(), dense->getBias (0));
            // Borrowed pointer to layers[0]; the model keeps ownership, so that layer must not be
            // removed or replaced while `folded` is set.
            folded = lstm;
        }
    }

    // The input sits at the start of scratch and the layer outputs follow end to end. With an
    // input of 1 and layers of 8 and 2, the offsets are 1 and 9 and the total is 11. Separate
    // regions mean no layer writes over its own input.
    size_t total = static_cast<size_t> (inputSize);
    for (const auto& layer : layers)
    {
        outputOffsets.push_back (total);
        total += static_cast<size_t> (layer->outSize);
    }
    scratch.assign (total, 0.0f);
}

// `input` must hold inputSize values. Only the first output of the last layer is returned, even if
// that layer is wider.
float Model::forward (const float* input) noexcept
{
    if (folded != nullptr)
    {
        std::copy_n (input, inputSize, folded->stepInput());
        return folded->step();
    }
    std::copy_n (input, inputSize, scratch.begin());
    const float* in = scratch.data();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        float* out = scratch.data() + outputOffsets[i];
        layers[i]->forward (in, out);
        in = out;
    }
    return in[0];
}

float Model::forward (float input) noexcept
{
    if (folded != nullptr)
    {
        float* x = folded->stepInput();
        x[0] = input;
        // Clears the inputs after the first, so values from an earlier multi-input call don't leak
        // into this step. With an inputSize of 1 the range is empty.
        std::fill (x + 1, x + inputSize, 0.0f);
        return folded->step();
    }
    scratch[0] = input;
    const float* in = scratch.data();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        float* out = scratch.data() + outputOffsets[i];
        layers[i]->forward (in, out);
        in = out;
    }
    return in[0];
}

void Model::forwardPair (Model& a, Model& b, float inputA, float inputB, float& outputA, float& outputB) noexcept
{
    // Pairing needs two distinct folded models. If both arguments are the same model, its steps
    // must run one after the other, a first, because both inputs would go to the same LSTM.
    if (a.folded == nullptr || b.folded == nullptr || &a == &b)
    {
        outputA = a.forward (inputA);
        outputB = b.forward (inputB);
        return;
    }
    float* xa = a.folded->stepInput();
    float* xb = b.folded->stepInput();
    xa[0] = inputA;
    xb[0] = inputB;
    std::fill (xa + 1, xa + a.inputSize, 0.0f);
    std::fill (xb + 1, xb + b.inputSize, 0.0f);
    LstmLayer::stepPair (*a.folded, *b.folded, outputA, outputB);
}

bool Model::adoptWeights (const Model& other)
{
    // Both models must be folded; the null tests come first so that neither pointer is
    // dereferenced when unset. Otherwise it returns false and changes nothing.
    return folded != nullptr && other.folded != nullptr && folded->adoptWeights (*other.folded);
}

void Model::reset() noexcept
{
    // The folded LSTM is still an entry in `layers`, so this loop reaches it too.
    for (auto& layer : layers)
        layer->reset();
}
} // namespace orvnn
