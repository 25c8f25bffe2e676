/*
 * Runs an LSTM one time step at a time on one of three paths: portable, wide or widest. The
 * constructor picks the path and stores the weights padded and scaled to suit it, so the choice
 * cannot change afterwards. frame holds the input followed by the hidden state h, which lets a
 * single matrix product yield all four gates; the cell update then writes the new h back into
 * frame for the next step. forward copies values in and out, while step returns the single output
 * of a dense layer folded in by foldOutput.
 */
#include "LstmLayer.h"

#include "shared/dsp/CpuFeatures.h"
#include "FastMath.h"
#include "GateProduct.h"
#include "LstmLayerSimd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvnn
{
namespace
{
// Rounds n up to a multiple: padTo (10, 4) is 13 / 4 * 4 = 12.
int padTo (int n, int multiple) noexcept { return (n + multiple - 1) / multiple * multiple; }

/** Copies rows of 4 gate blocks of `width` into rows of 4 blocks of `padded`, appending to `result`. */
void appendPaddedRows (std::vector<float>& result, const std::vector<float>& source, int rows, int width, int padded)
{
    for (int r = 0; r < rows; ++r)
    {
        const auto rowStart = result.size();
        result.resize (rowStart + static_cast<size_t> (4 * padded), 0.0f);
        // With width 10 and padded 12, gate g moves from offset 10 g to 12 g, and the two columns
        // after each block keep the zeros from resize.
        for (int g = 0; g < 4; ++g)
            std::copy_n (source.begin() + (r * 4 + g) * width, width, result.begin() + static_cast<std::ptrdiff_t> (rowStart) + g * padded);
    }
}
} // namespace

// The gate blocks are input, forget, candidate and output, in that order. columns is a multiple of
// 16 except on the middle path, where it is a multiple of 8; gates::product relies on the 16. For
// width 10, padded is 10 on the middle path and 12 otherwise, while span is 16 on all of them.
// Members are initialised in declaration order, so wide and widest must be declared before padded,
// and padded before columns.
LstmLayer::LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias)
    : Layer (numInputs, width),
      wide (cpu::useWideVectors()),
      widest (ORVNN_HAS_WIDE_PATH && cpu::useWidestVectors()),
      padded (padTo (width, wide && ! widest ? 2 : 4)),
      columns (4 * padded),
      span (padTo (width, widest ? 16 : 8)),
      fixedWidth (wide && (width == 12 || width == 16 || width == 20) ? width : 0)
{
    if (inputKernel.size() != static_cast<size_t> (numInputs * 4 * width) || recurrentKernel.size() != static_cast<size_t> (width * 4 * width)
        || bias.size() != static_cast<size_t> (4 * width))
        throw std::invalid_argument ("lstm: weight sizes do not match the layer");

    std::vector<float> rows, biasRow;
    rows.reserve (static_cast<size_t> ((numInputs + width) * columns));
    appendPaddedRows (rows, inputKernel, numInputs, width, padded);
    appendPaddedRows (rows, recurrentKernel, width, width, padded);
    appendPaddedRows (biasRow, bias, 1, width, padded);
    weights.assign (rows);
    biases.assign (biasRow);

    // sigmoid(z) = 1 / (1 + e^-z); tanh(z) = 1 - 2 / (1 + e^2z): one formula, per-column constants.
    const auto n = static_cast<size_t> (columns);
    gateScale.assign (n, -1.0f);
    // The widest path's squash takes the multiplier in base form (see squashWidest).
    const float tanhMul = widest ? -0.5f : -2.0f;
    gateMul.assign (n, 1.0f);
    gateAdd.assign (n, 0.0f);
    // Only the candidate block is a tanh. At a gate sum of 0 the sigmoid columns give 1 / (1 + 1)
    // + 0 = 0.5 and these, in the plain form, -2 / (1 + 1) + 1 = 0.
    for (int k = 2 * padded; k < 3 * padded; ++k)
    {
        gateScale.data()[k] = 2.0f;
        gateMul.data()[k] = tanhMul;
        gateAdd.data()[k] = 1.0f;
    }
    if (wide)
    {
        // The wide path raises 2, not e, and takes each column's scale (with log2 e) into its
        // weights and bias, so the gate sums arrive already scaled.
        for (auto& scale : gateScale)
            scale *= 1.44269504088896341f;
        // The last pass, r = numInputs + width, takes the bias row, which belongs to the same sums
        // and needs the same factor. A sigmoid weight of 1 becomes about -1.4427, since 2^(-1.4427
        // z) = e^-z.
        for (int r = 0; r <= numInputs + width; ++r)
        {
            float* row = r < numInputs + width ? weights.data() + r * columns : biases.data();
            for (int j = 0; j < columns; ++j)
                row[j] *= gateScale.data()[j];
        }
    }
    gates.assign (n + 16, 0.0f); // the wide cell update reads whole vectors past the last block
    // h on a 64-byte boundary: its whole-vector stores are then never split across cache
    // lines, and the next step's loads of single h values take them straight from the store.
    frame.assign (static_cast<size_t> (numInputs + span), 0.0f, static_cast<size_t> (numInputs));
    cell.assign (static_cast<size_t> (span), 0.0f);
    cellExp.assign (static_cast<size_t> (span), 0.0f);
    keep.assign (static_cast<size_t> (span), 0.0f);
    // 1 for each real unit and 0 for the padding up to span.
    std::fill_n (keep.begin(), width, 1.0f);
    cellMul.assign (static_cast<size_t> (span), tanhMul);
    cellAdd.assign (static_cast<size_t> (span), 1.0f);
    outWeights.assign (static_cast<size_t> (span), 0.0f);
}

