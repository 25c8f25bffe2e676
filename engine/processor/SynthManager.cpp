/*
 * Builds the module graph, then routes notes, rendering and sample changes through it. A key
 * arrives directly or through the keyboard queue, gets a voice from its held flag, age and note,
 * and drives that voice's key follow; processGraph then renders a level module by module. The
 * graph must be built before modules and parameters are looked up, since the pointers kept here
 * serve every later call. Lookups may give null, so most uses test for it. On the sample side, the
 * sampler, the sample manager and the state tree are kept in step, with the state emptied before a
 * new one is read.
 */
#include "SynthManager.h"

#include "Message.h"
#include "MessageId.h"
#include "ModuleCatalogue.h"
#include "ParamManager.h"
#include "engine/graph/Node.h"
#include "engine/graph/Bypass.h"
#include "engine/graph/NodeManager.h"
#include "engine/graph/Output.h"
#include "engine/effects/SlotEffectModule.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/ParamHelpers.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/AnalogFilter.h"
#include "engine/voice/AnalogOscillator.h"
#include "engine/voice/Eq.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/Sampler.h"
#include "engine/voice/TectraOscillator.h"
#include "engine/voice/VCA.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"

namespace
{
// Null when the graph has no module of that id and also when the module is of another type, so
// callers test one pointer for both cases.
template <typename ModuleType>
ModuleType* find (AudioGraph& graph, const char* moduleId)
{
    return dynamic_cast<ModuleType*> (graph.getModule (moduleId));
}

} // namespace

SynthManager::SynthManager (ParamManager& paramManager, NodeManager& nodes, PresetManager* presetManager,
                            SampleManager* sampleManager)
    : XMLProvider ("SYNTH"), params (paramManager), presets (presetManager), samples (sampleManager)
{
    // The graph comes first: the voices, the module pointers and the node manager's graph pointer
    // below all refer to what this build creates.
    graph.build (params, nodes, ModuleCatalogue());
    nodes.setGraph (&graph);

    // One voice for each group of the level, named by index: three groups give voice0, voice1 and
    // voice2. Without the level there are no voices, which is why the note methods test for an
    // empty list.
    if (auto* synthLevel = graph.getLevel ("synth0"))
        for (int i = 0; i < synthLevel->getNumGroups(); ++i)
            if (auto* group = graph.findGroup ("voice" + juce::String (i)))
                voices.push_back (std::make_unique<Voice> (*group));

    // A missing parameter, or one of another type, leaves this null, and the note methods then act
    // as for index 0.
    voicingParam = dynamic_cast<orv::ChoiceParam*> (params.getParameter ("settings3-settings0-Synth1-voicing"));
    resetHiddenEnvelope();

    adsr4 = find<orv::ADSR> (graph, "synth0-voice0-ADSR4");
    adsr3 = find<orv::ADSR> (graph, "synth0-voice0-ADSR3");
    eq = find<orv::Eq> (graph, "synth0-voice0-Eq1");
    adsr1 = find<orv::ADSR> (graph, "synth0-voice0-ADSR1");
    adsr2 = find<orv::ADSR> (graph, "synth0-voice0-ADSR2");
    analogOscillator = find<orv::AnalogOscillator> (graph, "synth0-voice0-AnalogOscillator1");
    tectraOscillator = find<orv::TectraOscillator> (graph, "synth0-voice0-TectraOscillator1");
    analogFilter = find<orv::AnalogFilter> (graph, "synth0-voice0-AnalogFilter1");
    vca = find<orv::VCA> (graph, "synth0-voice0-VCA1");
    sampler = find<orv::Sampler> (graph, "synth0-voice0-Sampler1");
    output = find<orv::Output> (graph, "master2-master0-Output1");

    if (adsr4 != nullptr)
        adsr4->setSustainLevelMode (true);
    if (adsr1 != nullptr)
        adsr1->setSustainLevelMode (false);

    // The oscillators, the VCA and the sampler share one envelope, that of the first voice. It may
    // be null here if the lookup failed.
    if (analogOscillator != nullptr)
        analogOscillator->setAmplitudeEnvelope (adsr1);
    if (tectraOscillator != nullptr)
        tectraOscillator->setAmplitudeEnvelope (adsr1);
    if (vca != nullptr)
        vca->setAmplitudeEnvelope (adsr1);
    if (sampler != nullptr)
        sampler->setEnvelopeReference (adsr1);

    keyFollow = find<orv::KeyFollow> (graph, "synth0-voice0-KeyFollow1");
    listeners.add (this);

    // The slot effects and bypasses feed only their slot's junction, which skips
    // disabled sources; switched off, they only pass channels nobody reads.
    for (auto* module : graph.getModuleList())
        if (dynamic_cast<orv::SlotEffectModule*> (module) != nullptr || dynamic_cast<orv::Bypass*> (module) != nullptr)
            module->setSkippedWhileDisabled (true);

    adsr1Release = params.getParameter ("synth0-voice0-ADSR1-release");
    adsr4Release = params.getParameter ("synth0-voice0-ADSR4-release");
    // Only ADSR1's release is listened to. The copy written to ADSR4 therefore does not come back
    // through this listener.
    listenToParam (adsr1Release);
}

