#include "MasterEQ.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/dsp/CpuFeatures.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 // AVX without FMA: the compiler must not fuse, so the sums stay those of the plain loop.
 #define ORV_EQ_WIDE __attribute__ ((target ("avx")))
#endif

namespace orv
{
MasterEQ::MasterEQ (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    subLevelParam = bind.floatParam ("subLevel");
    bassLevelParam = bind.floatParam ("bassLevel");
    harmonicsLevelParam = bind.floatParam ("harmonicsLevel");
    freq1Param = bind.floatParam ("freq_1");
    q1Param = bind.floatParam ("q_1");
    gain1Param = bind.floatParam ("gain_1");
    type1Param = bind.choiceParam ("type_1");
    on1Param = bind.boolParam ("on_1");
    freq2Param = bind.floatParam ("freq_2");
    q2Param = bind.floatParam ("q_2");
    gain2Param = bind.floatParam ("gain_2");
    type2Param = bind.choiceParam ("type_2");
    on2Param = bind.boolParam ("on_2");
    freq3Param = bind.floatParam ("freq_3");
    q3Param = bind.floatParam ("q_3");
    gain3Param = bind.floatParam ("gain_3");
    type3Param = bind.choiceParam ("type_3");
    on3Param = bind.boolParam ("on_3");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "freq_1ModIn", "gain_1ModIn", "freq_2ModIn", "q_2ModIn", "freq_3ModIn", "q_3ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    init();
}

MasterEQ::~MasterEQ() = default;

namespace
{
// The float constant widened to double: 37 steps at 48 kHz.
constexpr double gainRampSeconds = static_cast<double> (0.00078125f);

// Lowest gain factor handed to the shelf and peak designs (-300 dB): a factor of 0
// would silence a shelf entirely and make the peak's coefficients infinite.
constexpr float lowestGainFactor = 1.0e-15f;

// One second-order set: b0..b2 then a0..a2. A first-order design is padded with
// zeros, which leaves the filter's extra state at zero.
using Section = std::array<float, 6>;

constexpr Section passThrough { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

Section padded (const std::array<float, 4>& c) noexcept
{
    return { c[0], c[1], 0.0f, c[2], c[3], 0.0f };
}

/** Processor indices of each band's two sections in a chain. */
constexpr int firstSection[] = { 0, 2, 3 };

MasterEQ::Band& section (MasterEQ::Chain& chain, int index) noexcept
{
    switch (index)
    {
        case 0: return chain.get<0>();
        case 1: return chain.get<1>();
        case 2: return chain.get<2>();
        case 3: return chain.get<3>();
        default: return chain.get<4>();
    }
}

/** Band 2 has a single section; bands 1 and 3 have two. */
int sectionCount (int bandIndex) noexcept
{
    return bandIndex == 1 ? 1 : 2;
}

std::uint32_t bitsOf (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

/** Largest coefficient (magnitude) of a section that may be skipped, and the largest
    input it may be skipped for: their product stays far from overflow. */
constexpr float largestSkippedCoefficient = 16.0f;
const std::uint32_t largestSkippedInputBits = bitsOf (1.0e30f);

/** True when every sample is +0 or a normal number no larger than 1e30: such an input
    goes through a section whose b equal its a, from zero memory, bit for bit (y = x x 1
    + 0 is exact, x b1 - y a1 is an exact +0), under any denormal mode. */
inline bool passesExactlyPlain (const float* x, int n) noexcept
{
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        const std::uint32_t magnitude = bits & 0x7fffffffu;
        bad |= (std::uint32_t) (bits != 0u) & ((std::uint32_t) (magnitude < 0x00800000u) | (std::uint32_t) (magnitude > largestSkippedInputBits));
    }
    return bad == 0u;
}

#ifdef ORV_EQ_WIDE
/** The same check, vectorised eight samples wide. */
__attribute__ ((target ("avx2"))) bool passesExactlyWide (const float* x, int n) noexcept
{
    return passesExactlyPlain (x, n);
}
#endif

bool passesExactly (const float* x, int n, bool wide) noexcept
{
#ifdef ORV_EQ_WIDE
    if (wide)
        return passesExactlyWide (x, n);
#endif
    juce::ignoreUnused (wide);
    return passesExactlyPlain (x, n);
}
} // namespace

#ifdef ORV_EQ_WIDE
namespace
{
ORV_EQ_WIDE inline __m256 load (const float (&row)[5]) noexcept
{
    return _mm256_setr_ps (row[0], row[1], row[2], row[3], row[4], 0.0f, 0.0f, 0.0f);
}

ORV_EQ_WIDE inline void store (__m256 v, float (&row)[5]) noexcept
{
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, v);
    std::copy (lanes, lanes + 5, row);
}

/** One section on all five channels (lanes 0..4 of eight): the plain loop's operations. */
ORV_EQ_WIDE inline __m256 eqSection (__m256 x, __m256& s1, __m256& s2, const float* c, bool active) noexcept
{
    const __m256 y = _mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (c[0])), s1);
    s1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (x, _mm256_set1_ps (c[1])), _mm256_mul_ps (y, _mm256_set1_ps (c[3]))), s2);
    s2 = _mm256_sub_ps (_mm256_mul_ps (x, _mm256_set1_ps (c[2])), _mm256_mul_ps (y, _mm256_set1_ps (c[4])));
    return active ? y : x;
}