// Copies outSize weights, so the caller's array need not outlive the call. The padding places of
// outWeights stay 0 and add nothing to the output sum.
void LstmLayer::foldOutput (const float* denseWeights, float denseBias)
{
    std::copy_n (denseWeights, outSize, outWeights.begin());
    outBias = denseBias;
    folded = true;
}

void LstmLayer::AlignedFloats::assign (size_t n, float value, size_t alignedIndex)
{
    store = std::make_shared<std::vector<float>> (n + 16, value);
    // Aligning element alignedIndex % 16 also aligns alignedIndex itself, as 16 floats are 64
    // bytes. If that address is 20 past a boundary, 44 bytes or 11 floats are skipped; the skip is
    // at most 15, which the 16 spare floats cover.
    const auto address = reinterpret_cast<std::uintptr_t> (store->data() + alignedIndex % 16);
    first = store->data() + ((64 - address % 64) % 64) / sizeof (float);
    count = n;
}

// Takes over the other layer's weights and biases if they are identical, leaving this layer's own
// h and cell alone. Both arrays are compared before either is replaced, so a false result changes
// nothing.
bool LstmLayer::adoptWeights (const LstmLayer& other)
{
    if (&other == this)
        return false;
    if (other.weights.data() == weights.data())
        return true;
    // Equal to the bit (a -0 against a 0 could change a sum's sign of zero).
    const auto same = [] (const AlignedFloats& x, const AlignedFloats& y) {
        return x.size() == y.size() && std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0;
    };
    // The path flags and padded must match too, because they decide how the stored weights are
    // scaled and laid out.
    if (other.inSize != inSize || other.outSize != outSize || other.wide != wide || other.widest != widest || other.padded != padded
        || ! same (weights, other.weights) || ! same (biases, other.biases))
        return false;
    weights = other.weights;
    biases = other.biases;
    return true;
}

void LstmLayer::AlignedFloats::assign (const std::vector<float>& values)
{
    assign (values.size(), 0.0f);
    std::copy (values.begin(), values.end(), first);
}

void LstmLayer::reset() noexcept
{
    // frame also holds h, so this clears the recurrent state along with the last input.
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::fill (cell.begin(), cell.end(), 0.0f);
}

void LstmLayer::forward (const float* input, float* output) noexcept
{
    float* __restrict x = frame.data();
    for (int i = 0; i < inSize; ++i)
        x[i] = input[i];

    if (widest)
        forwardWidest();
    else if (wide)
        forwardWide();
    else
        forwardPortable();

    const float* h = x + inSize;
    for (int k = 0; k < outSize; ++k)
        output[k] = h[k];
}

