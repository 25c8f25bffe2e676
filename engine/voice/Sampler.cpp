/*
 * Plays one loaded sample per voice, reading the record's audio at a fractional position that
 * advances by a pitch-dependent increment for each output sample. Parameter changes only raise a
 * flag; the next block then derives the loop points and bakes the loop crossfade into the audio
 * before rendering. A note-on during playback mixes the old sound's tail into the audio as well,
 * so both edits keep backups and must be undone newest first. The sample lock guards the record,
 * the backups and the play state: the message thread waits for it, while the render and reset
 * paths only try it and give up a block or leave the reset for later.
 */
#include "Sampler.h"

#include "ADSR.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>

namespace orv
{
namespace
{
// A trigger from 3 up to but not including 4 counts as a note-on, so the code need not arrive as
// an exact float.
constexpr float noteOnCode = 3.0f;
// The frequency at a key-follow input of 0, which is note 60.
constexpr float keyFollowReference = 261.62f;
// Floor for the wanted frequency in Hz. It keeps the increment from falling to zero, where the
// position would stop advancing and the note would never reach its end.
constexpr float minimumFrequency = 10.0f;
// Share of the remaining difference removed per output sample: after 100 samples about 37 % of a
// step is left (0.99 to the power 100).
constexpr float gainSmoothing = 0.01f;
constexpr double maxSampleRate = 768000.0;

float equalTemperedFrequency (int note) noexcept
{
    return 440.0f * std::pow (2.0f, static_cast<float> (note - 69) / 12.0f);
}

/** One step of the output gain towards its target: the difference in float, the rest in double. */
float smoothTowards (float gain, float target) noexcept
{
    // From gain 0 towards 1 the first step gives 0.01 and the second 0.0199; the gain approaches
    // the target without overshooting.
    const float difference = gain - target;
    return static_cast<float> (static_cast<double> (gain) - static_cast<double> (gainSmoothing) * static_cast<double> (difference));
}
} // namespace

Sampler::Sampler (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    loopOnParam = bind.boolParam ("loop_on");
    pitchParam = bind.floatParam ("pitch");
    volParam = bind.floatParam ("vol");
    startParam = bind.floatParam ("start");
    endParam = bind.floatParam ("end");
    loopStartParam = bind.floatParam ("loop_start");
    loopEndParam = bind.floatParam ("loop_end");
    attackParam = bind.floatParam ("attack");
    decayParam = bind.floatParam ("decay");
    keyfollowParam = bind.boolParam ("keyfollow");
    useDetectedPitchParam = bind.boolParam ("useDetectedPitch");
    sustainModeParam = bind.boolParam ("sustain_mode");
    crossFadeAmtParam = bind.floatParam ("cross_fade_amt");
    snapOnParam = bind.boolParam ("snap_on");
    loopFwdrevParam = bind.boolParam ("loop_fwdrev");
    bypassParam = bind.boolParam ("bypass");
    xfadeParam = bind.boolParam ("xfade");
    reverseParam = bind.boolParam ("reverse");
    // process reads these by index (0 key follow, 1 trigger, 3 pitch modulation), so the order of
    // the names must stay as it is.
    inputBuffers = bind.inputs ({ "keyfollow_in", "trigger_in", "vol_mod_in", "pitchModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));

    retriggerBackup.clear();
    retriggerScratch.clear();
    // Runs last because it registers this object with parameters that must already be bound.
    init();
}

Sampler::~Sampler()
{
    // The same six parameters that init registers with. One left out here would go on calling a
    // destroyed listener.
    for (auto* param : { static_cast<juce::AudioProcessorParameter*> (loopStartParam),
                         static_cast<juce::AudioProcessorParameter*> (loopEndParam),
                         static_cast<juce::AudioProcessorParameter*> (startParam),
                         static_cast<juce::AudioProcessorParameter*> (endParam),
                         static_cast<juce::AudioProcessorParameter*> (loopOnParam),
                         static_cast<juce::AudioProcessorParameter*> (crossFadeAmtParam) })
        param->removeListener (this);
}

void Sampler::init()
{
    // Any marker, loop or crossfade change re-derives the points at the next block.
    for (auto* param : { static_cast<juce::AudioProcessorParameter*> (loopStartParam),
                         static_cast<juce::AudioProcessorParameter*> (loopEndParam),
                         static_cast<juce::AudioProcessorParameter*> (startParam),
                         static_cast<juce::AudioProcessorParameter*> (endParam),
                         static_cast<juce::AudioProcessorParameter*> (loopOnParam),
                         static_cast<juce::AudioProcessorParameter*> (crossFadeAmtParam) })
        param->addListener (this);
}

void Sampler::parameterValueChanged (int, float)
{
    // Only a flag is set, because the host may change a parameter on any thread and deriving the
    // points rewrites audio that the sample lock guards.
    pointsDirty.store (true);
}

void Sampler::parameterGestureChanged (int, bool) {}

void Sampler::reset()
{
    // May run on the audio thread: never wait for the message thread's sample swap.
    const juce::ScopedTryLock lock (sampleLock);
    if (! lock.isLocked())
    {
        // The next process call that gets the lock carries the reset out before it renders
        // anything.
        resetPending.store (true);
        return;
    }

    // An earlier request that could not get the lock is covered by the reset done here, so the
    // next block need not repeat it.
    resetPending.store (false);
    resetPlayback();
}

void Sampler::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    // Playback restarts at the new rate, but the loaded sample is kept. If the lock is busy, the
    // reset waits for the next block like any other.
    reset();
}

void Sampler::processBypassed (int numSamples)
{
    // Only the outputs are silenced. The play position and the playing flag are not touched, so a
    // note resumes where it was when processing returns.
    for (auto* out : outputBuffers)
    {
        if (numSamples >= out->getNumSamples())
            out->clear();
        else
            out->clear (0, 0, numSamples);
    }
}

bool Sampler::hasSampleLoaded()
{
    // This waits for the lock, and process holds it for a whole block, so it must not be called
    // from the audio thread.
    const juce::ScopedLock lock (sampleLock);
    return hasSample;
}

void Sampler::setCrossfadeSample (bool shouldCrossfade) noexcept
{
    // process copies the setting once at the start of a block, so a change takes effect with the
    // next block.
    crossfadeSetting.exchange (shouldCrossfade);
}

void Sampler::setEnvelopeReference (orv::ADSR* envelope) noexcept
{
    // The envelope is not owned. It is read at each retrigger, so it must stay alive while it is
    // set here; null makes the retrigger fade start at full level.
    envelopeReference.store (envelope);
}

void Sampler::setSample (const Sample& source)
{
    // Everything is built before the lock is taken, so the audio thread loses at most
    // one block to the swap; the old data is freed after the lock is released.
    const bool plausibleRate = std::isfinite (source.sampleRate) && source.sampleRate > 0.0
                               && source.sampleRate <= maxSampleRate;
    // Missing audio or an implausible rate leads to zero channels and zero samples. The record is
    // then still set, but its length is limited to 0.
    const int sourceChannels = source.audio != nullptr ? source.audio->getNumChannels() : 0;
    const int numChannels = plausibleRate ? juce::jmin (sourceChannels, 2) : 0;
    const int numSamples = numChannels > 0 ? source.audio->getNumSamples() : 0;

    auto audio = std::make_unique<juce::AudioBuffer<float>> (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        audio->copyFrom (ch, 0, *source.audio, ch, 0, numSamples);

    // The loop crossfade never exceeds the samples before the loop start, nor the
    // loop itself, so it is at most half the audio.
    juce::AudioBuffer<float> newLoopBackup (2, numSamples / 2 + 1);

    // Each marker is copied into a new object because an OwnedArray deletes its elements: sharing
    // pointers with the source would free them twice.
    juce::OwnedArray<Marker> markers;
    markers.ensureStorageAllocated (source.markers.size());
    for (const auto* marker : source.markers)
        markers.add (new Marker (marker->index, marker->position, marker->direction));

    juce::Array<float> positions (source.zeroCrossingPositions);
    SampleDescriptor descriptor (source.descriptor);
    // Text without a leading number gives 0, which as a note is about 8.18 Hz. Parsing here keeps
    // string work off the audio thread.
    const int midiNote = source.descriptor.midiNote.getIntValue();

    {
        const juce::ScopedLock lock (sampleLock);
        hasSample = false;

        // The backups belong to the data being replaced: dropped, never written back.
        retriggerPending = false;
        // A start of -1 means that no region exists, and restoreRetriggerRegion then writes
        // nothing.
        retriggerStart = -1;
        retriggerLength = 0;
        loopCrossfadeBaked = false;
        loopCrossfadeLength = 0;

        record.sampleRate = source.sampleRate;
        record.rootNote = source.rootNote;
        record.rootFrequency = source.rootFrequency;
        record.noPitchDetected = source.noPitchDetected;
        std::swap (record.descriptor, descriptor);
        // The length may be smaller than the buffer but never larger: 1000 with 1004 samples stays
        // 1000, while 2000 with 1004 samples becomes 1004. The marker fractions are taken of this
        // length.
        record.length = juce::jlimit (0, numSamples, source.length);
        record.markers.swapWith (markers);
        record.zeroCrossingPositions.swapWith (positions);
        std::swap (record.audio, audio);
        std::swap (loopBackup, newLoopBackup);
        descriptorMidiNote = midiNote;

        // A note that keeps playing across the swap does not carry its old gain into the new data.
        smoothedGain = 0.0f;
        // The loop points still belong to the old length; the next block derives them anew before
        // it reads the new audio.
        pointsDirty.store (true);
        hasSample = true;
    }
}

void Sampler::setDescriptor (const SampleDescriptor& source)
{
    // Copied before the lock is taken; the old strings are freed after it is released.
    SampleDescriptor descriptor (source);
    // Declared after the copy and so destroyed before it: this order is what lets the old strings
    // be freed outside the lock.
    const juce::ScopedLock lock (sampleLock);
    std::swap (record.descriptor, descriptor);
}

void Sampler::clearSample()
{
    const juce::ScopedLock lock (sampleLock);
    // The record keeps its memory; this flag alone makes process return silence. The published
    // position is zeroed below so that readers need not wait for the next block.
    hasSample = false;
    resetPlayback();
    publishedPosition.store (0.0f, std::memory_order_relaxed);
}

void Sampler::setRootNote (int rootNote)
{
    const juce::ScopedLock lock (sampleLock);
    record.rootNote = rootNote;
    // With key follow on, the root frequency is the divisor, so raising the root by 12 halves the
    // playback speed. With key follow off it is the wanted pitch, and the same change doubles the
    // speed.
    record.rootFrequency = 440.0 * std::pow (2.0, (rootNote - 69) / 12.0);
}

float Sampler::sanitisedRootFrequency() const noexcept
{
    // A record built without pitch analysis has root frequency 0: fall back to its root note.
    const auto frequency = static_cast<float> (record.rootFrequency);
    // Zero, negative and non-finite values all fall through to the root note, so the divisor in
    // the key-follow increment stays positive and finite.
    if (std::isfinite (frequency) && frequency > 0.0f)
        return frequency;
    return equalTemperedFrequency (record.rootNote);
}

void Sampler::resetPlayback()
{
    playPosition = 0.0;
    playing = false;
    noteStartPosition = 0.0f;
    loopStart = 0.0f;
    loopEnd = 0.0f;
    loopOn = false;

    // The retrigger region was mixed in after the loop crossfade was baked, so its backup may hold
    // baked samples. It has to go back first; in the other order it would write those baked
    // samples over the restored audio.
    if (retriggerPending)
        restoreRetriggerRegion (retriggerLength);
    restoreLoopCrossfade();

    retriggerPending = false;
    retriggerLength = 0;
    loopCrossfadeBaked = false;
    // Replaces the zeroed loop points with fresh ones and, with the loop on, bakes the crossfade
    // again, so the audio may hold that edit when this returns.
    updatePoints();
}

void Sampler::restoreRetriggerRegion (int count) noexcept
{
    auto* audio = record.audio.get();
    if (audio != nullptr && retriggerStart >= 0)
    {
        // Limited to the backup's size and to the data left after the region start, so neither
        // buffer is overrun. A zero or negative result skips the copy.
        count = juce::jmin (count, retriggerBackup.getNumSamples(), audio->getNumSamples() - retriggerStart);
        const int numChannels = juce::jmin (audio->getNumChannels(), 2);
        for (int ch = 0; ch < numChannels && count > 0; ++ch)
            orvdsp::copy (audio->getWritePointer (ch, retriggerStart), retriggerBackup.getReadPointer (ch), count);
    }

    // Forgetting the region makes a second call harmless: an old backup cannot be written over
    // newer data.
    retriggerPending = false;
    retriggerStart = -1;
}

void Sampler::restoreLoopCrossfade() noexcept
{
    auto* audio = record.audio.get();
    if (loopCrossfadeBaked && audio != nullptr)
    {
        const int count = juce::jmin (loopCrossfadeLength,
                                      loopBackup.getNumSamples(),
                                      audio->getNumSamples() - loopCrossfadeStart);
        const int numChannels = juce::jmin (audio->getNumChannels(), 2);
        for (int ch = 0; ch < numChannels && count > 0; ++ch)
            orvdsp::copy (audio->getWritePointer (ch, loopCrossfadeStart), loopBackup.getReadPointer (ch), count);
    }

    // Cleared even when nothing was copied, so the same backup is not written back twice.
    loopCrossfadeBaked = false;
    loopCrossfadeLength = 0;
}

void Sampler::updatePoints()
{
    const int length = record.length;
    const auto lengthF = static_cast<float> (length);
    const float startF = startParam->get();
    const float endF = endParam->get();
    const float loopStartF = loopStartParam->get();
    const float loopEndF = loopEndParam->get();

    loopOn = loopOnParam->get();
    // The later of the two markers wins: with length 1000, start 0.5 and loop start 0.25, the loop
    // begins at 500.
    loopStart = static_cast<float> (juce::jmax (static_cast<int> (lengthF * loopStartF), static_cast<int> (lengthF * startF)));
    // The earlier of the two markers wins, but never below 10: with length 1000, loop end 0.75 and
    // end 0.5, the loop ends at 500.
    loopEnd = static_cast<float> (juce::jmax (10, juce::jmin (static_cast<int> (lengthF * loopEndF), static_cast<int> (lengthF * endF))));

    // A loop of two samples or less (markers crossed) would hold reverse playback at
    // the loop end for good, and forward playback on one sample: play it unlooped.
    if (loopEnd <= loopStart + 2.0f)
        loopOn = false;

    // Both edits are undone, newest first, before anything is baked. Otherwise the new backup
    // would save already mixed samples and the original audio would be lost.
    if (retriggerPending)
        restoreRetriggerRegion (retriggerLength);
    restoreLoopCrossfade();

    const float ls = lengthF * loopStartF;
    const float le = lengthF * loopEndF;
    // The amount is a fraction of the loop's length, and crossed markers count as length 0. With a
    // loop from 200 to 1000 and amount 0.5 this gives 400, which the next line cuts to the 200
    // samples that lie before the loop.
    int crossfade = static_cast<int> (crossFadeAmtParam->get() * static_cast<float> (juce::jmax (0, static_cast<int> (le - ls))));
    crossfade = juce::jmin (crossfade, static_cast<int> (ls)); // never reads before sample 0

    auto* audio = record.audio.get();
    // The crossfade is skipped, not shortened, when the backup could not hold it or the loop end
    // lies past the data; the loop then wraps without a fade.
    if (loopOn && crossfade > 0 && audio != nullptr && crossfade <= loopBackup.getNumSamples()
        && static_cast<int> (le) <= audio->getNumSamples())
    {
        // With a loop from 400 to 1000 and a crossfade of 200, the source is 200 to 399 and the
        // destination 800 to 999. By the loop end the sound has nearly become what precedes sample
        // 400, so the jump to 400 continues it.
        const int source = static_cast<int> (ls) - crossfade;
        const int destination = static_cast<int> (le) - crossfade;
        const float step = 1.0f / static_cast<float> (crossfade);
        const int numChannels = juce::jmin (audio->getNumChannels(), 2);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = audio->getWritePointer (ch);
            float* backup = loopBackup.getWritePointer (ch);
            float fadeIn = 0.0f;
            float fadeOut = 1.0f;

            // The source lies wholly before the destination, so it is read unchanged.
            for (int t = 0; t < crossfade; ++t)
            {
                // The original is saved before it is overwritten. The two weights add up to 1: for
                // a crossfade of 4 the fade-in runs 0, 0.25, 0.5, 0.75.
                backup[t] = x[destination + t];
                x[destination + t] = x[destination + t] * fadeOut + x[source + t] * fadeIn;
                fadeIn += step;
                fadeOut -= step;
            }
        }

        // The region is remembered as it was written, since the markers may have moved by the time
        // it is restored.
        loopCrossfadeStart = destination;
        loopCrossfadeLength = crossfade;
        loopCrossfadeBaked = true;
    }

    pointsDirty.store (false);
}

int Sampler::retriggerCrossfade() noexcept
{
    const auto* envelope = envelopeReference.load();
    // The old sound fades from the envelope's level, so a voice that was already quiet does not
    // jump up in the tail.
    const float level = envelope != nullptr ? envelope->getRetriggerLevel() : 1.0f;

    const int length = record.length;
    const int newStart = static_cast<int> (static_cast<float> (length) * startParam->get());
    const int current = static_cast<int> (playPosition);

    auto* audio = record.audio.get();
    int regionLength = 0;
    if (record.hasPlayableAudio() && current >= 0)
    {
        // The region shrinks near the end of the sample: with length 2000, position 1200 gives 288
        // samples, and position 1500 gives none. The next line also keeps it inside the data after
        // the start marker.
        regionLength = juce::jlimit (0, maxRetriggerLength, length - current - maxRetriggerLength);
        regionLength = juce::jmax (0, juce::jmin (regionLength, audio->getNumSamples() - newStart));
    }

    const int numChannels = regionLength > 0 ? juce::jmin (audio->getNumChannels(), 2) : 0;

    // The tail is taken as it sounds now (an earlier retrigger region may still be
    // mixed in), into scratch, since it may overlap the region it is mixed into.
    const float rampStep = (0.0f - level) / static_cast<float> (juce::jmax (1, regionLength));
    // The tail falls linearly from level towards 0: with level 1 and a region of 4 the weights are
    // 1, 0.75, 0.5, 0.25. With the setting off the tail is silence, but the region is still
    // recorded and restored the same way.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* x = audio->getReadPointer (ch);
        float* tail = retriggerScratch.getWritePointer (ch);
        if (crossfadeOnRetrigger)
            for (int t = 0; t < regionLength; ++t)
                tail[t] = x[current + t] * (level + static_cast<float> (t) * rampStep);
        else
            orvdsp::clear (tail, regionLength);
    }

    // The earlier region goes back after the tail was taken and before the new backup is made. A
    // backup that still held the old mix would leave it in the sample for good.
    if (retriggerPending)
        restoreRetriggerRegion (retriggerLength);

    if (regionLength == 0)
        return 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = audio->getWritePointer (ch);
        float* before = retriggerBackup.getWritePointer (ch);
        // The backup is both what is restored later and one of the two inputs to the sum, so it
        // must be copied before the region is written.
        orvdsp::copy (before, x + newStart, regionLength);
        orvdsp::add (retriggerScratch.getReadPointer (ch), before, x + newStart, regionLength);
    }