SynthManager::~SynthManager()
{
    // The base classes outlive this class's members during destruction, so both registrations end
    // here, while a callback would still find them whole.
    stopListeningToParams();
    listeners.remove (this);
}

// Starting values in normalised form, where 1 is the top of a range. The release of 0.5 holds only
// until ADSR1's release changes or a preset or state message copies it.
void SynthManager::resetHiddenEnvelope()
{
    setParameterById (params, "synth0-voice0-ADSR4-attack", 0.0f);
    setParameterById (params, "synth0-voice0-ADSR4-decay", 0.0f);
    setParameterById (params, "synth0-voice0-ADSR4-sustain", 1.0f);
    setParameterById (params, "synth0-voice0-ADSR4-release", 0.5f);
    setParameterById (params, "synth0-voice0-ADSR4-level", 1.0f);
}

//==============================================================================
Voice* SynthManager::chooseVoice() noexcept
{
    // Index 0 plays everything on the first voice, so a new key takes over the voice that is
    // already sounding. A single voice leaves no other choice. The caller has made sure the list
    // is not empty.
    const int voicing = voicingParam != nullptr ? voicingParam->getIndex() : 0;
    if (voicing == 0 || voices.size() == 1)
        return voices.front().get();

    // A free voice needs both tests: no key held and nothing still running. A voice in its release
    // is not free yet and is considered below.
    for (auto& voice : voices)
        if (! voice->held && ! voice->isActive())
            return voice.get();

    // Steal: the oldest voice that is neither the lowest nor the highest sounding note.
    std::array<Voice*, 16> byAge {};
    // The array lives on the stack so that stealing does not allocate. It limits the age passes to
    // the first 16 voices.
    const size_t count = juce::jmin (voices.size(), byAge.size());
    for (size_t i = 0; i < count; ++i)
        byAge[i] = voices[i].get();
    // Age is the counter value at the voice's last note-on, so the smallest value is the oldest
    // note. Equal ages keep the order of the voice list.
    std::stable_sort (byAge.begin(), byAge.begin() + (std::ptrdiff_t) count,
                      [] (const Voice* a, const Voice* b) { return a->age < b->age; });

    // A voice without env1 counts as not releasing, so it can be protected as an outer note.
    auto releasing = [] (const Voice* v) { return v->env1 != nullptr && v->env1->getStage() == orv::ADSR::Release; };
    Voice* low = nullptr;
    Voice* high = nullptr;
    for (auto& voice : voices)
    {
        // Fading voices do not count as outer notes. With 48 releasing and 60, 64 and 67 held, 60
        // and 67 are protected, not 48.
        if (releasing (voice.get()))
            continue;
        if (low == nullptr || voice->note < low->note)
            low = voice.get();
        if (high == nullptr || voice->note > high->note)
            high = voice.get();
    }
    // With just one note not releasing, it is both ends at once. It stays protected as the lowest,
    // and the fallback at the end has a single candidate.
    if (high == low)
        high = nullptr;

    auto isProtected = [&] (const Voice* v) { return v == low || v == high; };
    // Three passes, from least to most audible loss: the oldest releasing voice, then the oldest
    // without a held key, then the oldest of the rest. The outer notes are spared in all three.
    for (size_t i = 0; i < count; ++i)
        if (! isProtected (byAge[i]) && releasing (byAge[i]))
            return byAge[i];
    for (size_t i = 0; i < count; ++i)
        if (! isProtected (byAge[i]) && ! byAge[i]->held)
            return byAge[i];
    for (size_t i = 0; i < count; ++i)
        if (! isProtected (byAge[i]))
            return byAge[i];
    // Reached when every candidate is protected, for example two voices holding 60 and 67: the
    // upper one gives way and the bass note stays.
    return high != nullptr ? high : (low != nullptr ? low : voices.front().get());
}