/** The five sections as a wavefront: at step t section k takes sample t - k, fed by
    what section k - 1 gave one step earlier. Each section still sees its samples in
    order, so the results are exactly those of the plain loop, but the sections of one
    step do not wait on each other. */
ORV_EQ_WIDE void runSectionsWide (const float (&coefficients)[5][5], const bool (&active)[5], float (&lv1)[5][5],
                                  float (&lv2)[5][5], const float* const (&in)[5], float* const (&out)[5], int n) noexcept
{
    __m256 a1 = load (lv1[0]), a2 = load (lv2[0]), b1 = load (lv1[1]), b2 = load (lv2[1]), c1 = load (lv1[2]),
           c2 = load (lv2[2]), d1 = load (lv1[3]), d2 = load (lv2[3]), e1 = load (lv1[4]), e2 = load (lv2[4]);
    __m256 p1 = _mm256_setzero_ps(), p2 = p1, p3 = p1, p4 = p1;

    for (int step = 0; step < n + 4; ++step)
    {
        if (step >= 4)
        {
            alignas (32) float y[8];
            _mm256_store_ps (y, eqSection (p4, e1, e2, coefficients[4], active[4]));
            const int i = step - 4;
            for (int c = 0; c < 5; ++c)
                out[c][i] = y[c];
        }
        if (step >= 3 && step - 3 < n)
            p4 = eqSection (p3, d1, d2, coefficients[3], active[3]);
        if (step >= 2 && step - 2 < n)
            p3 = eqSection (p2, c1, c2, coefficients[2], active[2]);
        if (step >= 1 && step - 1 < n)
            p2 = eqSection (p1, b1, b2, coefficients[1], active[1]);
        if (step < n)
            p1 = eqSection (_mm256_setr_ps (in[0][step], in[1][step], in[2][step], in[3][step], in[4][step], 0.0f, 0.0f, 0.0f),
                            a1, a2, coefficients[0], active[0]);
    }

    store (a1, lv1[0]);
    store (a2, lv2[0]);
    store (b1, lv1[1]);
    store (b2, lv2[1]);
    store (c1, lv1[2]);
    store (c2, lv2[2]);
    store (d1, lv1[3]);
    store (d2, lv2[3]);
    store (e1, lv1[4]);
    store (e2, lv2[4]);
}
} // namespace
#endif

