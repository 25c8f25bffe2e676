#pragma once

#include "Layer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace orvnn
{
/** A long short-term memory layer of width H, one time step per call.

    Weights come in the kit's layout: input kernel inSize x 4H, recurrent kernel
    H x 4H, bias 4H, each row holding the gate blocks input, forget, cell, output.
    Inside, every gate block is padded (to a multiple of 2 units on the AVX2 path, 4
    on the others; padding weights are 0, so padded units stay at 0) and the input
    and recurrent kernels are stacked into one contiguous matrix, so all 4H gate
    pre-activations come from one sweep over the frame [input, h]; the gate
    nonlinearities then run as array sweeps. Three code paths agree to float rounding
    (all well within 2e-5 of exact arithmetic), chosen at construction (see
    CpuFeatures.h): AVX-512 (16 floats a vector), AVX2/FMA, and SSE2 where the
    processor has neither.

    A following one-output dense layer can be folded in (foldOutput): step then takes
    the input straight into the frame and returns that output, computed as h is
    stored, with no copies between the layers. stepPair runs two layers of the same
    shape side by side (their gate products in one sweep), each channel with the
    same arithmetic as its own step, so the results are the same to the bit; two layers
    that share their weights (adoptWeights) load each weight once for both.
    On the AVX2 and AVX-512 paths the widths of the embedded models (12, 16, 20) have a
    whole step built for them that keeps the gate values in registers, with the same
    arithmetic.
    Built on the message thread (foldOutput too); forward, step, stepPair and reset run
    on the audio thread and never allocate.
*/
class LstmLayer : public Layer
{
public:
    LstmLayer (int numInputs, int width, const std::vector<float>& inputKernel, const std::vector<float>& recurrentKernel, const std::vector<float>& bias);

    void forward (const float* input, float* output) noexcept override;
    void reset() noexcept override;

    /** True when this layer runs the AVX2/FMA path or the AVX-512 one. */
    bool usesWideVectors() const noexcept { return wide; }
    /** True when this layer runs the AVX-512 path. */
    bool usesWidestVectors() const noexcept { return widest; }

    /** Takes in a dense layer of one output after this one: outSize weights and a bias. */
    void foldOutput (const float* denseWeights, float denseBias);
    /** Takes the other layer's weights and biases when they equal this layer's (built from
        the same description, on the same path): both layers then read one copy, and a pair
        of them loads each weight once for both. Returns true when it did. */
    bool adoptWeights (const LstmLayer& other);
    bool hasFoldedOutput() const noexcept { return folded; }

    /** The input frame to fill before step (inSize values; kept from step to step). */
    float* stepInput() noexcept { return frame.data(); }
    /** One time step from the values in stepInput(); returns the folded output. */
    float step() noexcept;
    /** True when stepPair can run a and b side by side (else it steps them one after the other). */
    static bool canPair (const LstmLayer& a, const LstmLayer& b) noexcept;
    /** One time step of two layers with folded outputs, which are returned in ya and yb. */
    static void stepPair (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept;

private:
    /** Floats placed on a 64-byte boundary, so whole vector loads of rows never straddle
        cache lines. A copy shares the floats (adoptWeights). */
    class AlignedFloats
    {
    public:
        /** n floats of `value`, element alignedIndex on the 64-byte boundary. */
        void assign (std::size_t n, float value, std::size_t alignedIndex = 0);
        void assign (const std::vector<float>& values);
        float* data() noexcept { return first; }
        const float* data() const noexcept { return first; }
        float* begin() noexcept { return first; }
        float* end() noexcept { return first + count; }
        std::size_t size() const noexcept { return count; }

    private:
        std::shared_ptr<std::vector<float>> store;
        float* first = nullptr;
        std::size_t count = 0;
    };

    void forwardPortable() noexcept;
    void forwardWide() noexcept;
    float foldedOutputPortable() const noexcept;
    float stepWide() noexcept;
    static void stepPairWide (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept;
    template <int width, int frames>
    static void stepFixedWide (LstmLayer* const* layers, float* outputs) noexcept;
    void gatesWide() noexcept;
    void cellWide() noexcept;
    float hiddenWide() noexcept;
    void forwardWidest() noexcept;
    template <int width, int frames>
    static void stepFixedWidest (LstmLayer* const* layers, float* outputs) noexcept;
    float stepWidest() noexcept;
    static void stepPairWidest (LstmLayer& a, LstmLayer& b, float& ya, float& yb) noexcept;
    void gatesWidest() noexcept;
    void cellWidest() noexcept;
    float hiddenWidest() noexcept;

    bool wide = false;           // AVX2/FMA or AVX-512: base-2 squashing, scaled weights
    bool widest = false;         // AVX-512
    int padded = 0;              // units per gate block after padding
    int columns = 0;             // 4 * padded
    int span = 0;                // width rounded up to a whole vector (8, or 16 on the widest path)
    int fixedWidth = 0;          // the width when the wide paths have a whole step built for it, else 0
    AlignedFloats weights;  // (inSize + width) rows of columns: input rows, then recurrent rows (maybe shared)
    AlignedFloats biases;   // columns (shared along with the weights)
    AlignedFloats gateScale; // per column: -1 (sigmoid gates) or 2 (cell candidate, tanh)
    AlignedFloats gateMul;   // per column: 1 or -2 (on the widest path 1 or -1/2, see squashWidest)
    AlignedFloats gateAdd;   // per column: 0 or 1
    AlignedFloats gates;    // columns + 8, scratch
    AlignedFloats frame;    // inSize inputs, then span hidden values
    AlignedFloats cell;     // span
    AlignedFloats cellExp;  // span, scratch
    AlignedFloats keep;     // span: 1 for the width's units, 0 past it
    AlignedFloats cellMul, cellAdd; // span: the wide path's tanh constants
    AlignedFloats outWeights; // span: the folded dense weights, 0 past the width
    float outBias = 0.0f;
    bool folded = false;
};
} // namespace orvnn
