#include "PresetManager.h"

#include "GuardedImageReader.h"
#include "shared/files/GuardedXmlReader.h"
#include "PresetFileNames.h"
#include "PresetLoadJob.h"
#include "shared/files/SafePaths.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"
#include "BinaryData.h"
#include "shared/identifiers/BlobIDs.h"

#include <algorithm>
#include <iostream>

namespace
{
const char* const tectraParameterIds[] = { "synth0-voice0-TectraOscillator1-phase_opt",
                                           "synth0-voice0-TectraOscillator1-soft_clip" };

void log (const juce::String& text)
{
    std::cerr << "Presets: " << text << "\n";
}

juce::File presetsFolder()
{
    return FileManager::getInstance()->presetsFolder;
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}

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

PresetManager::PresetManager()
{
    addListener (this, true);
    enableAudioThreadPosting();
}

PresetManager::~PresetManager()
{
    loadPool.removeAllJobs (true, 5000);
    stopTimer();
    listenToTectraParameters (false);
    removeListener (this);
}

void PresetManager::setEngine (const Engine& engineToUse)
{
    engine = engineToUse;
    for (size_t k = 0; k < tectraParameters.size(); ++k)
        tectraParameters[k] = engine.params != nullptr ? engine.params->getParameter (tectraParameterIds[k]) : nullptr;
}

void PresetManager::initialise()
{
    scanPresetFolder();
    updateFilteredList();

    std::unique_ptr<Preset> first;
    for (const auto& pack : filteredPacks)
        if (! pack->presets.empty())
        {
            first = readPresetFile (pack->presets.front()->presetFile);
            break;
        }

    // The start-up preset is applied at once: the processor is complete before any
    // host call. A first preset that cannot be read gives way to the default preset.
    beginPresetLoad();
    if (first != nullptr && first->isReadable() && Preset::isApplicable (first->state))
    {
        adoptLibraryFileAndFlag (*first);
        setCurrentPreset (std::move (first));
        updateCurrentPack();
        updateCurrentFilteredPack();
    }
    else
    {
        makeDefaultPresetCurrent();
    }
    applyCurrentAndEnd();
    startTimer (100);
}

//==============================================================================
void PresetManager::scanPresetFolder()
{
    allPacks.clear();

    // Links to folders are not followed: one pointing back up would make the scan endless.
    auto folders = presetsFolder().findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no);
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return naturalLess (a.getFileName(), b.getFileName()); });

    for (const auto& folder : folders)
    {
        if (folder.isSymbolicLink())
        {
            reportOnce (folder, "did not follow the link", "links to folders are not scanned");
            continue;
        }

        auto pack = std::make_shared<PresetPack> (folder, false);
        if (! pack->loaded)
            continue;
        if (pack->getReadProblem().isNotEmpty())
            reportOnce (folder.getChildFile ("pack.xml"), "cannot read", pack->getReadProblem());

        auto files = folder.findChildFiles (juce::File::findFiles, true, "*" + PresetFileNames::extension,
                                            juce::File::FollowSymlinks::no);
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return naturalLess (a.getFileName(), b.getFileName()); });
        for (const auto& file : files)
        {
            auto preset = std::make_shared<Preset> (file);
            if (! preset->isReadable())
                reportOnce (file, "cannot read", preset->getReadProblem());
            pack->presets.push_back (std::move (preset));
        }
        allPacks.push_back (std::move (pack));
    }

    std::sort (allPacks.begin(), allPacks.end(), [] (const auto& a, const auto& b) { return a->name < b->name; });
}

juce::Result PresetManager::saveFailed (const juce::String& why)
{
    GuardedXmlReader::report ("save failed", why);
    return juce::Result::fail (why);
}

void PresetManager::reportOnce (const juce::File& file, const juce::String& what, const juce::String& why)
{
    // Every scan meets the same damaged files again; each is reported once.
    if (reportedFiles.insert (file.getFullPathName() + "\n" + why).second)
        GuardedXmlReader::report (what + " " + file.getFullPathName(), why);
}

