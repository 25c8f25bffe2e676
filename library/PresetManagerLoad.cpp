#include "PresetManager.h"

#include "PresetLoadJob.h"
#include "PresetManagerInternals.h"
#include "shared/files/SafePaths.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"
#include "BinaryData.h"
#include "shared/identifiers/BlobIDs.h"

#include <utility>

namespace
{
// The owner's tree becomes a copy of the preset's part, through the owner's protocol
// (its listeners are told before and after). A missing part empties the owner.
void replaceState (XMLProvider* owner, const juce::ValueTree& preset, const char* type)
{
    if (owner == nullptr)
        return;
    auto part = preset.getChildWithName (type);
    if (! part.isValid())
        part = juce::ValueTree (type);
    if (auto xml = part.createXml())
        owner->setState (*xml);
}

// A new preset holding a copy of the given preset tree.
std::unique_ptr<Preset> presetFromTree (const juce::ValueTree& tree)
{
    auto preset = std::make_unique<Preset>();
    if (auto xml = tree.createXml())
        preset->setState (*xml);
    // A host's state is read like a file: its names are kept to the length of a file name.
    for (const auto* key : { "name", "pack" })
        if (const auto text = preset->state[key].toString(); text.length() > SafePaths::maxNameLength)
            preset->state.setProperty (key, SafePaths::limitName (text), nullptr);
    return preset;
}
} // namespace

void PresetManager::selectPreset (int packIndex, int presetIndex, bool deferred)
{
    const juce::ScopedLock lock (loadLock); // a restore on another thread takes the choice over whole
    if (packIndex < 0 || presetIndex < 0 || (size_t) packIndex >= filteredPacks.size()
        || (size_t) presetIndex >= filteredPacks[(size_t) packIndex]->presets.size())
        return;

    // A choice waiting for the fade-out is taken by the next blocks while audio runs.
    // When the callback has stopped it never will be: the newer click replaces it.
    const bool audioRuns = audioIsRunning != nullptr && audioIsRunning();
    if (selectionPending.load())
    {
        if (audioRuns || ! selectionPending.exchange (false))
            return;
        pendingFile = juce::File();
        pendingTree = {};
        updateCurrentFilteredPack(); // the pending position follows the current preset again
    }

    const auto chosen = filteredPacks[(size_t) packIndex]->presets[(size_t) presetIndex];
    if (const auto current = getCurrentPreset(); current != nullptr && current->getUuid() == chosen->getUuid())
        return;

    if (! deferred)
    {
        if (beginPresetLoad())
            loadPresetFile (chosen->presetFile);
        return;
    }

    // The file is resolved now, on this thread: the audio callback sees only flags.
    auto choose = [&] {
        pendingFile = chosen->presetFile;
        pendingTree = {};
        pendingPackIndex = packIndex;
        pendingPresetIndex = presetIndex;
        currentPack = filteredPacks[(size_t) packIndex];
    };

    if (audioRuns)
    {
        choose();
        selectionPending = true; // last, after the position
    }
    else if (beginPresetLoad())
    {
        choose();
        startDeferredLoad (false); // no fade to wait for
    }
}

void PresetManager::stepPreset (bool forward)
{
    const auto numPacks = (juce::int64) filteredPacks.size();
    if (numPacks == 0)
        return;

    const bool loading = presetLoading.load();
    auto p = juce::jlimit<juce::int64> (0, numPacks - 1, loading ? pendingPackIndex.load() : currentPackIndex.load());
    auto i = loading ? pendingPresetIndex.load() : currentPresetIndex.load();
    auto count = [this] (juce::int64 pack) { return (juce::int64) filteredPacks[(size_t) pack]->presets.size(); };

    if (forward)
    {
        ++i;
        for (juce::int64 hops = 0; i >= count (p) && hops <= numPacks; ++hops)
        {
            p = (p + 1) % numPacks;
            i = 0;
        }
        if (i >= count (p))
            return;
    }
    else
    {
        --i;
        if (i < 0)
        {
            p = (p + numPacks - 1) % numPacks;
            i = count (p) - 1;
        }
        if (i < 0)
            return;
    }

    selectPreset ((int) p, (int) i, true);
}

