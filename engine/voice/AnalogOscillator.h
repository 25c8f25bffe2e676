#pragma once

#include "MultiOscil.h"
#include "VoiceDspHelpers.h"
#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBase.h"

#include <array>

class NodeManager;
class ParamLookup;

namespace orv
{
class ADSR;
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the voice's main oscillator, one band-limited core in "Sine", "Triangle",
    "Saw" and "Pulse", or the "Super" stack of the centre core plus up to seven
    detuned, layered and stereo-spread stack cores ("classic_model": measured detune
    and mix curves, random saw phases per note and a high-pass at the fundamental).

    Inputs: the key follow's pitch signal and trigger codes, per-sample pitch
    modulation, and block-rate modulation of "pitch" (24 steps per unit), "detune"
    and "mix". Outputs "out0"/"out1" (optionally through the 5 ms alignment delay),
    "scopeTriggerOut" (centre core) and "scopeOut" (mono sum).

    Threads: built, prepared and given its envelope on the message thread; process
    and reset on the audio thread. setTuneInHz, setTuningScale, setPhaseResetMode and
    setDelayTime may come from the message thread while audio runs: each is an atomic
    store, and a new delay time is taken over by the audio thread at its next block.
*/
class AnalogOscillator : public ModuleBase, public ParamProvider
{
public:
    static constexpr int numCores = 8;

    AnalogOscillator (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~AnalogOscillator() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    int getOversamplingFactor() override;
    void setOversamplingFactor (int factor) override;
    void setTuneInHz (float hertz) override;
    void setTuningScale (float ratio) override;
    void setDelayTime (float seconds) override;

    /** The voice's amplitude envelope ("ADSR1"), whose idle state allows phase resets.
        Non-owning; set by the synth manager before the first block. */
    void setAmplitudeEnvelope (ADSR* envelope) noexcept { amplitudeEnvelope = envelope; }

    /** The classic-mode detune curve U(S) before clamping, S the detune amount 0..1. */
    static double classicDetune (double s) noexcept;

    /** Core i (0 centre, 1..7 stack), for inspection. */
    const orvdsp::MultiOscil& getCore (int i) const noexcept { return cores[(size_t) i]; }

private:
    enum Input
    {
        pitchModIn,
        keyfollowIn,
        triggerIn,
        volAdsrIn,
        pitchParamModIn,
        detuneModIn,
        mixModIn
    };

    void applyRequestedDelayTime() noexcept;
    void renderSuper (int n, float baseFrequency, bool resetPermission, int resetMode, float detuneFactor,
                      float mixFactor) noexcept;
    void applyClassicHighPass (int n, float baseFrequency, int stack) noexcept;

    orv::IntParam* pitchParam = nullptr;
    orv::IntParam* octaveParam = nullptr;
    orv::FloatParam* volParam = nullptr;
    orv::ChoiceParam* wavetypeParam = nullptr;
    orv::BoolParam* bypassParam = nullptr;
    orv::BoolParam* subonParam = nullptr;
    orv::FloatParam* sublevelParam = nullptr;
    orv::FloatParam* glideParam = nullptr;
    orv::BoolParam* phaseResetOnParam = nullptr;
    orv::IntParam* numOscParam = nullptr;
    orv::ChoiceParam* stackParam = nullptr;
    orv::FloatParam* detuneParam = nullptr;
    orv::FloatParam* mixParam = nullptr;
    orv::FloatParam* widthParam = nullptr;
    orv::ChoiceParam* superWaveTypeParam = nullptr;
    orv::BoolParam* classicModelParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    ADSR* amplitudeEnvelope = nullptr;

    static constexpr std::array<double, 8> octaveBase { 16.35, 32.7, 65.41, 130.81, 261.63, 523.2511, 1046.502, 2093.005 };

    std::array<orvdsp::MultiOscil, numCores> cores;
    orvdsp::MultiOscil::PitchRatios pitchRatios;
    std::array<orv::AudioBuffer, numCores> coreBuffers;
    orv::AudioBuffer stackLeft, stackRight, stackSum;

    Delay delay;
    orv::AudioBuffer scratch { 2, orv::AudioBuffer::portLength };
    float appliedDelayTime = -1.0f; // audio thread's copy of the delay time in force
    bool delayNeedsUpdate = true;

    // Classic-mode high-pass (trapezoidal state-variable form, Q 0.7071).
    const float damping = 1.4142135f;
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    // Block-rate powers, kept while their operands hold.
    orvdsp::PowCache<double> keyRatio, offsetRatio;
    orvdsp::PowCache<float> detuneRatio, stackGainPow, mixGainPow;
    std::array<float, 2> s1 {}, s2 {};

    juce::Random random;
    bool lastClassicMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogOscillator)
};
} // namespace orv
