#pragma once

#include "engine/graph/Delay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace orvdsp
{
/** Stereo widener: splits each channel into a 300 Hz high-passed signal and five
    bands (500 Hz, 1, 4, 6 kHz band-passes and a 9.6 kHz high-pass), delays the
    left channel's bands by 18 to 30 ms, and gives each output the odd bands of one
    channel and the even bands of the other, mixed in by the width (0 .. 0.9).

    Owned by the limiter: prepare and updateFilters on the limiter's prepare thread,
    process on the audio thread (blocks of any length up to 128, in 64-sample steps).
    Never allocates while processing.
*/
class Widener
{
public:
    struct Band
    {
        int type = 0;          // coefficient kind, see makeCoefficients
        float frequency = 0.0f;
        float q = 0.707f;
        float gain = 1.0f;
    };

    static constexpr int numBands = 6;
    static constexpr int bandBlock = 64;

    Widener();
    virtual ~Widener();

    void prepare (const juce::dsp::ProcessSpec& newSpec);
    void updateFilters();

    /** Writes n samples of the widened pair; width X from about 0.01 to 0.9. */
    void process (const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int numSamples,
                  float width) noexcept;

    /** The coefficients of a band at a rate; nullptr for an unknown kind. */
    static juce::dsp::IIR::Coefficients<float>::Ptr makeCoefficients (const Band& band, double sampleRate);

    const std::array<Band, numBands>& getBands() const noexcept { return bands; }

private:
    void processChunk (const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int n) noexcept;

    juce::SmoothedValue<float> width;
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    std::array<Band, numBands> bands;
    std::array<juce::dsp::IIR::Filter<float>, numBands> leftFilters, rightFilters;
    std::array<Delay, numBands> leftDelays; // bands 1 to 5
    std::array<juce::AudioBuffer<float>, numBands> leftBuffers, rightBuffers, delayedBuffers;
};
} // namespace orvdsp