    retriggerStart = newStart;
    retriggerPending = true;
    retriggerLength = regionLength;
    return regionLength;
}

void Sampler::process (int numSamples)
{
    sumAllInputs (numSamples);
    // Keeps the writes inside the port buffers; a negative count becomes 0 and renders nothing.
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const juce::ScopedTryLock lock (sampleLock);

    auto* outLeft = outputBuffers[0];
    auto* outRight = outputBuffers[1];
    // Cleared before the first exit: the early returns and the skipped samples below rely on the
    // outputs already holding zeros.
    outLeft->clear();
    outRight->clear();

    // The message thread is swapping the sample: one silent block.
    if (! lock.isLocked())
        return;

    // Reads and clears the request in one step, so a request arriving at the same moment is either
    // served now or kept for the next block.
    if (resetPending.exchange (false))
        resetPlayback();

    crossfadeOnRetrigger = crossfadeSetting.load();

    // Must run before the sample loop, because it rewrites audio and moves the loop points that
    // the loop reads.
    if (pointsDirty.load())
        updatePoints();

    // Maps the parameter's range to -1..1 with its centre at 0. Used as an exponent of the tuning
    // scale, it shifts the pitch by at most one scale step either way.
    const float pitchOffset = 2.0f * pitchParam->convertTo0to1 (pitchParam->get()) - 1.0f;

    if (! hasSample)
    {
        publishedPosition.store (0.0f, std::memory_order_relaxed);
        return; // both outputs already hold zeros; a trigger in this block is ignored
    }

    float* left = outLeft->getWritePointer (0);
    float* right = outRight->getWritePointer (0);
    const float* keyFollowIn = inputBuffers[0]->getReadPointer (0);
    const float* triggerIn = inputBuffers[1]->getReadPointer (0);
    // Pitch modulation is taken once per block from the first sample, while key follow is read for
    // each sample.
    const float pitchMod = inputBuffers[3]->getReadPointer (0)[0];

    const bool keyFollowOn = keyfollowParam->get();
    const bool reverse = reverseParam->get();
    const int direction = reverse ? -1 : 1;
    const float start0 = startParam->get();
    const float end0 = endParam->get();

    const bool hasAudio = record.hasPlayableAudio();
    const int length = record.length;
    const auto lengthF = static_cast<float> (length);
    // Markers scale the sample's length, whereas reads are bounded by the data's size, which may
    // be larger.
    const int numData = hasAudio ? record.audio->getNumSamples() : 0;
    const auto numDataF = static_cast<float> (numData);
    const float* x0 = hasAudio ? record.audio->getReadPointer (0) : nullptr;
    // A mono sample is read from the same channel for both outputs.
    const float* x1 = hasAudio && record.audio->getNumChannels() > 1 ? record.audio->getReadPointer (1) : x0;

    const float scale = tuningScale.load (std::memory_order_relaxed);
    const float tuning = tuneRatio.load (std::memory_order_relaxed);
    const float rootFrequency = sanitisedRootFrequency();
    // Samples of data per output sample at the recorded pitch: 44100 Hz data at a 48000 Hz output
    // gives 0.91875.
    const auto rateRatio = static_cast<float> (static_cast<double> (static_cast<float> (record.sampleRate)) / sampleRate);
    const float ownPitchFrequency = static_cast<float> (static_cast<double> (std::pow (scale, pitchOffset)) * static_cast<double> (rootFrequency));
    const float descriptorReference = equalTemperedFrequency (descriptorMidiNote);
    const float keyFollowModulation = std::pow (scale, pitchMod);

    for (int j = 0; j < numSamples; ++j)
    {
        // Trigger: a note-on restarts the note, crossfading the sound that was playing.
        const float trigger = triggerIn[j];
        if (trigger >= noteOnCode && trigger < noteOnCode + 1.0f)
        {
            // Has to come before the position is reset, since the tail is taken from where the old
            // note stands. With no note playing the threshold is 0, so a region left by an earlier
            // note is put back at the new note's first sample.
            restoreThresholdLength = playing ? retriggerCrossfade() : 0;
            playPosition = static_cast<double> (lengthF * (reverse ? endParam->get() : startParam->get()));
            noteStartPosition = static_cast<float> (playPosition);
            playing = true;
            // Stage 0 lets the first sample of a note without attack jump straight to full gain
            // below.
            envelopeStage = 0;
        }

        if (! playing || ! hasAudio)
        {
            // The gain keeps moving towards the last envelope value while idle, so a later note
            // starts from a settled gain.
            smoothedGain = smoothTowards (smoothedGain, lastEnvelopeValue);
            continue; // the sample stays 0
        }

        // Once playback has passed the retrigger region, the data there is put back.
        if (retriggerPending && playPosition >= static_cast<double> (restoreThresholdLength) + noteStartPosition)
        {
            // With a note started at 1000 and a region of 512, this happens once the position
            // reaches 1512.
            restoreRetriggerRegion (retriggerLength);
            if (playPosition >= static_cast<double> (numData))
            {
                // Past the data: the note ends here instead of holding the block silent for good.
                playing = false;
                playPosition = static_cast<double> (lengthF * (reverse ? endParam->get() : startParam->get()));
                break;
            }
        }

        // Read with linear interpolation towards the next sample in the play direction.
        const int i = static_cast<int> (playPosition);
        // The position can lie past the data, for instance after a shorter sample was swapped in
        // during a note. The read is clamped, and a neighbour outside the data is replaced by
        // sample 0.
        const int i0 = juce::jlimit (0, numData - 1, i);
        int i1 = i + direction;
        if (i1 < 0 || i1 >= numData)
            i1 = 0;
        const float frac = static_cast<float> (playPosition) - static_cast<float> (i);
        // At position 10.25 forward playback mixes 0.75 of sample 10 with 0.25 of sample 11. In
        // reverse it mixes 0.25 of sample 10 with 0.75 of sample 9, so the output stays continuous
        // as the position falls past a whole number.
        const float forwardWeight = reverse ? frac : 1.0f - frac;
        const float nextWeight = 1.0f - forwardWeight;
        const float valueLeft = x0[i0] * forwardWeight + x0[i1] * nextWeight;
        const float valueRight = x1[i0] * forwardWeight + x1[i1] * nextWeight;

        // Fade-in and fade-out follow the position between the start and end markers.
        const auto w = static_cast<float> (i0);
        // The markers and fades are read again for each sample, so a change during the block
        // shapes the gain at once.
        const float s = lengthF * startParam->get();
        const float e = lengthF * endParam->get();
        const float span = e - s;
        const float attack = attackParam->get();
        const float decay = decayParam->get();

        // With markers at 0 and 1000, attack 0.25 and decay 0.5, the gain rises until 250 (0.5 at
        // 125) and falls from 625 (0.4 at 850). A decay of 1 puts the fall at the end marker. The
        // shape follows the position, so reverse playback meets the falling part first and hears
        // it as a rise.
        float env = 1.0f;
        int stage = 1;
        if (s + attack * span > w)
        {
            stage = 0;
            env = (w - s) / (span * attack);
        }
        else
        {
            const float fadeOutStart = e - (1.0f - decay) * (span - span * attack);
            if (w >= fadeOutStart)
            {
                stage = 2;
                env = (e - w) / juce::jmax (1.0f, e - fadeOutStart);
            }
        }

        // Without this, a note with no attack would still creep up over hundreds of samples
        // through the smoothing.
        if (stage != 2 && attack <= 0.0001f && envelopeStage == 0)
            smoothedGain = 1.0f;

        env = env >= 0.000001f ? juce::jmin (1.0f, env) : 0.0f; // also 0 when undefined
        envelopeValue = env;
        envelopeStage = stage;

        smoothedGain = smoothTowards (smoothedGain, env);
        left[j] = valueLeft * smoothedGain;
        right[j] = valueRight * smoothedGain;

        // Increment in samples of the data per output sample.
        float target;
        float reference;
        if (keyFollowOn)
        {
            // The input times 48 is the distance from note 60 in scale steps: note 72 arrives as
            // 0.25 and gives 12 steps.
            target = keyFollowReference * std::pow (scale, 48.0f * keyFollowIn[j] + pitchOffset) * keyFollowModulation;
            reference = rootFrequency;
        }
        else
        {
            target = ownPitchFrequency;
            reference = descriptorReference;
        }

        // The speed is wanted pitch over reference, times the rate ratio: 523.24 over 261.62 at a
        // ratio of 0.91875 and tuning 1 gives 1.8375 samples.
        double increment = static_cast<double> (juce::jmax (minimumFrequency, target)) * static_cast<double> (tuning)
                           / (static_cast<double> (reference) / static_cast<double> (rateRatio));
        if (reverse)
            increment = -increment;

        // Advance, wrapping inside the loop.
        double next = playPosition + increment;
        // The overshoot is carried over to keep the pitch steady: with a loop from 200 to 1000,
        // 1000.5 becomes 200.5.
        if (loopOn && ! reverse && next >= static_cast<double> (loopEnd))
            next = next - static_cast<double> (loopEnd) + static_cast<double> (loopStart);
        // Reverse wraps two samples early and drops the overshoot: with the same loop, 202 or less
        // becomes 1000. updatePoints turns off loops too short for this, where the loop end itself
        // would meet the test again.
        if (loopOn && reverse && static_cast<double> (loopStart) + 2.0 >= next)
            next = static_cast<double> (loopEnd);
        playPosition = next;

        // Outside the data (a negative tuning reference) the note ends as well.
        const bool stop = ! std::isfinite (next) || next < 0.0 || next > static_cast<double> (numData)
                          || (reverse ? static_cast<double> (numDataF * start0) >= next
                                      : next >= static_cast<double> (numDataF * end0 - 1.0f));
        if (stop)
        {
            // The position goes back to where the next note would begin, so that is what gets
            // published once the note has ended.
            playPosition = static_cast<double> (lengthF * (reverse ? endParam->get() : startParam->get()));
            playing = false;
        }

        lastEnvelopeValue = envelopeValue;
    }

    // Published after the loop, which the early end of a note also reaches because it breaks out
    // instead of returning. A length of 0 would otherwise divide by zero.
    publishedPosition.store (record.length > 0 ? static_cast<float> (playPosition / static_cast<double> (record.length)) : 0.0f,
                             std::memory_order_relaxed);
}

} // namespace orv