bool PresetManager::beginPresetLoad()
{
    const juce::ScopedLock lock (loadLock);
    bool expected = false;
    if (! presetLoading.compare_exchange_strong (expected, true))
        return false;

    activeLoad = ++loadCount;
    announceLoadStart (true);
    return true;
}

void PresetManager::announceLoadStart (bool post)
{
    writeTectraChanges();
    listenToTectraParameters (false);
    sendDirect (orv::Message (MessageId::presetLoadStarted));
    if (post)
        sendMessage (new orv::Message (MessageId::presetLoadStarted), posted);
}

void PresetManager::endPresetLoad()
{
    const juce::ScopedLock lock (loadLock);
    activeLoad = 0;
    currentPackIndex = pendingPackIndex.load();
    currentPresetIndex = pendingPresetIndex.load();
    sendMessage (new orv::Message (MessageId::presetApplied), postedAndDirect);
    presetsApplied.fetch_add (1);
    presetLoading = false;
    firstLoadDone = true;
    listenToTectraParameters (true);
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const juce::ScopedLock lock (loadLock);
    auto preset = readPresetFile (file);
    if (preset == nullptr || ! Preset::isApplicable (preset->state))
    {
        refuseLoad ("cannot read " + file.getFullPathName()
                    + (preset != nullptr && preset->getReadProblem().isNotEmpty() ? " (" + preset->getReadProblem() + ")" : juce::String()));
        return false;
    }

    adoptLibraryFileAndFlag (*preset);
    setCurrentPreset (std::move (preset));
    updateCurrentPack();
    updateCurrentFilteredPack();
    postForActiveLoad (MessageId::presetFileLoaded);
    return true;
}

std::unique_ptr<Preset> PresetManager::readPresetFile (const juce::File& file)
{
    return std::make_unique<Preset> (file);
}

bool PresetManager::loadDefaultPreset()
{
    // A load like any other, so that the audio callback renders nothing while the
    // default preset is applied. The current and pending positions stay as they are.
    const juce::ScopedLock lock (loadLock);
    if (! beginPresetLoad())
        return false;

    makeDefaultPresetCurrent();
    postForActiveLoad (MessageId::defaultPresetLoaded);
    return true;
}

void PresetManager::makeDefaultPresetCurrent()
{
    auto preset = std::make_unique<Preset> (getPresetFile ("default.rumx", defaultPackName));
    preset->setState (juce::String::createStringFromData (BinaryData::defaultpreset_rumx,
                                                          BinaryData::defaultpreset_rumxSize));
    if (preset->getPack().isEmpty())
        preset->state.setProperty ("pack", defaultPackName, nullptr);
    setCurrentPreset (std::move (preset));

    for (const auto& pack : allPacks)
        if (pack->name == defaultPackName)
            currentPack = pack;
}

void PresetManager::loadPendingPreset() noexcept
{
    bool expected = false;
    if (! presetLoading.compare_exchange_strong (expected, true))
        return; // a load runs: the choice waits for the next fade-out

    deferredLoadBegun = true;
    if (! postFromAudioThread (MessageId::presetLoadStarted))
    {
        // Nobody would pick the load up: take it back and try again next block, unless
        // a restore took the begun load over meanwhile (the flag is its own then).
        if (deferredLoadBegun.exchange (false))
            presetLoading = false;
        return;
    }
    selectionPending = false;
}

void PresetManager::loadPresetThreadPool (const juce::File& presetFile)
{
    const juce::ScopedLock lock (loadLock);
    const int load = activeLoad;
    loadPool.addJob (new PresetLoadJob (presetFile,
                                        [this, load] (std::unique_ptr<Preset> loaded) {
                                            const juce::ScopedLock completionLock (loadLock);
                                            if (load != activeLoad)
                                                return; // taken over by a restore: the preset goes
                                            loadedPreset = std::move (loaded);
                                            postForActiveLoad (MessageId::presetLoadJobDone);
                                        }),
                     true);
}

void PresetManager::requestPresetLoad (const juce::ValueTree& preset)
{
    const juce::ScopedLock lock (loadLock);
    if (selectionPending.load())
        return;
    pendingTree = preset.createCopy();
    pendingFile = juce::File();
    selectionPending = true;
}

