/*
 * Turns note events into per-sample control signals: trigger codes, pitch, velocity, a delayed
 * copy of the trigger, and the note number. noteOn() and noteOff() do not write any output; they
 * update the held keys and the glide and leave at most one pending note-on and one pending
 * note-off with sample offsets. process() then fires these at their samples, opens or closes the
 * gate, and advances glide and bend. Events for a block must therefore arrive before process()
 * runs for it.
 */
#include "KeyFollow.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace orv
{
namespace
{
constexpr float semitone = 0.020833334f;                 // 1/48 of the pitch signal
constexpr double bendSemitone = 0.020833333333333;       // the bend's own, slightly smaller step
constexpr double bendRampSeconds = 0.009999999776482582; // 10 ms in single precision
constexpr int delayBlock = 1024;

// Indices into outputBuffers; the order must match the push_back calls in the constructor.
enum Output
{
    triggerOut, followOut, velocityOut, triggerDelayedOut, midinoteOut
};
} // namespace

KeyFollow::KeyFollow (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    velocityLevelParam = bind.floatParam ("velocity_level");
    glideParam = bind.choiceParam ("glide");
    curveParam = bind.floatParam ("curve");
    retrigOnParam = bind.boolParam ("retrig_on");
    triggerDelayTimeParam = bind.floatParam ("trigger_delay_time");
    retriggModeParam = bind.choiceParam ("retrigg_mode");
    globalTuneParam = bind.intParam ("global_tune");
    globalFineTuneParam = bind.floatParam ("global_fine_tune");
    a2TuneInHzParam = bind.intParam ("a2TuneInHz");
    glideBpmSyncParam = bind.boolParam ("glide_bpm_sync");
    glideMsParam = bind.floatParam ("glide_ms");
    bendParam = bind.intParam ("bend");
    outputBuffers.push_back (bind.output ("trigger"));
    outputBuffers.push_back (bind.output ("follow", "modSource"));
    outputBuffers.push_back (bind.output ("velocity"));
    outputBuffers.push_back (bind.output ("triggerDelayed"));
    outputBuffers.push_back (bind.output ("midinote"));
    init();
}

KeyFollow::~KeyFollow() = default;

float KeyFollow::notePitch (int note) noexcept
{
    // Note 60 is 0 and 48 semitones make one unit: note 72 gives 0.25 and note 36 gives -0.5.
    return static_cast<float> ((static_cast<double> (note) - 60.0) / 48.0);
}

void KeyFollow::init()
{
    reset();
    // Separate from reset(), which leaves held keys, pending events and the gate alone, so a reset
    // during play does not lose the sounding note.
    heldNotes.reset();
}

void KeyFollow::reset()
{
    // The ring is sized for the longest trigger delay at this rate, so this re-prepare
    // (also run on the audio thread after a preset change) never reallocates.
    triggerDelay.delayTime = 0.0f;
    triggerDelay.disabled = true;
    triggerDelay.maximumDelayTime = juce::jmax (0.0f, triggerDelayTimeParam->range.end);
    triggerDelay.prepare ({ sampleRate, static_cast<juce::uint32> (delayBlock), 1 });
    triggerDelay.reset();
    triggerDelaySamples = 0;

    bendSmoother.setCurrentAndTargetValue (0.0f);
}

void KeyFollow::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
    // The ramp constant is a hair below 0.01, so the floor gives 479 steps at 48 kHz, not 480.
    bendSmoother.reset (static_cast<int> (std::floor (newSampleRate * bendRampSeconds)));
    // At least one sample, so that a postponed note-off lands after its note-on; process() handles
    // only one event per sample.
    shortestGate = juce::jmax (1, juce::roundToInt (newSampleRate * shortestGateSeconds));
}

// Drops keys, events and the gate without sending a release code: the trigger output simply falls
// to 0 in the next block. Pitch, glide and velocity keep their last values.
void KeyFollow::resetVoice()
{
    heldNotes.reset();
    currentNote.store (noNote, std::memory_order_relaxed);
    gate.store (false, std::memory_order_relaxed);
    noteOnPending = false;
    noteOffPending = false;
    noteOffCarried = false;
}

int KeyFollow::getPlayingNote() const noexcept
{
    return isGateOpen() ? static_cast<int> (static_cast<juce::uint32> (getCurrentNote())) : -1;
}

int KeyFollow::lowestHeldNote() const noexcept
{
    for (int n = 0; n <= highestNote; ++n)
        if (heldNotes.test (static_cast<size_t> (n)))
            return n;
    return -1;
}

int KeyFollow::highestHeldNote() const noexcept
{
    for (int n = highestNote; n >= 0; --n)
        if (heldNotes.test (static_cast<size_t> (n)))
            return n;
    return -1;
}