void SynthManager::noteOn (int channel, int note, int sampleOffset, float velocity) noexcept
{
    juce::ignoreUnused (channel);
    // Notes are dropped while a preset loads. noteOff has no such test, so a key pressed before
    // the load can still be released during it.
    if (voices.empty() || (presets != nullptr && presets->isLoading()))
        return;

    // A note number belongs to one voice at a time: an earlier holder gives it up before the new
    // voice is chosen, so noteOff finds only the latest.
    for (auto& voice : voices)
        if (voice->note == note)
            voice->note = -1;

    auto* voice = chooseVoice();
    if (! noteVelocityOn.load())
        velocity = 1.0f;

    voice->note = note;
    if (voice->keyFollow != nullptr)
        voice->keyFollow->noteOn (note, sampleOffset, velocity);

    // chooseVoice reads these on the next note-on: the held flag keeps the voice from being taken
    // as free, and the counter, raised before use, makes it the youngest.
    voice->held = true;
    voice->age = ++ageCounter;

    // Announced on this thread (the audio thread for MIDI) without allocating.
    orv::Message started (MessageId::noteStarted);
    started.values[0] = voices.front()->note;
    sendDirect (started);

    ++heldCount;
}

void SynthManager::noteOff (int note, int sampleOffset) noexcept
{
    if (voices.empty())
        return;

    // The note-off goes first because the gate is read after it. If the gate is still open, the
    // voice takes the key follow's current note, otherwise -1. Both callers have checked that
    // keyFollow is not null.
    auto release = [&] (Voice& voice) {
        voice.keyFollow->noteOff (note, sampleOffset);
        voice.note = voice.keyFollow->isGateOpen() ? static_cast<int> (voice.keyFollow->getCurrentNote()) : -1;
    };

    const int voicing = voicingParam != nullptr ? voicingParam->getIndex() : 0;
    if (voicing != 0)
    {
        for (auto& voice : voices)
            if (voice->note == note && voice->keyFollow != nullptr)
            {
                voice->held = false;
                release (*voice);
            }
        return;
    }

    auto& voice = *voices.front();
    // A note-off for a key the voice does not hold stops here, so it cannot lower the held count.
    if (voice.keyFollow == nullptr || ! voice.keyFollow->isNoteHeld (note))
        return;

    release (voice);
    // The count before the decrement decides. With two keys down, the first release sees 2 and
    // keeps the voice held; the second sees 1 and frees it.
    const int before = heldCount--;
    if (before <= 1)
        voice.held = false;
}

bool SynthManager::queueKeyboardNote (bool isNoteOn, int note, float velocity) noexcept
{
    const auto scope = keyboardFifo.write (1);
    // With the queue full nothing is written, and the caller learns that the key was not taken.
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;

    // The slot is filled while the write scope is open. The scope's end, on return, is what makes
    // it visible to the reader, so the audio thread cannot see a half-written note.
    keyboardNotes[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { isNoteOn, note, velocity };
    return true;
}

void SynthManager::drainKeyboardNotes() noexcept
{
    for (;;)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        // This only looks at the next entry. It leaves the queue at finishedRead, after it has
        // been played, so an early return keeps it first in line for the next call.
        keyboardFifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            return;

        const auto& k = keyboardNotes[(size_t) (size1 > 0 ? start1 : start2)];
        // Only a note-on waits. Its own note-off stands behind it in the queue and so cannot
        // overtake it.
        if (k.isNoteOn && isInShortestGate())
            return; // the tap before it plays out first

        if (k.isNoteOn)
            noteOn (0, k.note, 0, k.velocity);
        else
            noteOff (k.note, 0);
        keyboardFifo.finishedRead (1);
    }
}