bool PresetManager::restoreState (const juce::ValueTree& tree)
{
    if (! Preset::isApplicable (tree))
        return false;

    auto preset = presetFromTree (tree);

    // The host reads, saves and renders right after this call: the state is applied
    // here, on the caller's thread, and the newest restore wins over any other load.
    const juce::ScopedLock lock (loadLock);
    takeOverLoading();
    activeLoad = ++loadCount;
    announceLoadStart (true);

    adoptLibraryFileAndFlag (*preset);
    setCurrentPreset (std::move (preset));
    updateCurrentPack();
    updateCurrentFilteredPack();
    postForActiveLoad (MessageId::stateRestored); // for listeners; nothing waits for it
    applyCurrentAndEnd();
    return true;
}

void PresetManager::takeOverLoading()
{
    // Under loadLock. Afterwards presetLoading is set for the caller's load: a choice
    // waiting for the fade-out is dropped, and a load that was begun ends here with
    // its message 4 (its later steps find they were taken over and do nothing).
    selectionPending = false;
    bool endOlderLoad = false, announceOlderLoad = false;
    for (;;)
    {
        bool expected = false;
        if (presetLoading.compare_exchange_strong (expected, true))
            break;

        if (activeLoad != 0)
        {
            endOlderLoad = true;
            break;
        }

        if (deferredLoadBegun.exchange (false))
        {
            // Begun by the audio callback and not yet announced on this side.
            endOlderLoad = announceOlderLoad = true;
            break;
        }

        // The audio callback is between taking the flag and noting its load.
        juce::Thread::yield();
    }

    // The listeners of messages 3 and 4 change modules: no block may be rendering.
    waitForRenderToEnd();
    if (announceOlderLoad)
        announceLoadStart (false);
    if (endOlderLoad)
        sendMessage (new orv::Message (MessageId::presetApplied), postedAndDirect);

    activeLoad = 0;
    selectionPending = false;
    pendingFile = juce::File();
    pendingTree = {};
    loadedPreset.reset();
}

void PresetManager::postForActiveLoad (int messageId)
{
    auto* message = new orv::Message (messageId);
    message->values[0] = activeLoad;
    sendMessage (message, posted);
}

bool PresetManager::isForActiveLoad (const orv::Message& message) const
{
    return activeLoad != 0 && message.values[0].isInt() && (int) message.values[0] == activeLoad;
}

bool PresetManager::tryBeginRender() noexcept
{
    // Either this thread sees the load flag, or the applying thread sees this flag and
    // waits for the block to end (both sequentially consistent).
    audioRendering.store (true);
    if (presetLoading.load())
    {
        audioRendering.store (false);
        return false;
    }
    return true;
}

void PresetManager::waitForRenderToEnd()
{
    for (int waited = 0; audioRendering.load() && waited < 1000; ++waited)
        juce::Thread::sleep (1);
}

void PresetManager::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::presetLoadStarted:
        {
            const juce::ScopedLock lock (loadLock);
            if (deferredLoadBegun.exchange (false))
            {
                activeLoad = ++loadCount;
                startDeferredLoad (true);
            }
            break;
        }

        // A step of a load that a restore took over finds another load active (or
        // none) and does nothing: that load has ended already.
        case MessageId::defaultPresetLoaded:
        case MessageId::presetFileLoaded:
        {
            const juce::ScopedLock lock (loadLock);
            if (isForActiveLoad (message))
                applyCurrentAndEnd();
            break;
        }

        case MessageId::presetLoadJobDone:
        {
            const juce::ScopedLock lock (loadLock);
            if (isForActiveLoad (message))
                finishLoad (std::exchange (loadedPreset, nullptr));
            break;
        }

        case MessageId::stateRestored: // applied by restoreState already

        default:
            break;
    }
}

void PresetManager::startDeferredLoad (bool announce)
{
    // Message thread, in a load begun by the audio callback (announced here) or by
    // beginPresetLoad when no audio runs.
    const juce::ScopedLock lock (loadLock);
    if (announce)
        announceLoadStart (false);

    if (pendingTree.isValid())
    {
        const auto tree = std::exchange (pendingTree, {});
        if (! Preset::isApplicable (tree))
        {
            refuseLoad ("refused a preset that is not complete");
            return;
        }
        auto preset = presetFromTree (tree);
        adoptLibraryFileAndFlag (*preset);
        setCurrentPreset (std::move (preset));
        updateCurrentPack();
        updateCurrentFilteredPack();
        applyCurrentAndEnd();
        return;
    }

    if (! pendingFile.existsAsFile())
    {
        refuseLoad ("the chosen preset file is gone: " + pendingFile.getFullPathName());
        return;
    }
    loadPresetThreadPool (pendingFile);
}