void KeyFollow::noteOn (int note, int sampleOffset, float noteVelocity) noexcept
{
    note = juce::jlimit (0, highestNote, note);
    heldNotes.set (static_cast<size_t> (note));

    // The new note is already in the set, so a count of 1 means no other key is down. Striking the
    // one held key again also lands here and starts afresh instead of gliding.
    if (heldNotes.count() < 2)
    {
        glideStart = notePitch (note);
        glideRange = 0.0f;
        noteOnPending = true;
        noteOnOffset = sampleOffset;
        currentNote.store (static_cast<juce::uint64> (note), std::memory_order_relaxed);
        // The new note replaces a release still waiting from the previous one; otherwise that
        // release would close the gate on the new note.
        noteOffPending = false;
        noteOffCarried = false;
        pendingVelocity = noteVelocity;
        return;
    }

    // Legato: glide from where the pitch is to the new note. Two note-ons inside one
    // block glide from the lowest to the highest held note.
    glideProgress = 0.0f;
    float target = 0.0f;
    // Notes 60 and 67 in one block glide from 0 to 7/48, about 0.146, in whichever order they
    // arrive.
    if (noteOnPending)
    {
        const int highest = highestHeldNote();
        glideStart = notePitch (lowestHeldNote());
        target = notePitch (highest);
        currentNote.store (static_cast<juce::uint64> (highest), std::memory_order_relaxed);
    }
    else
    {
        glideStart = currentPitch;
        target = notePitch (note);
        currentNote.store (static_cast<juce::uint64> (note), std::memory_order_relaxed);
    }
    glideRange = target - glideStart;

    // Without retrigger a legato note only moves the pitch: the gate stays open, no new note-on
    // code is sent and the first note's velocity stays.
    if (retrigOnParam->get())
    {
        noteOnPending = true;
        noteOffPending = false;
        noteOffCarried = false;
        noteOnOffset = sampleOffset;
        pendingVelocity = noteVelocity;
    }

    if (noteOffPending && noteOffOffset >= static_cast<juce::uint64> (static_cast<juce::int64> (sampleOffset)))
    {
        noteOffPending = false;
        noteOffCarried = false;
        noteOnPending = true;
    }
}

void KeyFollow::noteOff (int note, int sampleOffset) noexcept
{
    if (note >= 0 && note <= highestNote)
        heldNotes.reset (static_cast<size_t> (note));

    if (heldNotes.none() && noteOnPending && noteOnOffset >= 0)
    {
        // Released before its note-on sounded: the note still plays, for the shortest gate.
        noteOffPending = true;
        noteOffCarried = true;
        // With a note-on at 100, a release at 110 and a shortest gate of 48 samples, the note-off
        // moves to 148. A release later than that keeps its own offset.
        noteOffOffset = static_cast<juce::uint64> (juce::jmax (static_cast<juce::int64> (sampleOffset),
                                                               noteOnOffset + (juce::int64) shortestGate));
        currentNote.store (static_cast<juce::uint64> (static_cast<juce::int64> (note)), std::memory_order_relaxed);
        return;
    }

    noteOffCarried = false;
    if (heldNotes.none())
    {
        noteOnPending = false;
        noteOffPending = true;
        noteOffOffset = static_cast<juce::uint64> (static_cast<juce::int64> (sampleOffset));
        currentNote.store (static_cast<juce::uint64> (static_cast<juce::int64> (note)), std::memory_order_relaxed);
        return;
    }

    // Keys are still held: glide back to the highest of them, gate stays open.
    const int highest = highestHeldNote();
    currentNote.store (static_cast<juce::uint64> (highest), std::memory_order_relaxed);
    glideStart = currentPitch;
    glideRange = notePitch (highest) - glideStart;
    noteOffOffset = static_cast<juce::uint64> (static_cast<juce::int64> (sampleOffset));
    glideProgress = 0.0f;
}

float KeyFollow::glideSeconds() noexcept
{
    // The unsynced value is returned as it stands, and process() takes it as seconds.
    if (! glideBpmSyncParam->get())
        return glideMsParam->get();

    static constexpr float factors[] = { 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 0.25f, 0.5f, 1.0f };
    const int k = glideParam->getIndex() - 1;
    const float factor = k >= 0 && k < 7 ? factors[k] : 0.0f;
    // Four beats times the chosen fraction. At 120 bpm four beats last 2 s, so index 5 (0.25)
    // gives 0.5 s and index 1 (1/64) about 31 ms. Index 0 has no fraction and gives 0, meaning no
    // glide.
    return 60.0f / orvdsp::safeTempo (getTempo()) * 4.0f * factor;
}