void LstmLayer::forwardPortable() noexcept
{
    float* __restrict x = frame.data();
    float* __restrict z = gates.data();
    // Reads the previous h from the tail of frame, so it has to run before the loop at the end
    // overwrites h.
    gates::product (x, inSize + outSize, weights.data(), columns, biases.data(), z);

    const float* __restrict scale = gateScale.data();
    const float* __restrict mul = gateMul.data();
    const float* __restrict add = gateAdd.data();
    for (int j = 0; j < columns; ++j)
        z[j] = fastmath::clampExpArgument (z[j] * scale[j]);
    for (int j = 0; j < columns; ++j)
        z[j] = mul[j] / (1.0f + fastmath::expInRange (z[j])) + add[j];

    float* __restrict c = cell.data();
    float* __restrict h = x + inSize;
    float* __restrict e = cellExp.data();
    const float* __restrict zi = z;
    const float* __restrict zf = z + padded;
    const float* __restrict zg = z + 2 * padded;
    const float* __restrict zo = z + 3 * padded;
    // Running over the padding units is harmless: their weights and biases are 0, so their gates
    // are 0.5, their candidate is 0, and both cell and h stay 0.
    for (int k = 0; k < padded; ++k)
    {
        // Forget gate times old cell plus input gate times candidate: 0.9 x 1 + 0.5 x -0.4 = 0.7.
        const float next = zf[k] * c[k] + zi[k] * zg[k];
        c[k] = next;
        e[k] = fastmath::clampExpArgument (2.0f * next);
    }
    for (int k = 0; k < padded; ++k)
        h[k] = zo[k] * (1.0f - 2.0f / (fastmath::expInRange (e[k]) + 1.0f));
}

float LstmLayer::foldedOutputPortable() const noexcept
{
    // Padding units of h are 0; four partial sums, added pairwise.
    const float* h = frame.data() + inSize;
    const float* w = outWeights.data();
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    // Steps of 4 fit exactly, since padded is a multiple of 4 whenever wide is false.
    for (int k = 0; k < padded; k += 4)
    {
        s0 += h[k] * w[k];
        s1 += h[k + 1] * w[k + 1];
        s2 += h[k + 2] * w[k + 2];
        s3 += h[k + 3] * w[k + 3];
    }
    return ((s0 + s1) + (s2 + s3)) + outBias;
}

// Unlike forward, this copies no input: the first inSize places of frame must already hold it. It
// advances the state by one step as forward does, so a time step should use one or the other.
float LstmLayer::step() noexcept
{
    if (widest)
        return stepWidest();
    if (wide)
        return stepWide();
    forwardPortable();
    return foldedOutputPortable();
}

bool LstmLayer::canPair (const LstmLayer& a, const LstmLayer& b) noexcept
{
    // Both layers must share one shape and one path to advance together, and a layer cannot pair
    // with itself because both halves would update the same state.
    return ORVNN_HAS_WIDE_PATH && &a != &b && a.wide && b.wide && a.widest == b.widest && a.inSize == b.inSize && a.outSize == b.outSize;
}

void LstmLayer::stepPair (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    if (canPair (a, b))
    {
        if (a.widest)
            stepPairWidest (a, b, ya, yb);
        else
            stepPairWide (a, b, ya, yb);
        return;
    }
    ya = a.step();
    yb = b.step();
}

#if ! ORVNN_HAS_WIDE_PATH
// Without the wide path widest and canPair are false, so forward, step and stepPair do not reach
// the widest or paired versions below; they exist to satisfy the declarations.
void LstmLayer::forwardWide() noexcept { forwardPortable(); }
void LstmLayer::forwardWidest() noexcept { forwardPortable(); }
float LstmLayer::stepWidest() noexcept { return stepWide(); }
void LstmLayer::stepPairWidest (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept { stepPairWide (a, b, ya, yb); }
float LstmLayer::stepWide() noexcept
{
    forwardPortable();
    return foldedOutputPortable();
}
void LstmLayer::stepPairWide (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept
{
    ya = a.stepWide();
    yb = b.stepWide();
}
#endif
} // namespace orvnn