void PresetManager::finishLoad (std::unique_ptr<Preset> loaded)
{
    const juce::ScopedLock lock (loadLock);
    if (loaded == nullptr || ! loaded->isReadable() || ! Preset::isApplicable (loaded->state))
    {
        refuseLoad ("cannot read " + (loaded != nullptr ? loaded->presetFile.getFullPathName() : juce::String())
                    + (loaded != nullptr && loaded->getReadProblem().isNotEmpty() ? " (" + loaded->getReadProblem() + ")" : juce::String()));
        return;
    }

    adoptLibraryFileAndFlag (*loaded);
    setCurrentPreset (std::move (loaded));
    updateCurrentPack();
    updateCurrentFilteredPack();
    applyCurrentAndEnd();
}

void PresetManager::applyCurrentAndEnd()
{
    const juce::ScopedLock lock (loadLock);
    if (auto current = getCurrentPreset())
    {
        waitForRenderToEnd();
        applyPreset (*current);
        // The parameter tree lives in this preset's tree from now on. The preset that held
        // it before is let go only now: a restore on the host's thread replaces the current
        // preset while the parameter tree's timer may walk up through its parents.
        if (current->state.getChildWithName ("PARAMS").isValid())
            paramsTreeOwner = std::move (current);
    }
    endPresetLoad();
}

void PresetManager::refuseLoad (const juce::String& why)
{
    // The current sound stays; the pending position follows it again, and the load
    // ends so that the audio never stays silent.
    log (why + "; keeping the current preset");
    const juce::ScopedLock lock (loadLock);
    pendingFile = juce::File();
    updateCurrentFilteredPack();
    endPresetLoad();
}

void PresetManager::setCurrentPreset (std::shared_ptr<Preset> preset)
{
    const juce::ScopedLock lock (currentPresetLock);
    currentPreset = std::move (preset);
}

std::shared_ptr<Preset> PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock lock (currentPresetLock);
    return currentPreset;
}

juce::String PresetManager::getCurrentPresetName() const
{
    const auto current = getCurrentPreset();
    if (current == nullptr)
        return getPresetName (nullptr);
    const juce::ScopedLock lock (current->stateLock);
    return getPresetName (current.get());
}

void PresetManager::adoptLibraryFileAndFlag (Preset& preset)
{
    // A preset of the library: the current preset takes its file and favourite flag.
    if (const auto library = findPresetByUuid (preset.getUuid()); library != nullptr && preset.getUuid().isNotEmpty())
    {
        preset.presetFile = library->presetFile;
        preset.state.setProperty ("favorited", library->isFavorited(), nullptr);
    }
}

void PresetManager::applyPreset (Preset& preset)
{
    const auto tree = preset.state;

    if (engine.params != nullptr)
    {
        // Mappings go first, so that no macro moves a parameter while values change.
        for (auto* macro : { &engine.params->getMacroA(), &engine.params->getMacroB() })
        {
            juce::Array<juce::RangedAudioParameter*> targets;
            for (auto* mapping : macro->getMappings())
                targets.add (mapping->target);
            for (auto* target : targets)
                macro->removeMapping (target);
        }

        auto params = tree.getChildWithName ("PARAMS");
        if (params.isValid())
        {
            auto& state = engine.params->getValueTreeState();
            Preset::completeParams (params, state.processor.getParameters());

            // The preset's own child becomes the live parameter state.
            state.replaceState (params);
            if (state.undoManager != nullptr)
                state.undoManager->clearUndoHistory();
        }
    }

    replaceState (engine.nodes, tree, "CONNS");
    replaceState (engine.effects, tree, "FXSLOTS");
    replaceState (engine.macros, tree, "MACROS");
    replaceState (engine.synth, tree, "SYNTH");
}
