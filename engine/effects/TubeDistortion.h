#pragma once

#include "AmberStage.h"
#include "shared/dsp/ButterworthFilter.h"
#include "CircuitParams.h"
#include "GrungeCircuit.h"
#include "InternalSetting.h"
#include "OverdriveCircuit.h"
#include "SlotEffectModule.h"
#include "ToneStack.h"
#include "TubeBShaper.h"
#include "TubeCircuit.h"

#include <array>
#include <atomic>
#include <memory>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the tube distortion effect of an effect slot.

    Channels come as two pairs (A = in0/in1, "drywetCh0"; B = in2/in3, "drywetCh1").
    Each pair is reduced to mono, distorted by the selected type, band-limited between
    "low" and "high" (Hz, held to 10..20000), scaled by "outputVol" (dB) and mixed back
    into both channels of its pair. Types: "DarkDrive" (sigmoid shaper and soft clip),
    "Overdrive", "Grunge" and "TubeA" (circuit models at 192 kHz), "TubeB" (transfer
    curves between tone stacks) and "Amber" (soft clipper, filter and static curve
    between tone stacks). A type change crossfades the old and the new type over
    10 ms, starting 64 samples after the change. "dist_anim" is a smoothed level of the processed signal for the editor.

    Bound at construction (message thread); prepare and reset on the message thread
    (or between blocks); process and processBypassed on the audio thread, which never
    allocates: every buffer is sized in prepare. getValue may be called from any thread.
*/
class TubeDistortion : public SlotEffectModule
{
public:
    /** tubeTables feeds the "TubeA" circuit; it outlives the module. */
    TubeDistortion (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info, orvdsp::TubeTableStore& tubeTables);
    ~TubeDistortion() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    /** Passes the synth pair (out0, out1); the sampler pair keeps what it held. */
    void processBypassed (int numSamples) override;
    /** "dist_anim": the published level; any other name 0. */
    float getValue (const juce::String& name) override;

    enum Type
    {
        darkDrive = 0,
        overdrive,
        grunge,
        tubeA,
        tubeB,
        amber,
        numTypes
    };

    /** Internal tone-stack settings (0..1): TubeB and Amber write the output ones each block. */
    InternalSetting inBass { 0.0f, 1.0f, 0.8f }, inMedium { 0.0f, 1.0f, 0.9f }, inTreble { 0.0f, 1.0f, 0.85f };
    InternalSetting outBass { 0.0f, 1.0f, 0.5f }, outMedium { 0.0f, 1.0f, 0.5f }, outTreble { 0.0f, 1.0f, 0.5f };

    static constexpr float lowestCutHz = 10.0f;
    static constexpr float highestCutHz = 20000.0f;

private:
    /** One second-order section's memory, direct form I. */
    struct Section
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    /** What the per-type processing advances and a crossfade has to run twice. */
    struct SharedState
    {
        juce::SmoothedValue<float> drive, crunch, gain, mixA, mixB;
        Section lowPassA, highPassA, lowPassB, highPassB;
    };

    struct BlockValues
    {
        float dryA, wetA, dryB, wetB;
        float lowHz, highHz;
    };

    void runType (int type, const BlockValues& v, int numSamples) noexcept;
    void runDarkDrive (const BlockValues& v, int numSamples) noexcept;
    void runCircuit (int type, const BlockValues& v, int numSamples) noexcept;
    void runToneStackType (int type, const BlockValues& v, int numSamples) noexcept;
    void designBand (const BlockValues& v) noexcept;
    double band (Section& lowPass, Section& highPass, double x) const noexcept;
    void followLevel (const BlockValues& v, float drive, int numSamples) noexcept;
    float readMod (size_t port) const noexcept;
    static double biquad (const Coefficients& c, Section& s, double x) noexcept;

    orv::FloatParam* driveParam = nullptr;
    orv::FloatParam* crunchParam = nullptr;
    orv::FloatParam* outputVolParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    orvdsp::CircuitParams overdriveParams, grungeParams;
    orvdsp::TubeCircuitParams tubeParams;
    std::unique_ptr<orvdsp::OverdriveCircuit> overdriveCircuit;
    std::unique_ptr<orvdsp::GrungeCircuit> grungeCircuit;
    std::unique_ptr<orvdsp::TubeCircuit> tubeCircuit;

    /** The tone stacks and block filters of TubeB (chain 0) and of Amber (chain 1): each
        type has its own, so the two can run side by side while one fades into the other. */
    struct BlockChain
    {
        std::unique_ptr<ToneStack> inputA, inputB, outputA, outputB;
        ButterworthFilter lowPassA { ButterworthFilter::lowPass }, lowPassB { ButterworthFilter::lowPass };
        ButterworthFilter highPassA { ButterworthFilter::highPass }, highPassB { ButterworthFilter::highPass };

        std::array<ButterworthFilter*, 4> filters() noexcept { return { &lowPassA, &lowPassB, &highPassA, &highPassB }; }
        std::array<ToneStack*, 4> toneStacks() noexcept { return { inputA.get(), inputB.get(), outputA.get(), outputB.get() }; }
    };
    std::array<BlockChain, 2> chains;
    std::unique_ptr<TubeBShaper> shaperA, shaperB;
    std::unique_ptr<AmberStage> amberA, amberB;

    SharedState state, fadeState;
    juce::SmoothedValue<float> lowCut, highCut;
    Coefficients lowPassCoefficients, highPassCoefficients;
    orv::AudioBuffer workA, workB;

    // Type crossfade: the type faded out, its copy of the outputs and the progress. The
    // new type comes in after fadeDelay samples, once its converters have flushed
    // whatever they held from the last time it ran.
    static constexpr int fadeDelay = 64;
    int activeType = -1, fadingType = -1;
    int fadeLength = 441, fadePosition = 0;
    std::array<orv::AudioBuffer, 4> fadeBuffers;

    // Level follower of "dist_anim".
    double levelState = 0.0, attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double attackMs = 1.0, releaseMs = 100.0;
    std::atomic<float> animationLevel { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeDistortion)
};
} // namespace orv