int MasterEQ::updateBandCoefficients (Band& first, Band& second, int bandIndex, int shape, double rate, float freq, float q, float gainDb) noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    const float f = juce::jmin (freq, static_cast<float> (rate) * 0.5f);
    const float gain = juce::jmax (lowestGainFactor, juce::Decibels::decibelsToGain (gainDb));

    Section values = passThrough, secondValues = passThrough;
    int order = 2;
    switch (bandIndex * 4 + shape)
    {
        case 0: values = padded (Design::makeFirstOrderHighPass (rate, f)); order = 1; break;
        case 1: values = Design::makeHighPass (rate, f, q); break;
        case 2: values = secondValues = Design::makeHighPass (rate, f); order = 4; break;
        case 3: values = Design::makeLowShelf (rate, f, q, gain); break;
        case 4: values = Design::makeLowShelf (rate, f, q, gain); break;
        case 5: values = Design::makePeakFilter (rate, f, q, gain); break;
        case 6: values = Design::makeHighShelf (rate, f, q, gain); break;
        case 8: values = padded (Design::makeFirstOrderLowPass (rate, f)); order = 1; break;
        case 9: values = Design::makeLowPass (rate, f, q); break;
        case 10: values = secondValues = Design::makeLowPass (rate, f); order = 4; break;
        case 11: values = Design::makeHighShelf (rate, f, q, gain); break;
        default: break; // no such shape: pass through
    }

    *first.state = values;
    *second.state = secondValues;
    return order;
}

void MasterEQ::init()
{
    // Every section starts with a full-size set, so later designs reuse its storage.
    for (auto& chain : channelChains)
        for (int k = 0; k < 5; ++k)
            *section (chain, k).state = Section {};
}

void MasterEQ::reset()
{
    gainSmoothers[0].setCurrentAndTargetValue (gain1Param->get());
    gainSmoothers[1].setCurrentAndTargetValue (gain2Param->get());
    gainSmoothers[2].setCurrentAndTargetValue (gain3Param->get());
}

void MasterEQ::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    wide = orvnn::cpu::useWideVectors();

    for (auto& smoother : gainSmoothers)
        smoother.reset (static_cast<int> (std::floor (newSampleRate * gainRampSeconds)));
    reset();

    // Port buffers carry one channel, so each band of a channel needs one filter.
    const juce::dsp::ProcessSpec spec { newSampleRate, static_cast<juce::uint32> (juce::jmax (blockSize, orv::AudioBuffer::portLength)), 1 };
    for (auto& chain : channelChains)
    {
        chain.prepare (spec);
        chain.reset();
    }
    for (int k = 0; k < numSections; ++k)
        clearSectionState (k);
    prepared = true;
}

void MasterEQ::clearSectionState (int sectionIndex) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        memory1[sectionIndex][c] = memory2[sectionIndex][c] = 0.0f;
}

void MasterEQ::loadCoefficients() noexcept
{
    // Every channel's chain holds the same designs.
    for (int k = 0; k < numSections; ++k)
    {
        const auto& set = *section (channelChains[0], k).state;
        const float* raw = set.getRawCoefficients();
        const bool secondOrder = set.getFilterOrder() == 2;
        for (int j = 0; j < 5; ++j)
            coefficients[k][j] = secondOrder ? raw[j] : (j == 0 ? 1.0f : 0.0f);
    }

    // Shelves and peaks at 0 dB and the padding sections have b equal to a.
    allSectionsPass = true;
    for (const auto& c : coefficients)
    {
        bool small = true;
        for (float v : c)
            small = small && std::abs (v) <= largestSkippedCoefficient;
        allSectionsPass = allSectionsPass && small && c[0] == 1.0f && c[1] == c[3] && c[2] == c[4];
    }
}

bool MasterEQ::memoryIsZero() const noexcept
{
    std::uint32_t bits = 0;
    for (int k = 0; k < numSections; ++k)
        for (int c = 0; c < numChannels; ++c)
            bits |= bitsOf (memory1[k][c]) | bitsOf (memory2[k][c]);
    return bits == 0u;
}

