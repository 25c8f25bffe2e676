#pragma once

#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBase.h"

#include <atomic>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: an envelope generator (four instances per voice).

    Follows the trigger signal (3 note-on, 2 gate open, 1 note-off, 0 gate closed)
    through attack, decay, sustain and release with exponential segments; times in
    seconds, sustain and level 0..1. "adsrOut" carries envelope x level,
    "adsrDelayedOut" the same delayed by the module's delay time (0.005 s or 0);
    with the use-delayed-output flag set "adsrOut" carries the delayed copy too.

    Threads: constructed and prepared on the message thread; process,
    processBypassed, reset and resetVoice on the audio thread. setDelayTime and
    setDeclickAttack may be called from the message thread while audio runs: they
    store atomically and the audio thread applies them at its next block. The
    stage, envelope value, idle-at-block-start flag and retrigger level may be read
    from any thread.
*/
class ADSR : public ModuleBase, public ParamProvider
{
public:
    /** Stage codes, also the live value "stageOut". */
    enum Stage : int
    {
        Idle = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4,
        ReleaseHold = 6
    };

    ADSR (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~ADSR() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;
    float getValue (const juce::String& name) override;
    void resetVoice() override;
    void setDelayTime (float seconds) override;

    /** The current stage (a Stage code). */
    int getStage() const noexcept { return stage.load (std::memory_order_relaxed); }
    /** The raw envelope, 0..1, before "level". */
    float getEnvelopeValue() const noexcept { return envelope.load (std::memory_order_relaxed); }
    /** Whether the envelope was Idle or in ReleaseHold when the current block began. */
    bool isIdleAtBlockStart() const noexcept { return idleAtBlockStart.load (std::memory_order_relaxed); }
    /** 1 after any note-on, 0 after resetVoice. */
    float getRetriggerLevel() const noexcept { return retriggerLevel.load (std::memory_order_relaxed); }

    /** The "declickAttack" setting: attacks shorter than 10 ms become a raised cosine. */
    void setDeclickAttack (bool shouldDeclick) noexcept { declickAttack.store (shouldDeclick, std::memory_order_relaxed); }
    bool getDeclickAttack() const noexcept { return declickAttack.load (std::memory_order_relaxed); }

    /** How the delayed output is levelled: off, level x envelope like the main output;
        on (the hidden envelope), the level alone while attacking and level x sustain x
        envelope afterwards. */
    void setSustainLevelMode (bool on) noexcept { sustainLevelMode.store (on, std::memory_order_relaxed); }

    /** Samples of release hold after a release falls silent, whatever the rate. */
    static constexpr juce::int64 releaseHoldSamples = 44100;

private:
    void setUpDelayLine (Delay& line, float seconds);

    /** A stage's per-sample coefficient, recomputed only when its time or the rate changes. */
    struct CachedCoefficient
    {
        juce::uint32 secondsBits = 0;
        double rate = 0.0; // no rate yet: the first block computes
        float value = 0.0f;
    };
    float coefficientFor (CachedCoefficient& cache, double numerator, float seconds) const noexcept;
    CachedCoefficient attackCache, decayCache, releaseCache;

    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* decayParam = nullptr;
    orv::FloatParam* sustainParam = nullptr;
    orv::FloatParam* releaseParam = nullptr;
    orv::FloatParam* levelParam = nullptr;
    orv::BoolParam* zeroResetParam = nullptr;
    orv::BoolParam* adOnParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    std::atomic<float> retriggerLevel { 0.0f };
    juce::int64 releaseHoldCounter = 0;
    bool idle = true;
    std::atomic<bool> idleAtBlockStart { true };

    Delay delayedOutputLine;
    Delay mainOutputLine;
    orv::AudioBuffer mainCopy;

    std::atomic<bool> declickAttack { false };
    std::atomic<bool> sustainLevelMode { false };
    float attackStart = 0.0f;
    float attackProgress = 0.0f;
    std::atomic<float> envelope { 0.0f };
    std::atomic<int> stage { Idle };

    juce::SmoothedValue<float> levelSmoother;
    juce::SmoothedValue<float> sustainSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSR)
};
} // namespace orv