void PresetManager::updateFilteredList()
{
    filteredPacks.clear();

    for (const auto& pack : allPacks)
    {
        if (! isPackSelected (pack->name) || pack->presets.empty())
            continue;

        auto copy = PresetPack::createFilteredCopy (*pack);
        for (const auto& preset : pack->presets)
            if ((! showFavouritesOnly || preset->isFavorited())
                && (searchText.isEmpty() || preset->getName().containsIgnoreCase (searchText)))
                copy->presets.push_back (preset);

        if (! copy->presets.empty())
            filteredPacks.push_back (std::move (copy));
    }

    std::sort (filteredPacks.begin(), filteredPacks.end(), [] (const auto& a, const auto& b) { return a->name < b->name; });

    updateCurrentFilteredPack();
    sendActionMessage ("PresetManager::updateFilteredList");
    sendDirect (orv::Message (MessageId::presetListChanged));
}

bool PresetManager::isPackSelected (const juce::String& packName) const
{
    return selectedPackNames.empty()
           || std::find (selectedPackNames.begin(), selectedPackNames.end(), packName) != selectedPackNames.end();
}

void PresetManager::deselectPack (const juce::String& packName)
{
    const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), packName);
    if (found != selectedPackNames.end())
        selectedPackNames.erase (found);
    updateFilteredList();
}

std::shared_ptr<Preset> PresetManager::findPresetByUuid (const juce::String& uuid) const
{
    for (const auto& pack : allPacks)
        for (const auto& preset : pack->presets)
            if (preset->getUuid() == uuid)
                return preset;
    return {};
}

void PresetManager::updateCurrentPack()
{
    const auto current = getCurrentPreset();
    if (current == nullptr)
        return;

    const auto uuid = current->getUuid();
    for (const auto& pack : allPacks)
        for (const auto& preset : pack->presets)
            if (preset->getUuid() == uuid)
            {
                currentPack = pack; // the last pack holding it wins
                break;
            }
}

void PresetManager::updateCurrentFilteredPack()
{
    const auto current = getCurrentPreset();
    if (current == nullptr)
        return;

    currentPackIndex = -1;
    currentPresetIndex = -1;
    const auto uuid = current->getUuid();
    for (size_t p = 0; p < filteredPacks.size() && currentPackIndex < 0; ++p)
        for (size_t i = 0; i < filteredPacks[p]->presets.size(); ++i)
            if (filteredPacks[p]->presets[i]->getUuid() == uuid)
            {
                currentPackIndex = (juce::int64) p;
                currentPresetIndex = (juce::int64) i;
                currentPack = filteredPacks[p];
                break;
            }

    pendingPackIndex = currentPackIndex.load();
    pendingPresetIndex = currentPresetIndex.load();
}

juce::File PresetManager::getPresetFile (const juce::String& presetName, const juce::String& packName)
{
    const auto fileName = PresetFileNames::toPresetFileName (presetName);
    const auto packFolderName = PresetFileNames::toSafeName (packName);
    if (fileName.isEmpty() || packFolderName.isEmpty())
        return {};

    const auto root = presetsFolder();
    const auto file = root.getChildFile (packFolderName).getChildFile (fileName);
    return PresetFileNames::isInside (file, root) ? file : juce::File();
}

juce::String PresetManager::getPresetName (const Preset* preset)
{
    return preset != nullptr ? preset->getName() : juce::String ("no preset loaded");
}

juce::String PresetManager::getPresetPackName (const Preset& preset)
{
    return preset.getPack();
}