bool SynthManager::isShortNotePending() const noexcept
{
    for (const auto& voice : voices)
        if (voice->keyFollow != nullptr && voice->keyFollow->isShortNotePending())
            return true;
    return false;
}

bool SynthManager::isInShortestGate() const noexcept
{
    for (const auto& voice : voices)
        if (voice->keyFollow != nullptr && voice->keyFollow->isInShortestGate())
            return true;
    return false;
}

void SynthManager::processGraph (AudioGraph::Level& level, int numSamples, bool active) noexcept
{
    // Relaxed order is enough, as the flag stands alone and publishes no other data.
    voiceSounding.store (active, std::memory_order_relaxed);
    // One read section over the level: the modules' input summing nests inside it.
    const Node::ReadSection reading;
    for (int g = 0; g < level.getNumGroups(); ++g)
        for (auto& module : level.getGroup (g)->modules)
        {
            const bool enabled = module->isEnabled();
            // Marked before the skip below, so a skipped module is told its state too.
            module->markTurn (enabled);
            // A switched-off effect's outputs go only where disabled sources are skipped.
            module->skippedThisPass = ! enabled && module->isSkippedWhileDisabled();
            if (module->skippedThisPass)
                continue;
            const int factor = module->getOversamplingFactor();
            // Oversampled modules count in their own rate: 32 samples at factor 4 give 128. A
            // factor below 1 leaves the count as it is.
            const int n = factor >= 1 ? numSamples * factor : numSamples;
            // An inactive level still visits its modules, through the bypassed path, so enabled
            // modules are not simply left out.
            if (active && enabled)
                module->process (n);
            else
                module->processBypassed (n);
        }
}

void SynthManager::resetVoices() noexcept
{
    heldCount = 0;
    voiceSounding.store (false, std::memory_order_relaxed);
    for (auto& voice : voices)
    {
        // The casts give the list one element type. A null pointer stays null through them and is
        // passed over.
        for (ModuleBase* m : { static_cast<ModuleBase*> (voice->keyFollow), static_cast<ModuleBase*> (voice->env1),
                               static_cast<ModuleBase*> (voice->env2), static_cast<ModuleBase*> (voice->env3) })
            if (m != nullptr)
                m->resetVoice();
        voice->held = false;
    }
}

bool SynthManager::isFirstVoiceActive() const noexcept
{
    return ! voices.empty() && voices.front()->isActive();
}

//==============================================================================
float SynthManager::getModuleValue (const juce::String& path)
{
    // The path is split in two: one part finds the module, the other names the value within it.
    auto* module = graph.getModule (ParamHelpers::getModuleID (path));
    return module != nullptr ? module->getValue (ParamHelpers::getShortParamID (path)) : 0.0f;
}

orv::AudioBuffer* SynthManager::getOutputBuffer (const juce::String& portId)
{
    auto* module = graph.getModule (ParamHelpers::getModuleID (portId));
    return module != nullptr ? module->getOutput (ParamHelpers::getShortParamID (portId)) : nullptr;
}

void SynthManager::setParameterById (ParamManager& params, const juce::String& paramID, float normalisedValue)
{
    if (auto* p = params.getParameter (paramID))
    {
        // The gesture pair tells the host where the edit begins and ends, so the change arrives as
        // one complete edit.
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalisedValue);
        p->endChangeGesture();
    }
}