void MasterEQ::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jmax (0, juce::jmin (numSamples, orv::AudioBuffer::portLength));

    const std::array<orv::FloatParam*, 3> freqParams { freq1Param, freq2Param, freq3Param };
    const std::array<orv::FloatParam*, 3> qParams { q1Param, q2Param, q3Param };
    const std::array<orv::FloatParam*, 3> gainParams { gain1Param, gain2Param, gain3Param };
    const std::array<orv::ChoiceParam*, 3> typeParams { type1Param, type2Param, type3Param };
    const std::array<orv::BoolParam*, 3> onParams { on1Param, on2Param, on3Param };

    std::array<float, 3> freq {}, q {}, gain {};
    std::array<int, 3> type {};
    std::array<bool, 3> on {};
    for (size_t k = 0; k < 3; ++k)
    {
        freq[k] = freqParams[k]->get();
        q[k] = qParams[k]->get();
        type[k] = typeParams[k]->getIndex();
        on[k] = onParams[k]->get();

        // Each band uses the gain before this block's step: a change arrives one block late.
        gainSmoothers[k].setTargetValue (gainParams[k]->get());
        gain[k] = gainSmoothers[k].getCurrentValue();
        gainSmoothers[k].skip (1);
    }

    if (! prepared)
    {
        // No filters exist before prepare.
        for (size_t c = 0; c < numChannels; ++c)
            orvdsp::copy (outputBuffers[c]->getWritePointer (0), inputBuffers[c]->getReadPointer (0), n);
        return;
    }

    // A switched-off section keeps filtering but passes its input.
    const bool active[numSections] = { on[0], on[0], on[1], on[2], on[2] };

    bool unchanged = sampleRate == lastSampleRate;
    for (size_t k = 0; k < 3 && unchanged; ++k)
        unchanged = freq[k] == lastFreq[k] && q[k] == lastQ[k] && type[k] == lastType[k] && gain[k] == lastGain[k];

    if (! unchanged)
    {
        for (size_t k = 0; k < 3; ++k)
        {
            int order = 0;
            const int index = firstSection[k];
            for (auto& chain : channelChains)
            {
                // Band 2's "second" section is band 3's first; it is designed right after.
                auto& second = sectionCount ((int) k) == 2 ? section (chain, index + 1) : spareSection;
                order = updateBandCoefficients (section (chain, index), second, (int) k, type[k], sampleRate, freq[k], q[k], gain[k]);
            }

            // A design of another order starts from silent memory, as a real order change would.
            if (order != bandOrder[k])
            {
                for (int j = 0; j < sectionCount ((int) k); ++j)
                    clearSectionState (index + j);
                bandOrder[k] = order;
            }
        }
        loadCoefficients();
        lastSampleRate = sampleRate;
        lastFreq = freq;
        lastQ = q;
        lastType = type;
        lastGain = gain;
    }

    // Transposed direct form II sections in series, each channel independent: per
    // sample every section of every channel, so the recurrences overlap.
    const float* in[numChannels];
    float* out[numChannels];
    for (size_t c = 0; c < numChannels; ++c)
    {
        in[c] = inputBuffers[c]->getReadPointer (0);
        out[c] = outputBuffers[c]->getWritePointer (0);
    }

    // Every section passing its input (the default, flat state) from exactly zero
    // memory: the samples come out unchanged and the memory stays zero, so a copy
    // gives the block the sections would.
    if (allSectionsPass && memoryIsZero())
    {
        bool exact = true;
        for (size_t c = 0; c < numChannels && exact; ++c)
            exact = passesExactly (in[c], n, wide);
        if (exact)
        {
            for (size_t c = 0; c < numChannels; ++c)
                orvdsp::copy (out[c], in[c], n);
            return;
        }
    }

    float lv1[numSections][numChannels], lv2[numSections][numChannels];
    std::copy (&memory1[0][0], &memory1[0][0] + numSections * numChannels, &lv1[0][0]);
    std::copy (&memory2[0][0], &memory2[0][0] + numSections * numChannels, &lv2[0][0]);

#ifdef ORV_EQ_WIDE
    if (wide)
    {
        static_assert (numSections == 5 && numChannels == 5, "the wide kernel's shape");
        runSectionsWide (coefficients, active, lv1, lv2, in, out, n);
    }
    else
#endif
    {
        processSectionsPortable (in, out, lv1, lv2, active, n);
    }

    // Tiny remainders snap to zero after each block.
    for (int k = 0; k < numSections; ++k)
        for (size_t c = 0; c < numChannels; ++c)
        {
            float v1 = lv1[k][c], v2 = lv2[k][c];
            juce::dsp::util::snapToZero (v1);
            juce::dsp::util::snapToZero (v2);
            memory1[k][c] = v1;
            memory2[k][c] = v2;
        }
}