//==============================================================================
void PresetManager::selectPreset (int packIndex, int presetIndex, bool deferred)
{
    const juce::ScopedLock lock (loadLock); // a restore on another thread takes the choice over whole
    if (selectionPending.load())
    {
        // A choice waits for an audio callback that has stopped: load it here.
        if (audioIsRunning != nullptr && audioIsRunning())
            return;
        if (selectionPending.exchange (false) && beginPresetLoad())
            startDeferredLoad (false);
        return;
    }

    if (packIndex < 0 || presetIndex < 0 || (size_t) packIndex >= filteredPacks.size()
        || (size_t) presetIndex >= filteredPacks[(size_t) packIndex]->presets.size())
        return;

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

    if (audioIsRunning != nullptr && audioIsRunning())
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

//==============================================================================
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

//==============================================================================
juce::Result PresetManager::setPresetFavorited (Preset* preset, bool favourite)
{
    if (preset == nullptr)
        return juce::Result::fail ("No preset");

    const auto library = findPresetByUuid (preset->getUuid());
    if (library == nullptr)
        return juce::Result::fail ("The preset is not in the library");

    const bool written = library->setFavorited (favourite);
    if (const auto current = getCurrentPreset(); current != nullptr && current->getUuid() == library->getUuid())
        current->state.setProperty ("favorited", favourite, nullptr);

    updateFilteredList();
    return written ? juce::Result::ok()
                   : juce::Result::fail ("Could not write " + library->presetFile.getFullPathName());
}

juce::Result PresetManager::renamePreset (Preset& preset, const juce::String& newName)
{
    if (PresetFileNames::toPresetFileName (newName).isEmpty())
        return juce::Result::fail ("The name \"" + newName + "\" cannot be used");

    const auto oldFile = preset.presetFile;
    const bool renamed = preset.rename (newName);
    if (! renamed && preset.presetFile == oldFile)
        return juce::Result::fail ("Could not rename the preset: is there another one of that name?");

    if (const auto current = getCurrentPreset(); current != nullptr && current->getUuid() == preset.getUuid())
    {
        current->presetFile = preset.presetFile;
        current->state.setProperty ("name", preset.getName(), nullptr);
    }

    scanPresetFolder();
    updateFilteredList();
    return renamed ? juce::Result::ok() : juce::Result::fail ("Renamed, but could not rewrite " + preset.presetFile.getFullPathName());
}

juce::Result PresetManager::renamePack (std::shared_ptr<PresetPack> pack, const juce::String& newName)
{
    if (pack == nullptr)
        return juce::Result::fail ("No pack");

    const auto displayName = newName.trim();
    const auto folderName = PresetFileNames::toSafeName (displayName);
    if (folderName.isEmpty())
        return juce::Result::fail ("The name \"" + newName + "\" cannot be used");

    const auto newFolder = pack->folder.getSiblingFile (folderName);
    if (! PresetFileNames::isInside (newFolder, presetsFolder()))
        return juce::Result::fail ("The pack is not in the presets folder");

    if (newFolder != pack->folder && (newFolder.exists() || ! pack->folder.moveFileTo (newFolder)))
        return juce::Result::fail ("A folder named \"" + folderName + "\" exists already, or the pack could not be moved");

    const auto oldName = pack->name;
    pack->folder = newFolder;
    pack->name = displayName;
    pack->state.setProperty ("name", displayName, nullptr);
    const bool written = pack->saveManifest();

    if (isPackSelected (oldName))
    {
        const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), oldName);
        if (found != selectedPackNames.end())
            selectedPackNames.erase (found);
        if (std::find (selectedPackNames.begin(), selectedPackNames.end(), displayName) == selectedPackNames.end())
            selectedPackNames.push_back (displayName);
    }

    scanPresetFolder();
    // The current preset follows its file to the new folder.
    if (const auto current = getCurrentPreset())
        if (const auto library = findPresetByUuid (current->getUuid()); library != nullptr && current->getUuid().isNotEmpty())
        {
            current->presetFile = library->presetFile;
            current->state.setProperty ("pack", library->getPack(), nullptr);
        }
    updateCurrentPack();
    updateFilteredList();
    sendActionMessage ("PresetManager::renamedPack");

    return written ? juce::Result::ok() : saveFailed ("Could not write the pack's manifest in " + displayName);
}

