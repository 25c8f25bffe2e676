#pragma once

#include "Sample.h"
#include "engine/graph/ModuleBase.h"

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

/** Module: the sample player.

    Plays its own copy of one loaded Sample from the start marker to the end marker
    (or backwards), resampled to the key-follow pitch or to the sample's own pitch,
    optionally looping between the loop markers, shaped by a fade-in and fade-out
    that follow the play position. Markers are fractions 0..1 of the sample length;
    "pitch" is in cents; "keyfollow_in" is the voice's pitch signal ((note - 60) / 48);
    "trigger_in" carries the trigger codes (3 = note-on).

    Two edits are written into the copy's audio and undone later: the loop crossfade
    (the samples before the loop end fade into those before the loop start) and the
    retrigger crossfade (a note-on while playing mixes a fading copy of the sound that
    was playing into the data at the start marker).

    Threads: constructed and prepared on the message thread. process,
    processBypassed and reset run on the audio thread. setSample, clearSample and
    setRootNote run on the message thread and hold the sample lock while they change
    the record (setSample copies the new data before it takes the lock); the audio thread only try-locks it (a busy lock gives one silent block,
    a busy reset is carried out by the next block). Everything the crossfades need is
    allocated by setSample, never in process. setCrossfadeSample and
    setEnvelopeReference are atomic stores, safe from any thread.
*/
class Sampler : public ModuleBase, public ParamProvider
{
public:
    /** The longest retrigger crossfade, in samples. */
    static constexpr int maxRetriggerLength = 512;

    Sampler (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~Sampler() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** Copies a loaded sample into the sampler's record (audio limited to two
        channels) and discards both crossfade backups without writing them back. The
        play position and playing flag stay. Message thread; takes the sample lock. */
    void setSample (const Sample& source);

    /** Replaces the record's library descriptor (a renamed or moved sample); the audio,
        markers and root note stay. Message thread; takes the sample lock. */
    void setDescriptor (const SampleDescriptor& descriptor);

    /** No sample: silence, playback reset. Message thread; takes the sample lock. */
    void clearSample();

    /** The root note (MIDI note number) and its equal-tempered frequency; the
        descriptor's "midiNote" stays. Message thread; takes the sample lock. */
    void setRootNote (int rootNote);

    /** The "crossfadeSample" setting: whether a retrigger fades the old sound out. */
    void setCrossfadeSample (bool shouldCrossfade) noexcept;
    bool isCrossfadeSample() const noexcept { return crossfadeSetting.load(); }

    /** The envelope whose retrigger level scales the retrigger crossfade. */
    void setEnvelopeReference (orv::ADSR* envelope) noexcept;
    orv::ADSR* getEnvelopeReference() const noexcept { return envelopeReference.load(); }

    /** The play position as a fraction of the sample's length, 0 without a sample;
        published once per block. Any thread, lock-free. */
    float getPlayPositionFraction() const noexcept { return publishedPosition.load (std::memory_order_relaxed); }

    /** Whether a sample is set. Takes the sample lock. */
    bool hasSampleLoaded();

    /** The lock that guards the record, the backups and the play state. */
    juce::CriticalSection& getSampleLock() noexcept { return sampleLock; }

    /** The sampler's own copy of the sample; read it under the sample lock. */
    const Sample& getSampleRecord() const noexcept { return record; }

    /** Stops playback, writes back both crossfade edits and derives the points
        afresh. Caller holds the sample lock (process and reset take it). */
    void resetPlayback();

    /** Derives the loop points from the markers and bakes the loop crossfade, after
        writing back any earlier edits. Caller holds the sample lock. */
    void updatePoints();

    /** Writes count samples of the retrigger backup back into the record's audio at
        the retrigger region start. Caller holds the sample lock. */
    void restoreRetriggerRegion (int count) noexcept;

private:
    /** Mixes the fading tail of the playing sound into the data at the start marker;
        returns the length of the region it wrote (0..maxRetriggerLength). */
    int retriggerCrossfade() noexcept;
    void restoreLoopCrossfade() noexcept;
    float sanitisedRootFrequency() const noexcept;

    orv::BoolParam* loopOnParam = nullptr;
    orv::FloatParam* pitchParam = nullptr;
    orv::FloatParam* volParam = nullptr;
    orv::FloatParam* startParam = nullptr;
    orv::FloatParam* endParam = nullptr;
    orv::FloatParam* loopStartParam = nullptr;
    orv::FloatParam* loopEndParam = nullptr;
    orv::FloatParam* attackParam = nullptr;
    orv::FloatParam* decayParam = nullptr;
    orv::BoolParam* keyfollowParam = nullptr;
    orv::BoolParam* useDetectedPitchParam = nullptr;
    orv::BoolParam* sustainModeParam = nullptr;
    orv::FloatParam* crossFadeAmtParam = nullptr;
    orv::BoolParam* snapOnParam = nullptr;
    orv::BoolParam* loopFwdrevParam = nullptr;
    orv::BoolParam* bypassParam = nullptr;
    orv::BoolParam* xfadeParam = nullptr;
    orv::BoolParam* reverseParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    // Play state (audio thread, under the sample lock).
    double playPosition = 0.0;
    bool playing = false;
    float envelopeValue = 0.0f;
    int envelopeStage = 0;

    juce::AudioBuffer<float> retriggerBackup { 2, maxRetriggerLength };
    juce::AudioBuffer<float> retriggerScratch { 2, maxRetriggerLength };
    juce::AudioBuffer<float> loopBackup;

    bool retriggerPending = false;
    int retriggerStart = -1;
    int retriggerLength = 0;

    bool loopCrossfadeBaked = false;
    int loopCrossfadeStart = 0;
    int loopCrossfadeLength = 0;

    bool crossfadeOnRetrigger = true;
    bool hasSample = false;

    Sample record;
    /** The descriptor's "midiNote" as a number, parsed when the sample is set. */
    int descriptorMidiNote = 0;

    float loopStart = 0.0f;
    float loopEnd = 0.0f;
    bool loopOn = false;

    float noteStartPosition = 0.0f;
    std::atomic<bool> crossfadeSetting { true };
    int restoreThresholdLength = 0;
    float smoothedGain = 0.0f;
    float lastEnvelopeValue = 0.0f;

    std::atomic<bool> pointsDirty { true };
    std::atomic<bool> resetPending { false };
    std::atomic<orv::ADSR*> envelopeReference { nullptr };
    std::atomic<float> publishedPosition { 0.0f };

    juce::CriticalSection sampleLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sampler)
};
} // namespace orv