void SynthManager::setPhaseLockEngines (bool on, juce::ValueTree* settings)
{
    // phaseLockOn starts as false, so a first call with false would look like no change.
    // phaseLockKnown makes that call reach the modules as well.
    if (! phaseLockKnown || phaseLockOn != on)
    {
        phaseLockKnown = true;
        phaseLockOn = on;

        const float time = on ? 0.005f : 0.0f;
        for (ModuleBase* m : { static_cast<ModuleBase*> (analogOscillator), static_cast<ModuleBase*> (tectraOscillator),
                               static_cast<ModuleBase*> (adsr1), static_cast<ModuleBase*> (adsr2) })
            if (m != nullptr)
                m->setDelayTime (time);

        // ADSR3 stays undelayed whether the lock is on or off.
        if (adsr3 != nullptr)
        {
            adsr3->setDelayTime (0.0f);
            adsr3->setUseDelayedOutput (false);
        }

        // The key follow joins here only: it gets the switch to delayed output but no delay time.
        for (ModuleBase* m : { static_cast<ModuleBase*> (analogOscillator), static_cast<ModuleBase*> (tectraOscillator),
                               static_cast<ModuleBase*> (adsr1), static_cast<ModuleBase*> (adsr2),
                               static_cast<ModuleBase*> (keyFollow) })
            if (m != nullptr)
                m->setUseDelayedOutput (on);
    }

    // Written even when the modules already had this setting, so the stored option matches the
    // last call that passed settings.
    if (settings != nullptr)
        settings->setProperty ("phaseLockEnginesOn", on, nullptr);
}

void SynthManager::paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    // The hidden envelope follows the amplitude envelope's release. Notified, so the
    // parameter tree (and a saved state) always holds what the envelope uses.
    if (parameter == adsr1Release && adsr4Release != nullptr && adsr4Release->getValue() != normalisedValue)
        adsr4Release->setValueNotifyingHost (normalisedValue);
}

void SynthManager::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::presetApplied:
        case MessageId::defaultPresetLoaded:
        case MessageId::presetLoadJobDone:
        case MessageId::stateRestored:
        case MessageId::presetFileLoaded:
            // A loaded preset or state may carry its own values for the hidden envelope, so they
            // are overwritten once loading has ended. The release is copied from ADSR1 here rather
            // than reset to 0.5.
            setParameterById (params, "synth0-voice0-ADSR4-attack", 0.0f);
            setParameterById (params, "synth0-voice0-ADSR4-decay", 0.0f);
            setParameterById (params, "synth0-voice0-ADSR4-sustain", 1.0f);
            setParameterById (params, "synth0-voice0-ADSR4-level", 1.0f);
            if (adsr1Release != nullptr)
                setParameterById (params, "synth0-voice0-ADSR4-release", adsr1Release->getValue());
            break;

        case MessageId::presetLoadStarted:
            // The old sample goes at the start of the load, so a preset without one does not keep
            // playing it.
            emptySampler();
            break;

        default:
            break;
    }
}

//==============================================================================
void SynthManager::emptySampler()
{
    if (samples != nullptr)
        samples->stopPreview();
    // The flag drops before the sampler lets its data go; setSample raises it only after the new
    // data is in.
    if (! voices.empty())
        voices.front()->hasSample = false;
    if (sampler != nullptr)
        sampler->clearSample();
    removeSampleState();
    if (samples != nullptr)
    {
        samples->sampleNotFound = false;
        samples->missingSampleUuid.clear();
    }
}

bool SynthManager::setSample (orv::Sample* sample, bool fromState)
{
    if (samples != nullptr)
        samples->stopPreview();
    // The preview has stopped by now even if there is nothing to set.
    if (sample == nullptr || sampler == nullptr)
        return false;

    if (! voices.empty())
        voices.front()->sampleUuid = sample->descriptor.uuid;

    sampler->setSample (*sample); // replaced under the sampler's lock
    if (! voices.empty())
        voices.front()->hasSample = true;
    if (samples != nullptr)
        samples->waveformRange = {};

    auto* changed = new orv::Message (MessageId::sampleChanged);
    changed->values[0] = sample->descriptor.uuid;

    // A sample that comes from the state is already described there, so the tree is left alone.
    // One chosen otherwise replaces all children, which leaves a single Sample entry. A midiNote
    // text without a number is stored as 0.
    if (fromState)
    {
        sendMessage (changed, postedToBoth);
    }
    else
    {
        state.removeAllChildren (nullptr);
        writeSampleState (sample->descriptor.name, sample->descriptor.uuid, sample->descriptor.midiNote.getIntValue());
        sendMessage (changed, direct);
    }
    return true;
}