void KeyFollow::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const float delaySeconds = triggerDelayTimeParam->get();
    // Compared in whole samples, so a change too small to move the delay by a sample does not
    // clear the line.
    const int delaySamples = Delay::samplesFor (delaySeconds, sampleRate);
    if (delaySamples != triggerDelaySamples)
    {
        // Taken over (and the line cleared) when the line next runs, below.
        triggerDelay.setDelayTimeAsync (delaySeconds > 0.0f ? delaySeconds : 0.0f);
        triggerDelaySamples = delaySamples;
    }

    const float glideTime = glideSeconds();

    // The bend range is in semitones: a range of 2 with bendInput at 1 gives 2/48, about 0.0417.
    bendTarget = static_cast<float> (static_cast<double> (bendParam->get())
                                     * (static_cast<double> (bendInput) * bendSemitone));
    orvdsp::setTarget (bendSmoother, bendTarget);

    const float tune = static_cast<float> (globalTuneParam->get()) * semitone;
    // Fine tune is in hundredths of a semitone, so 50 raises the pitch by half a semitone.
    const float fine = static_cast<float> (static_cast<double> (globalFineTuneParam->get()) * 0.01) * semitone;

    const auto dt = static_cast<float> (1.0 / sampleRate);
    // Share of the glide covered per sample: 0.1 s at 48 kHz gives 1/4800. The floor of one sample
    // period avoids a division by zero and makes a glide time of 0 arrive on the first sample.
    const float glideStep = dt / juce::jmax (dt, glideTime);
    // Read once, so the note number changes at the start of the block, not at the sample of the
    // note-on.
    const auto noteValue = static_cast<float> (currentNote.load (std::memory_order_relaxed));

    float* trigger = outputBuffers[triggerOut]->getWritePointer (0);
    float* follow = outputBuffers[followOut]->getWritePointer (0);
    float* velocityOutput = outputBuffers[velocityOut]->getWritePointer (0);
    float* midinote = outputBuffers[midinoteOut]->getWritePointer (0);

    // No trigger falls in this block, the glide has arrived and the bend rests: every
    // sample is the same, the values the loop below would give.
    const bool noteOnInBlock = noteOnPending && noteOnOffset >= 0 && noteOnOffset < numSamples;
    const bool noteOffInBlock = noteOffPending && noteOffOffset < static_cast<juce::uint64> (numSamples);
    const bool steady = ! noteOnInBlock && ! noteOffInBlock && glideProgress >= 1.0f && ! bendSmoother.isSmoothing();
    if (steady && numSamples > 0)
    {
        glideProgress = 1.0f;
        const float glidePitch = glideProgress * glideRange + glideStart;
        currentPitch = glidePitch + bendSmoother.getCurrentValue();
        std::fill (trigger, trigger + numSamples, gate.load (std::memory_order_relaxed) ? 2.0f : 0.0f);
        // Added in the same order as in the loop below. Float sums depend on their order, so
        // another grouping could shift the pitch slightly when switching between the two paths.
        std::fill (follow, follow + numSamples, (tune + currentPitch) + fine);
        std::fill (velocityOutput, velocityOutput + numSamples, velocity);
        std::fill (midinote, midinote + numSamples, noteValue);
    }

    for (int i = 0; ! steady && i < numSamples; ++i)
    {
        // Codes: 3 for the note-on sample, 1 for the note-off sample, 2 while the gate is open, 0
        // while it is closed. Velocity is taken over at the note-on itself, so the old note keeps
        // its own up to that sample.
        if (noteOnPending && i == noteOnOffset)
        {
            trigger[i] = 3.0f;
            noteOnPending = false;
            noteOnOffset = -1;
            gate.store (true, std::memory_order_relaxed);
            velocity = pendingVelocity;
        }
        else if (noteOffPending && static_cast<juce::uint64> (i) == noteOffOffset)
        {
            trigger[i] = 1.0f;
            noteOffPending = false;
            noteOffCarried = false;
            gate.store (false, std::memory_order_relaxed);
        }
        else
        {
            trigger[i] = gate.load (std::memory_order_relaxed) ? 2.0f : 0.0f;
        }

        // Advanced before use, so the first sample already moves; the limit of 1 makes the glide
        // end exactly on its target.
        glideProgress = juce::jmin (1.0f, glideProgress + glideStep);
        const float glidePitch = glideProgress * glideRange + glideStart;

        // Read before stepping, so a new bend ramp starts from the value last in force.
        const float bend = bendSmoother.getCurrentValue();
        bendSmoother.getNextValue();

        currentPitch = glidePitch + bend;
        follow[i] = (tune + currentPitch) + fine;
        velocityOutput[i] = velocity;
        midinote[i] = noteValue;
    }

    if (numSamples > 0)
        followValue.store (follow[numSamples - 1], std::memory_order_relaxed);

    // Only postponed note-offs move on to the next block: offset 148 in a block of 128 becomes 20.
    if (noteOffCarried && noteOffPending && noteOffOffset >= static_cast<juce::uint64> (numSamples))
        noteOffOffset -= static_cast<juce::uint64> (numSamples);

    auto* delayed = outputBuffers[triggerDelayedOut];
    // The delay works in place, so it gets a copy and the direct trigger output stays undelayed.
    orvdsp::copy (delayed->getWritePointer (0), trigger, numSamples);
    auto block = juce::dsp::AudioBlock<float> (*delayed).getSubBlock (0, static_cast<size_t> (numSamples));
    triggerDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace orv