juce::Result PresetManager::savePreset (const juce::String& name, const juce::String& packName, bool replaceExisting)
{
    auto file = getPresetFile (name, packName);
    if (file == juce::File())
        return juce::Result::fail ("The name cannot be used for a preset or pack");

    // Presets name their pack after the folder without its extension ("Vol.2" gives
    // "Vol"): save into the folder of the pack that carries that name.
    if (! file.getParentDirectory().isDirectory())
        for (const auto& pack : allPacks)
            if (pack->folder.getFileNameWithoutExtension() == packName)
            {
                file = pack->folder.getChildFile (file.getFileName());
                break;
            }

    const auto folder = file.getParentDirectory();
    if (! folder.getChildFile ("pack.xml").existsAsFile())
    {
        if (! FileManager::createFolder (folder))
            return juce::Result::fail ("Could not make the pack folder " + folder.getFullPathName()); // reported there
        PresetPack made (folder, true);
        if (! folder.getChildFile ("pack.xml").existsAsFile())
            return saveFailed ("Could not write the pack's manifest " + folder.getChildFile ("pack.xml").getFullPathName());
    }

    return writeCurrentState (file, replaceExisting);
}

juce::Result PresetManager::savePresetInPack (const juce::String& name, const PresetPack& pack, bool replaceExisting)
{
    const auto fileName = PresetFileNames::toPresetFileName (name);
    if (fileName.isEmpty())
        return juce::Result::fail ("The name cannot be used for a preset");

    const auto file = pack.folder.getChildFile (fileName);
    if (! SafePaths::isInside (file, presetsFolder()) || ! pack.folder.isDirectory()
        || ! pack.folder.getChildFile ("pack.xml").existsAsFile())
        return juce::Result::fail ("The pack is not in the presets folder");

    return writeCurrentState (file, replaceExisting);
}

juce::Result PresetManager::writeCurrentState (const juce::File& file, bool replaceExisting)
{
    const auto folder = file.getParentDirectory();
    auto preset = createPresetFromCurrentState (file.getFileNameWithoutExtension(), folder.getFileNameWithoutExtension());
    if (file.exists())
    {
        const Preset existing (file);
        if (existing.getUuid() != preset->getUuid() && ! replaceExisting)
            return juce::Result::fail ("A preset named \"" + preset->getName() + "\" exists already in this pack");
    }

    if (! preset->saveToFile (file))
        return saveFailed ("Could not write " + file.getFullPathName());

    // The saved preset is the current one now; its parameters stay the live state.
    if (const auto current = getCurrentPreset())
    {
        for (const auto* key : { "name", "uuid", "pack", "favorited" })
            current->state.setProperty (key, preset->state[key], nullptr);
        current->presetFile = file;
    }

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    return juce::Result::ok();
}

juce::Result PresetManager::createPack (const juce::String& name)
{
    const auto folderName = PresetFileNames::toSafeName (name);
    if (folderName.isEmpty())
        return juce::Result::fail ("The name \"" + name + "\" cannot be used for a pack");

    const auto root = presetsFolder();
    const auto folder = root.getChildFile (folderName);
    if (! SafePaths::isInside (folder, root))
        return juce::Result::fail ("The pack would not be in the presets folder");

    if (! folder.isDirectory() && ! FileManager::createFolder (folder))
        return saveFailed ("Could not make the pack folder " + folder.getFullPathName());

    if (! folder.getChildFile ("pack.xml").existsAsFile())
    {
        PresetPack made (folder, true);
        if (! folder.getChildFile ("pack.xml").existsAsFile())
            return saveFailed ("Could not write the pack's manifest in " + folder.getFullPathName());
    }

    scanPresetFolder();
    updateFilteredList();
    sendActionMessage ("PresetManager::createNewPack");
    return juce::Result::ok();
}

