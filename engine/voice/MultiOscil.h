#pragma once

#include "VoiceDspHelpers.h"
#include "engine/graph/AudioBuffer.h"

#include <array>
#include <atomic>

namespace orvdsp
{
/** One band-limited oscillator core: renders a block of sine (0), triangle (1),
    saw (2) or square (3) at a frequency that may change on every sample.

    Saw and square get band-limited step corrections, the triangle band-limited
    ramp corrections (StepCorrectionTable), accumulated in a per-wave correction
    buffer that runs four samples ahead, so those three waves come out four
    samples late; the sine is computed directly. Every wave keeps its own state,
    so switching waves resumes each where it stopped. Frequencies in hertz; the
    per-sample frequency is never negative (a negative offset stops the wave
    instead of running its phase backwards).

    The owner (AnalogOscillator) prepares, resets and renders on the audio thread;
    stepRatio and tuneRatio may be written from the message thread. Never allocates.
*/
class MultiOscil
{
public:
    static constexpr int maxBlock = orv::AudioBuffer::portLength;

    enum Wave
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        square = 3
    };

    /** The per-sample pitch factors of a block, shared by cores with the same step
        ratio: fixed[i] = 1.0594631^(72 pm[i]), step[i] = r^(72 pm[i]). */
    struct PitchRatios
    {
        std::array<float, maxBlock> fixed {};
        std::array<float, maxBlock> step {};
        // The factors of a block whose modulation holds still, kept while it holds.
        PowCache<float> fixedPow, stepPow;
    };

    MultiOscil();
    virtual ~MultiOscil();

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Renders n samples of a wave at frequency x (Hz) into channel 0 of output.
        pitchMod and trigger are read from sample 0; trigger code 3 restarts the
        wave when resetPermission holds and resetMode is not 0. */
    void render (orv::AudioBuffer& output, const orv::AudioBuffer& pitchMod, const orv::AudioBuffer& trigger,
                 int numSamples, int wave, float frequency, bool resetPermission, int resetMode) noexcept;

    /** Fills the pitch factors of n samples (n <= maxBlock) for a step ratio. */
    static void computePitchRatios (const float* pitchMod, int numSamples, float ratio, PitchRatios& out) noexcept;

    /** render() with pitch factors computed once for several cores. */
    void renderWithRatios (float* output, const PitchRatios& ratios, const float* trigger, int numSamples, int wave,
                           float frequency, bool resetPermission, int resetMode) noexcept;

    /** out[i] = sin (phases[i]), n <= maxBlock, over a block at once: within one float
        step of std::sin for phases up to 65536 in size, std::sin itself beyond (and for
        non-finite phases). The wide path (AVX2, where the processor has it) gives the
        same samples as the portable one. */
    static void sineOfPhases (const float* phases, float* out, int n, bool wide = false) noexcept;

    /** Direct write of the saw phase (0 <= phase < 1), e.g. a random start. */
    void setSawPhase (float newPhase) noexcept { sawPhase = newPhase; }
    float getSawPhase() const noexcept { return sawPhase; }

    bool active = false;
    float semitoneOffset = 0.0f;
    float hertzOffset = 0.0f;
    float multiplier = 1.0f;
    std::atomic<float> stepRatio { 1.0594631f };
    std::atomic<float> tuneRatio { 1.0f };

private:
    static constexpr int bufferLength = 256 + 72;
    static constexpr float frequencyLimit = 2058.0f;

    struct Corrections
    {
        std::array<float, bufferLength> buffer {};
        int position = 0;

        void clear() noexcept;
        void addStep (float sign, float d) noexcept;
        void addRamp (float slopeChange, float d) noexcept;
        /** Adds the ideal value four samples ahead, returns the corrected sample, moves on. */
        float advance (float ideal) noexcept;
    };

    void renderSaw (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept;
    void renderSquare (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept;
    void renderTriangle (float* out, const float* freq, const float* trig, int n, bool canReset) noexcept;
    void renderSine (float* out, const PitchRatios& ratios, const float* trig, int n, float x, bool canReset) noexcept;

    // saw
    float sawPhase = 0.5f;
    float sawLowpass = 0.0f;
    Corrections sawCorrections;

    // square
    double squarePhase = 0.0;
    double squareLevel = 0.5;
    double squareLowpass = 0.0;
    bool squareFallen = false;
    Corrections squareCorrections;
    double dcY1 = 0.0, dcX1 = 0.0, dcR = 1.0;

    // triangle
    float trianglePhase = 0.25f;
    float triangleLowpass = 0.0f;
    bool triangleFalling = false;
    Corrections triangleCorrections;

    // sine
    float sinePhase = 0.0f;

    bool wideSine = false; // chosen in prepare
    PowCache<float> offsetPow;
    float sampleRate = 44100.0f;
    float sampleDuration = 1.0f / 44100.0f;

    PitchRatios ownRatios;
    std::array<float, maxBlock> frequencies {}; // also the sine's phases
};
} // namespace orvdsp