void MasterEQ::processSectionsPortable (const float* const (&in)[numChannels], float* const (&out)[numChannels],
                                        float (&lv1)[numSections][numChannels], float (&lv2)[numSections][numChannels],
                                        const bool (&active)[numSections], int n) const noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    // Channels 0..3 side by side in one register, channel 4 beside them in plain
    // floats: the same operations in the same order as the loop below.
    static_assert (numChannels == 5, "four channels in a register plus one");
    __m128 v1[numSections], v2[numSections], b0v[numSections], b1v[numSections], b2v[numSections], a1v[numSections],
        a2v[numSections];
    for (int k = 0; k < numSections; ++k)
    {
        v1[k] = _mm_loadu_ps (lv1[k]);
        v2[k] = _mm_loadu_ps (lv2[k]);
        b0v[k] = _mm_set1_ps (coefficients[k][0]);
        b1v[k] = _mm_set1_ps (coefficients[k][1]);
        b2v[k] = _mm_set1_ps (coefficients[k][2]);
        a1v[k] = _mm_set1_ps (coefficients[k][3]);
        a2v[k] = _mm_set1_ps (coefficients[k][4]);
    }

    for (int i = 0; i < n; ++i)
    {
        __m128 xv = _mm_setr_ps (in[0][i], in[1][i], in[2][i], in[3][i]);
        float xs = in[4][i];

        for (int k = 0; k < numSections; ++k)
        {
            const __m128 yv = _mm_add_ps (_mm_mul_ps (xv, b0v[k]), v1[k]);
            v1[k] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (xv, b1v[k]), _mm_mul_ps (yv, a1v[k])), v2[k]);
            v2[k] = _mm_sub_ps (_mm_mul_ps (xv, b2v[k]), _mm_mul_ps (yv, a2v[k]));

            const float* c = coefficients[k];
            const float ys = (xs * c[0]) + lv1[k][4];
            lv1[k][4] = (xs * c[1]) - (ys * c[3]) + lv2[k][4];
            lv2[k][4] = (xs * c[2]) - (ys * c[4]);

            if (active[k])
            {
                xv = yv;
                xs = ys;
            }
        }

        alignas (16) float y[4];
        _mm_store_ps (y, xv);
        out[0][i] = y[0];
        out[1][i] = y[1];
        out[2][i] = y[2];
        out[3][i] = y[3];
        out[4][i] = xs;
    }

    for (int k = 0; k < numSections; ++k)
    {
        float low[4];
        _mm_storeu_ps (low, v1[k]);
        std::copy (low, low + 4, lv1[k]);
        _mm_storeu_ps (low, v2[k]);
        std::copy (low, low + 4, lv2[k]);
    }
#else
    for (int i = 0; i < n; ++i)
    {
        float x[numChannels];
        for (size_t c = 0; c < numChannels; ++c)
            x[c] = in[c][i];

        for (int k = 0; k < numSections; ++k)
        {
            const float b0 = coefficients[k][0], b1 = coefficients[k][1], b2 = coefficients[k][2];
            const float a1 = coefficients[k][3], a2 = coefficients[k][4];
            float y[numChannels];
            for (size_t c = 0; c < numChannels; ++c)
            {
                y[c] = (x[c] * b0) + lv1[k][c];
                lv1[k][c] = (x[c] * b1) - (y[c] * a1) + lv2[k][c];
                lv2[k][c] = (x[c] * b2) - (y[c] * a2);
            }
            if (active[k])
                for (size_t c = 0; c < numChannels; ++c)
                    x[c] = y[c];
        }

        for (size_t c = 0; c < numChannels; ++c)
            out[c][i] = x[c];
    }
#endif

}

void MasterEQ::processBypassed (int numSamples)
{
    const int n = juce::jmax (0, juce::jmin (numSamples, orv::AudioBuffer::portLength));
    for (auto* out : outputBuffers)
        out->clear (0, n);
}

} // namespace orv