juce::Result PresetManager::deletePack (const std::shared_ptr<PresetPack>& pack)
{
    if (pack == nullptr)
        return juce::Result::fail ("No pack");

    const auto root = presetsFolder();
    const auto folder = pack->folder;
    if (! SafePaths::isInside (folder, root) || ! folder.isDirectory() || folder.isSymbolicLink())
        return juce::Result::fail ("The pack's folder is not in the presets folder");

    const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), pack->name);
    if (found != selectedPackNames.end())
        selectedPackNames.erase (found);

    const bool trashed = moveFolderToTrash != nullptr && moveFolderToTrash (folder);
    if (! trashed && folder.exists())
        folder.deleteRecursively (false);
    const bool gone = ! folder.exists();

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    if (! gone)
        return saveFailed ("Could not delete the pack folder " + folder.getFullPathName());

    sendActionMessage ("PresetManager::deletedPack");
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (const Preset& preset)
{
    const auto file = preset.presetFile;
    if (file == juce::File() || ! SafePaths::isInside (file, presetsFolder()) || ! SafePaths::isRegularFile (file)
        || file.isSymbolicLink() || ! file.hasFileExtension (PresetFileNames::extension))
        return juce::Result::fail ("The preset has no file in the presets folder");

    const bool deleted = file.deleteFile();
    scanPresetFolder();
    updateFilteredList();
    return deleted ? juce::Result::ok() : saveFailed ("Could not delete " + file.getFullPathName());
}

juce::Result PresetManager::setPackImage (const std::shared_ptr<PresetPack>& pack, const juce::File& picture)
{
    if (pack == nullptr || ! SafePaths::isInside (pack->folder, presetsFolder()) || ! pack->folder.isDirectory())
        return juce::Result::fail ("The pack is not in the presets folder");

    if (! SafePaths::isRegularFile (picture))
        return juce::Result::fail ("The picture is not a file");
    const auto image = GuardedImageReader::loadFrom (picture);
    if (image.isNull())
        return juce::Result::fail ("The picture could not be read");

    juce::String problem;
    for (const auto* baseName : { "pack_square", "pack_rectangle" })
    {
        const auto target = pack->folder.getChildFile (juce::String (baseName) + ".png");
        if (! SafePaths::isInside (target, presetsFolder())
            || ! SafePaths::copyRegularFile (picture, target, SafePaths::maxCopyBytes, problem))
            return saveFailed ("Could not copy the picture into " + pack->folder.getFullPathName() + ": " + problem);

        // The pack finds the last picture of a name; only the new one may be left.
        for (const auto* other : { ".jpg", ".jpeg" })
            pack->folder.getChildFile (juce::String (baseName) + other).deleteFile();
    }

    pack->loadPackImages();
    juce::Result result = juce::Result::ok();
    if (const auto& square = pack->squareImage; square.isValid())
    {
        const auto pixel = square.getPixelAt (square.getWidth() - 1, juce::jmin (1, square.getHeight() - 1));
        pack->state.setProperty ("color", juce::String::toHexString ((int) pixel.getARGB()), nullptr);
        if (! pack->saveManifest())
            result = saveFailed ("Could not write the pack's manifest in " + pack->folder.getFullPathName());
    }

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    return result;
}

juce::ValueTree PresetManager::getCurrentPackBlobConfig() const
{
    if (getCurrentPreset() == nullptr || currentPack == nullptr)
        return {};
    return findBlobConfigChild (*currentPack);
}

bool PresetManager::saveBlobConfigToPack (const juce::String& packName, const juce::ValueTree& blobConfig)
{
    if (! blobConfig.isValid())
        return false;

    const auto found = std::find_if (allPacks.begin(), allPacks.end(), [&] (const auto& p) { return p->name == packName; });
    if (found == allPacks.end())
        return false;

    auto& pack = **found;
    replacePackBlobConfig (pack, blobConfig);
    const bool written = pack.saveManifest();
    if (! written)
        saveFailed ("Could not write the pack's manifest in " + pack.folder.getFullPathName());

    for (const auto& copy : filteredPacks)
        if (copy->name == packName)
            replacePackBlobConfig (*copy, blobConfig);
    if (currentPack != nullptr && currentPack.get() != &pack && currentPack->name == packName)
        replacePackBlobConfig (*currentPack, blobConfig);
    return written;
}

