#pragma once

#include "VoiceDspHelpers.h"
#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBase.h"

#include <array>
#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class ADSR;
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the sub-oscillator. A sine fundamental with its 2nd, 3rd and 4th
    harmonics under the played note: the pitch class is folded into the octave
    32.7 .. 65.41 Hz (notes from 60 up are muted), or with "wrap_enabled" the note
    is followed three octaves down. Optional delayed start of the fundamental after
    a phase reset ("phase_opt", else the fundamental is inverted), soft clipping,
    and the 5 ms alignment delay on "out0" (the only sounding output).

    Threads: built, prepared and given its envelope on the message thread; process
    and reset on the audio thread. Glide enabled, tuning, phase-reset mode and the
    delay time are atomic stores from the message thread, taken over at the next
    block; the current note class is read by the editor.
*/
class TectraOscillator : public ModuleBase, public ParamProvider
{
public:
    TectraOscillator (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~TectraOscillator() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    int getOversamplingFactor() override;
    void setOversamplingFactor (int factor) override;
    void setDelayTime (float seconds) override;

    /** The voice's amplitude envelope ("ADSR1"); non-owning, set by the synth manager. */
    void setAmplitudeEnvelope (ADSR* envelope) noexcept { amplitudeEnvelope = envelope; }

    /** The "tectraGlideOn" setting: whether a C follows glide and bend. */
    void setGlideWithSynth (bool shouldGlide) noexcept { glideEnabled.store (shouldGlide, std::memory_order_relaxed); }
    bool isGlideWithSynth() const noexcept { return glideEnabled.load (std::memory_order_relaxed); }

    /** Pitch class (0 = C .. 11 = B) of the last sounding block, for the editor. */
    int getCurrentNoteClass() const noexcept { return currentNoteClass.load (std::memory_order_relaxed); }

private:
    void applyRequestedDelayTime() noexcept;
    /** A block with no restart and no waiting partial: the four phasors rotate freely. */
    void renderPlain (float* out, int n, const float* w, float* phase, double* cs, double* sn, const double* cw,
                      const double* sw, bool phaseOpt) noexcept;

    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* subLevelParam = nullptr;
    orv::FloatParam* overtonesLevelParam = nullptr;
    orv::FloatParam* intensityParam = nullptr;
    orv::BoolParam* phaseResetOnParam = nullptr;
    orv::BoolParam* wrapEnabledParam = nullptr;
    orv::BoolParam* phaseOptParam = nullptr;
    orv::BoolParam* softClipParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    ADSR* amplitudeEnvelope = nullptr;
    std::atomic<int> currentNoteClass { 0 };

    std::array<float, 4> phases {};
    std::array<float, 4> startPhases {};
    std::atomic<bool> glideEnabled { true };
    std::array<bool, 4> waiting {};
    // Each partial's phase step and its cosine and sine, kept while the pitch holds.
    std::array<float, 4> stepAngle { -1.0f, -1.0f, -1.0f, -1.0f };
    std::array<double, 4> stepCos {}, stepSin {};

    Delay delay;
    orv::AudioBuffer scratch { 1, orv::AudioBuffer::portLength };
    float appliedDelayTime = -1.0f;
    bool delayNeedsUpdate = true;

    std::array<juce::SmoothedValue<float>, 4> gains;
    bool snapGains = true;
    bool wide = false; // the steady rotation in AVX registers (chosen in prepare)

    // Block-rate powers, kept while their operands hold.
    orvdsp::PowCache<float> basePow;
    std::array<orvdsp::PowCache<float>, 3> levelPows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraOscillator)
};
} // namespace orv
