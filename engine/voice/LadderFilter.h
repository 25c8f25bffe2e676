#pragma once

#include "engine/graph/AudioBuffer.h"

#include <atomic>

namespace orvdsp
{
/** One channel of the voice filter: a four-stage transistor-ladder model run
    twice per sample with saturating (Padé tanh) first stage and resonance
    feedback, low-/band-/high-pass taps, a cutoff-dependent resonance compensation,
    a tuning coefficient gliding over 6 ms, an optional DC blocker with a
    resonance-dependent feedback offset ("dcFix") and an optional envelope gain.

    Cutoff in Hz (6 .. 12428.848 in process), resonance 0..1, mode 0 low-pass,
    1 band-pass, 2 high-pass. Audio thread only, except dcFix, which the settings
    write from the message thread (read once per block). Never allocates.

    prepare chooses the wide path (four cores in one AVX register with fused
    multiply-adds) when the processor has it, else the portable SSE2/scalar one;
    the two round differently, far below audibility.
*/
class LadderFilter
{
public:
    /** The per-block settings the owner shares between its cores. */
    struct Control
    {
        float resonance = 0.0f;
        float cutoff = 1000.0f;
        int mode = 0;
    };

    void setRate (double sampleRate) noexcept;
    void prepare (double sampleRate) noexcept;
    /** Clears the state and sets the tuning coefficient at once for this cutoff. */
    void reset (float cutoff) noexcept;

    /** Filters n samples of input into channel 0 of output, times envelope when applyEnvelope. */
    void process (const float* input, orv::AudioBuffer& output, const float* envelope, int numSamples,
                  const Control& control, bool applyEnvelope) noexcept;

    static constexpr int maxSideBySide = 4;

    /** process() for up to four cores with one control record, run in lockstep so
        their independent recursions overlap. The outputs are raw sample pointers. */
    static void processSideBySide (LadderFilter* const* cores, int count, const float* const* inputs,
                                   float* const* outputs, const float* const* envelopes, const bool* applyEnvelope,
                                   int numSamples, const Control& control) noexcept;

    /** The tuning coefficient of a cutoff at the current rate. */
    float tune (float cutoff) const noexcept;

    /** The Padé tanh every stage saturates with: a (a^2 + 27) / (9 a^2 + 27). */
    static double saturate (double a) noexcept;
    /** saturate() by its series a - 8/27 a^3 + 8/81 a^5, for |a| < smallLimit, where it
        is within 4e-14 relative (the next term is 8/243 a^7). The wide path uses it for
        the first stage, whose inputs are scaled down by 5e-5. */
    static double saturateSmall (double a) noexcept;
    static constexpr double smallLimit = 0.01;
    static constexpr double smallSeries[2] = { -8.0 / 27.0, 8.0 / 81.0 };
    /** saturate() by its series' first two terms a - 8/27 a^3, for |a| < cubicLimit, where
        it is within 4e-14 relative too (the next term is 8/81 a^5). The wide path uses it
        for the first stage when every lane is this small, which is nearly always. */
    static double saturateCubic (double a) noexcept;
    static constexpr double cubicLimit = 7.5e-4;

    /** The resonance compensation polynomial of the cutoff (Hz). */
    static float compensation (float cutoff) noexcept;

    std::atomic<bool> dcFix { true };

private:
    /** processLanes with all four lanes in one AVX register and fused multiply-adds;
        chosen in prepare when the processor has them (see CpuFeatures.h). */
    static void processWide (LadderFilter* const* cores, int count, const float* const* inputs, float* const* outputs,
                             const float* const* envelopes, const bool* applyEnvelope, int numSamples,
                             const Control& control) noexcept;

    template <int lanes>
    static void processLanes (LadderFilter* const* cores, int count, const float* const* inputs, float* const* outputs,
                              const float* const* envelopes, const bool* applyEnvelope, int numSamples,
                              const Control& control) noexcept;

    float dcState = 0.0f;
    float dcCoefficient = 6.2831855f / 44100.0f;
    double feedback = 0.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    juce::SmoothedValue<float> tuning;
    double twiceRate = 88200.0;
    double twiceRateReciprocal = 1.0 / 88200.0;
    bool wide = false;
};
} // namespace orvdsp