void PresetManager::replacePackBlobConfig (PresetPack& pack, const juce::ValueTree& blobConfig)
{
    for (int i = pack.state.getNumChildren(); --i >= 0;)
        if (pack.state.getChild (i).hasType ("BLOB_CONFIG"))
            pack.state.removeChild (i, nullptr);
    pack.state.appendChild (blobConfig.createCopy(), nullptr);
}

//==============================================================================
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

std::unique_ptr<Preset> PresetManager::createPresetFromCurrentState (const juce::String& name,
                                                                     const juce::String& pack) const
{
    auto result = std::make_unique<Preset>();
    auto uuid = juce::Uuid().toString();
    bool favorited = false;

    if (const auto current = getCurrentPreset(); current != nullptr && current->getName() == name && current->getPack() == pack)
    {
        uuid = current->getUuid();
        favorited = current->isFavorited();
    }

    result->state.setProperty ("name", name, nullptr);
    result->state.setProperty ("uuid", uuid, nullptr);
    result->state.setProperty ("pack", pack, nullptr);
    result->setFavorited (favorited);

    if (engine.params != nullptr)
        result->state.appendChild (engine.params->getValueTreeState().copyState(), nullptr);
    for (XMLProvider* owner : { static_cast<XMLProvider*> (engine.nodes), static_cast<XMLProvider*> (engine.effects),
                                static_cast<XMLProvider*> (engine.macros), static_cast<XMLProvider*> (engine.synth) })
        if (owner != nullptr)
        {
            const juce::ScopedLock lock (owner->stateLock);
            result->state.appendChild (owner->state.createCopy(), nullptr);
        }
    return result;
}

juce::ValueTree PresetManager::createPresetFromCurrentState() const
{
    const juce::ScopedLock lock (loadLock); // never half of an apply
    juce::String name, pack;
    if (const auto current = getCurrentPreset())
    {
        const juce::ScopedLock presetLock (current->stateLock);
        name = current->getName();
        pack = current->getPack();
    }
    return createPresetFromCurrentState (name, pack)->state;
}

//==============================================================================
void PresetManager::listenToTectraParameters (bool listen)
{
    if (listen == listeningToTectra)
        return;
    listeningToTectra = listen;
    for (auto* parameter : tectraParameters)
        if (parameter != nullptr)
        {
            if (listen)
                parameter->addListener (this);
            else
                parameter->removeListener (this);
        }
}

void PresetManager::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread included: only note the change.
    for (size_t k = 0; k < tectraParameters.size(); ++k)
        if (tectraParameters[k] != nullptr && tectraParameters[k]->getParameterIndex() == parameterIndex)
        {
            tectraValues[k] = newValue;
            tectraChanged[k] = true;
        }
}

void PresetManager::timerCallback()
{
    // A load on another thread writes the changes itself when it begins.
    const juce::ScopedTryLock lock (loadLock);
    if (lock.isLocked() && ! presetLoading.load())
        writeTectraChanges();
}

void PresetManager::writeTectraChanges()
{
    const auto current = getCurrentPreset();
    for (size_t k = 0; k < tectraParameters.size(); ++k)
    {
        if (! tectraChanged[k].exchange (false) || current == nullptr || tectraParameters[k] == nullptr)
            continue;

        // Only a library preset's file is updated; one that no longer reads is left alone.
        const auto library = findPresetByUuid (current->getUuid());
        if (library == nullptr || current->getUuid().isEmpty())
            continue;

        const auto id = tectraParameters[k]->getParameterID();
        const auto value = tectraParameters[k]->convertFrom0to1 (tectraValues[k].load());
        if (! Preset::writeParamToFile (library->presetFile, id, value))
            log ("cannot write " + library->presetFile.getFullPathName());
    }
}