void SynthManager::loadSampleByUuid (const juce::String& uuid, int rootNote, bool fromState)
{
    if (samples == nullptr)
        return;

    // A uuid without a row must not leave an earlier missing sample named: the panel
    // would act on that sample.
    samples->sampleNotFound = false;
    samples->missingSampleUuid.clear();
    const int index = samples->getIndexForUuid (uuid);
    // Two failures lead to the same message: no row for the uuid, which also sets sampleNotFound,
    // and a row whose sample could not be created, which does not set it here.
    auto sample = index >= 0 ? samples->createSampleAt (index) : nullptr;
    if (index < 0)
        samples->sampleNotFound = true;

    if (sample == nullptr)
    {
        sendDirect (orv::Message (MessageId::sampleMissing));
        return;
    }

    // Must come before setSample, so that the sampler receives the sample with this root. The
    // value -1 keeps the sample's own.
    if (rootNote != -1)
        sample->setRootNote (rootNote);

    // The raw pointer is used first, since the move on the next line leaves this one empty.
    setSample (sample.get(), fromState);
    samples->makeCurrent (std::move (sample), index);
}

bool SynthManager::loadSampleByIndex (int index)
{
    if (samples == nullptr)
        return false;

    auto sample = samples->createSampleAt (index);
    if (sample == nullptr)
    {
        sendDirect (orv::Message (MessageId::sampleMissing));
        return false;
    }

    // Not from the state, so the Sample entry is rewritten to match the choice.
    setSample (sample.get(), false);
    samples->makeCurrent (std::move (sample), index);
    return true;
}

void SynthManager::clearSample()
{
    // emptySampler sends no message itself, so its other callers stay silent and only this one
    // announces the removal.
    emptySampler();
    sendDirect (orv::Message (MessageId::sampleCleared));
}

void SynthManager::setSampleRootNote (int noteInOctave, int octave)
{
    if (samples == nullptr || samples->currentSample == nullptr)
        return;

    // Octave -1 starts at note 0: C in octave 4 gives 0 + 48 + 12 = 60, and A in octave 4 gives
    // 69.
    const int root = noteInOctave + 12 * octave + 12;
    samples->currentSample->setRootNote (root);
    if (sampler != nullptr)
        sampler->setRootNote (root);

    auto child = state.getChildWithName ("Sample");
    // Only an existing entry is updated; none is created for a sample the state does not name.
    if (child.isValid())
        child.setProperty ("note", root, nullptr);
}

void SynthManager::writeSampleState (const juce::String& name, const juce::String& uuid, int note)
{
    juce::ValueTree child ("Sample");
    child.setProperty ("name", name, nullptr);
    child.setProperty ("uuid", uuid, nullptr);
    child.setProperty ("note", note, nullptr);
    // Appended without a search for an earlier entry, so a caller that wants just one removes the
    // old one first, as setSample does.
    state.appendChild (child, nullptr);
}

void SynthManager::removeSampleState()
{
    auto child = state.getChildWithName ("Sample");
    if (child.isValid())
        state.removeChild (child, nullptr);
}

void SynthManager::stateAboutToChange (const juce::ValueTree&)
{
    // Clears the sampler and the old Sample entry but leaves currentSample in place, which lets
    // stateChanged use it again.
    emptySampler();
}

void SynthManager::stateChanged (const juce::ValueTree& newState)
{
    for (const auto& child : newState)
    {
        const auto uuid = child["uuid"].toString();
        // A state without a note gives -1, which leaves the sample's own root note in force.
        const int note = child.hasProperty ("note") ? static_cast<int> (child["note"]) : -1;
        auto* current = samples != nullptr ? samples->currentSample.get() : nullptr;

        // The sample already loaded is handed to the sampler again without being created anew. An
        // empty uuid never matches and takes the other path.
        if (current != nullptr && uuid.isNotEmpty() && current->descriptor.uuid == uuid)
        {
            if (note != -1)
                current->setRootNote (note);
            samples->sampleNotFound = false;
            samples->missingSampleUuid.clear();
            // Passing true on both paths keeps setSample from removing children of the state while
            // this loop may be walking them.
            setSample (current, true);
        }
        else
        {
            loadSampleByUuid (uuid, note, true);
        }
    }
}
