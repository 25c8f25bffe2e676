#pragma once

#include "engine/graph/ModuleBase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the three-band master equaliser.

    Five channels (the four effect-chain channels and the sub path on in4) pass
    through the same three bands in series, each channel with its own filter memory.
    Band 1 is a high-pass (6, 12 or 24 dB/octave) or low shelf, band 2 a low shelf,
    peak or high shelf, band 3 a low-pass (6, 12 or 24 dB/octave) or high shelf;
    frequencies in Hz, gains in dB (gliding once per block), quality factors plain.
    A band switched off passes its input while its filter keeps running.

    Coefficients are rebuilt only when the rate or a band's frequency, quality,
    shape or smoothed gain changed, into storage sized at construction: every band
    is two second-order sections (the 24 dB shapes use both, as a single fourth-order
    set is not stable in single precision at low frequencies; a first-order design is
    padded with zeros), so neither a rebuild nor a change of shape allocates. A change
    of a band's real order clears that band's memory.

    process runs the five sections on the five channels either as an AVX wavefront
    (chosen in prepare when the processor has it) or on the portable path; both give
    exactly the samples of the sections run one after another. When every section
    passes its input unchanged (the flat default) from zero memory, a block is copied.

    Bound at construction (message thread); prepare allocates the filters; reset,
    process and processBypassed run on the audio thread and never allocate.
*/
class MasterEQ : public ModuleBase, public ParamProvider
{
public:
    MasterEQ (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~MasterEQ() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Silences the five outputs; the inputs are not read. */
    void processBypassed (int numSamples) override;

    using Band = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    /** Band 1 as two sections, band 2, band 3 as two sections. */
    using Chain = juce::dsp::ProcessorChain<Band, Band, Band, Band, Band>;
    static constexpr int numChannels = 5;

    /** Designs band `bandIndex` (0..2) with shape index `shape` into the shared
        coefficient sets of its two second-order sections (the second passes the signal
        unchanged unless the shape is a 24 dB one), without allocating. Frequencies above
        half the rate are designed at half the rate; gains are limited below at -300 dB.
        Returns the design's real order (1, 2 or 4). */
    static int updateBandCoefficients (Band& first, Band& second, int bandIndex, int shape, double sampleRate, float freq, float q,
                                       float gainDb) noexcept;

private:
    orv::FloatParam* subLevelParam = nullptr;
    orv::FloatParam* bassLevelParam = nullptr;
    orv::FloatParam* harmonicsLevelParam = nullptr;
    orv::FloatParam* freq1Param = nullptr;
    orv::FloatParam* q1Param = nullptr;
    orv::FloatParam* gain1Param = nullptr;
    orv::ChoiceParam* type1Param = nullptr;
    orv::BoolParam* on1Param = nullptr;
    orv::FloatParam* freq2Param = nullptr;
    orv::FloatParam* q2Param = nullptr;
    orv::FloatParam* gain2Param = nullptr;
    orv::ChoiceParam* type2Param = nullptr;
    orv::BoolParam* on2Param = nullptr;
    orv::FloatParam* freq3Param = nullptr;
    orv::FloatParam* q3Param = nullptr;
    orv::FloatParam* gain3Param = nullptr;
    orv::ChoiceParam* type3Param = nullptr;
    orv::BoolParam* on3Param = nullptr;

    std::array<juce::SmoothedValue<float>, 3> gainSmoothers;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    /** The five sections over n samples of the five channels, on the portable
        (SSE2 or plain) path; the memory is updated in place. */
    void processSectionsPortable (const float* const (&in)[5], float* const (&out)[5], float (&lv1)[5][5],
                                  float (&lv2)[5][5], const bool (&active)[5], int n) const noexcept;

    /** Copies the sections' coefficients into the flat table process runs on. */
    void loadCoefficients() noexcept;
    void clearSectionState (int sectionIndex) noexcept;
    /** Every section's memory on every channel is +0. */
    bool memoryIsZero() const noexcept;

    // The designs live in the chains' coefficient sets; process runs its own loop
    // over all five sections and channels from a flat copy (b0, b1, b2, a1, a2 per
    // section, normalised) with its own memory: the same arithmetic, one pass.
    std::array<Chain, numChannels> channelChains;
    Band spareSection; // receives the unused second design of band 2
    static constexpr int numSections = 5;
    float coefficients[numSections][5] {};
    float memory1[numSections][numChannels] {}, memory2[numSections][numChannels] {};

    double lastSampleRate = 0.0;
    std::array<float, 3> lastFreq { -1.0f, -1.0f, -1.0f };
    std::array<float, 3> lastQ { -1.0f, -1.0f, -1.0f };
    std::array<int, 3> lastType { -1, -1, -1 };
    std::array<float, 3> lastGain { -1.0f, -1.0f, -1.0f };
    std::array<int, 3> bandOrder { 0, 0, 0 };
    bool prepared = false;
    bool allSectionsPass = false; // every loaded section has b0 = 1, b1 = a1, b2 = a2
    bool wide = false; // the AVX wavefront (see CpuFeatures.h), chosen in prepare

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEQ)
};
} // namespace orv
