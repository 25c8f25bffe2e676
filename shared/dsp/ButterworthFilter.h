#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** A second-order Butterworth low-pass (type 0) or high-pass (type 1) section for
    the low and high cuts of the effects and the voice EQ.

    Designed by the bilinear transform with a prewarped cutoff (Hz), run in direct
    form I in double precision. Unless a call asks for an immediate cutoff, the
    cutoff glides linearly to each new value over floor(0.01 x rate) calls of
    process, one step per call. The design frequency is kept inside (0, 0.49 x rate)
    so a cutoff at or beyond half the rate (a 20 kHz cut at 32 kHz) stays stable.

    Owned by one module and one channel; every method runs on the audio thread
    except prepare, which runs where the module prepares. Never allocates.
*/
class ButterworthFilter
{
public:
    enum Type : int
    {
        lowPass = 0,
        highPass = 1
    };

    explicit ButterworthFilter (int filterType) noexcept;

    /** Sets the rate and the cutoff glide of floor(0.01 x rate) calls; snaps the glide
        to its target. The history is kept. */
    void prepare (double rate) noexcept;
    /** Jumps to a cutoff, no glide. */
    void snapCutoff (float hz) noexcept;
    /** Clears the input and output history. */
    void clearState() noexcept;

    /** Filters channel 0 of input into channel 0 of output (they may be the same
        memory). With immediate set the cutoff is used as given and the glide is left
        alone; otherwise it becomes the glide target and the glide advances one step. */
    void process (const float* const* input, juce::AudioBuffer<float>& output, int numSamples, bool immediate, float cutoffHz) noexcept;

    /** The cutoff step of process without the filtering. */
    void stepCutoff (bool immediate, float cutoffHz) noexcept;

    /** Four channels, each in place through its own first section, then its own second
        one (a low cut, then a high cut): exactly what process (…, false, hz) on every
        section in turn gives, run with two channels per vector register so the eight
        recursions overlap. Audio thread. */
    static void processChains (const std::array<ButterworthFilter*, 4>& first, const std::array<ButterworthFilter*, 4>& second,
                               const std::array<float*, 4>& channels, int numSamples, float firstHz, float secondHz) noexcept;

    /** The same for two channels (one register of two lanes per section); a block of +0
        on both channels with all four histories at +0 is left as it is. Audio thread. */
    static void processChainPair (const std::array<ButterworthFilter*, 2>& first, const std::array<ButterworthFilter*, 2>& second,
                                  const std::array<float*, 2>& channels, int numSamples, float firstHz, float secondHz) noexcept;

    /** The cutoff the last design used before limiting (the glide's current value). */
    float getCurrentCutoff() const noexcept { return cutoff.getCurrentValue(); }

    /** Lowest design frequency, Hz, and the highest as a fraction of the rate. */
    static constexpr float lowestDesignHz = 1.0f;
    static constexpr float highestDesignRatio = 0.49f;

    int type;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double x0 = 0.0, x1 = 0.0, x2 = 0.0;
    double y0 = 0.0, y1 = 0.0, y2 = 0.0;
    float sampleRate = 44100.0f;
    juce::SmoothedValue<float> cutoff;

private:
    void design (float hz) noexcept;
    /** The section over numSamples of input into output (the same buffer or apart). */
    void runSection (const float* input, float* output, int numSamples) noexcept;

    // What the coefficients were last designed for: an unchanged design is not worked out again.
    float designedHz = -1.0f, designedRate = 0.0f;
    int designedType = -1;
};
