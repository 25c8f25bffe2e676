#pragma once

#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBase.h"

#include <atomic>
#include <bitset>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;
class IntParam;

/** Module: the key follow, the note source of the voice.

    Keeps the held keys (notes 0..132), turns note-on and note-off calls into
    sample-accurate trigger codes and renders per sample:
    "follow" the pitch signal ((note - 60) / 48, with glide, pitch bend and global
    tuning), "trigger" (3 note-on, 2 gate open, 1 note-off, 0 gate closed),
    "triggerDelayed" (the same delayed by "trigger_delay_time" seconds), "velocity"
    (0..1) and "midinote" (the current note number; 2^64 for no note).

    A note released before its note-on trigger has sounded (both inside one block)
    still plays: the gate opens at its note-on and closes shortestGateSeconds later,
    counted on across blocks, so that even a one-sample note is heard.

    Threads: everything runs on the audio thread. noteOn, noteOff and setBendInput
    are called between sub-blocks (MIDI and computer-keyboard notes both arrive
    through the MIDI stream), never while process runs. The gate, the current note and
    the follow value of the last sample of the latest block are atomic and may be read
    from any thread. Never allocates after prepare.
*/
class KeyFollow : public ModuleBase, public ParamProvider
{
public:
    KeyFollow (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~KeyFollow() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void resetVoice() override;

    /** A key goes down: note 0..132, its sample offset in the coming block(s), velocity 0..1. */
    void noteOn (int note, int sampleOffset, float velocity) noexcept;
    /** A key comes up at a sample offset. */
    void noteOff (int note, int sampleOffset) noexcept;
    /** The latest pitch-bend position, -1 to just under +1 (v / 16384 x 2 - 1). */
    void setBendInput (float position) noexcept { bendInput = position; }

    bool isGateOpen() const noexcept { return gate.load (std::memory_order_relaxed); }
    /** The "follow" signal at the end of the latest block (0 before the first). */
    float getFollowValue() const noexcept { return followValue.load (std::memory_order_relaxed); }
    /** The current note number; noNote when there is none. */
    juce::uint64 getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }
    /** The current note (truncated to 32 bits) while the gate is open, else -1. */
    int getPlayingNote() const noexcept;
    /** Whether any key is held; audio thread. */
    bool isHoldingNotes() const noexcept { return heldNotes.any(); }
    int getNumHeldNotes() const noexcept { return static_cast<int> (heldNotes.count()); }
    /** A note-on trigger waits for the next process call; audio thread. */
    bool isNoteOnPending() const noexcept { return noteOnPending; }
    /** A note released before it sounded waits to be played (no key is held); audio thread. */
    bool isShortNotePending() const noexcept { return noteOnPending && heldNotes.none(); }
    /** Such a note waits or still plays out its shortest gate; audio thread. */
    bool isInShortestGate() const noexcept { return noteOffCarried && noteOffPending; }
    /** Whether this key is held; audio thread. */
    bool isNoteHeld (int note) const noexcept { return note >= 0 && note <= highestNote && heldNotes.test ((size_t) note); }

    /** The pitch-signal value of a note: (note - 60) / 48. */
    static float notePitch (int note) noexcept;

    static constexpr int highestNote = 132;
    /** How long a note released before it sounded keeps its gate open. */
    static constexpr double shortestGateSeconds = 0.005;
    static constexpr juce::uint64 noNote = ~juce::uint64 { 0 };

private:
    int lowestHeldNote() const noexcept;
    int highestHeldNote() const noexcept;
    float glideSeconds() noexcept;

    orv::FloatParam* velocityLevelParam = nullptr;
    orv::ChoiceParam* glideParam = nullptr;
    orv::FloatParam* curveParam = nullptr;
    orv::BoolParam* retrigOnParam = nullptr;
    orv::FloatParam* triggerDelayTimeParam = nullptr;
    orv::ChoiceParam* retriggModeParam = nullptr;
    orv::IntParam* globalTuneParam = nullptr;
    orv::FloatParam* globalFineTuneParam = nullptr;
    orv::IntParam* a2TuneInHzParam = nullptr;
    orv::BoolParam* glideBpmSyncParam = nullptr;
    orv::FloatParam* glideMsParam = nullptr;
    orv::IntParam* bendParam = nullptr;
    std::vector<orv::AudioBuffer*> outputBuffers;

    Delay triggerDelay;
    int triggerDelaySamples = 0; // 0 while the line is disabled

    // A fixed set over every note number: holding keys never allocates.
    std::bitset<highestNote + 1> heldNotes;

    float glideRange = 0.0f;
    float glideStart = 0.0f;
    float currentPitch = 0.0f;
    float glideProgress = 0.0f;
    std::atomic<bool> gate { false };
    std::atomic<float> followValue { 0.0f };
    bool noteOnPending = false;
    bool noteOffPending = false;
    float pendingVelocity = 1.0f;
    float bendTarget = 0.0f;
    float bendInput = 0.0f;
    float velocity = 1.0f;
    std::atomic<juce::uint64> currentNote { 0 };
    juce::uint64 noteOffOffset = 0;
    bool noteOffCarried = false; // the pending note-off counts on across blocks
    int shortestGate = 240;      // samples at the current rate
    juce::int64 noteOnOffset = 0;
    juce::SmoothedValue<float> bendSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyFollow)
};
} // namespace orv
