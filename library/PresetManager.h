#pragma once

#include "Preset.h"
#include "PresetPack.h"
#include "engine/processor/MessageBroadcaster.h"
#include "engine/processor/MessageListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class FXManager;
class MacroManager;
class NodeManager;
class ParamManager;
class SynthManager;

/** The preset library and the owner of the current preset.

    Library: the packs below "Presets" (allPacks, sorted by name), the filtered copies
    the browser shows (filteredPacks: pack selection, favourites, search), lookups,
    favourites, saving and renaming of presets and packs, and the pack's blob. List
    changes are announced with the action strings "PresetManager::updateFilteredList"
    and "PresetManager::renamedPack" and with message 6 to the direct listeners.

    Loading: every load is bracketed by beginPresetLoad (presetLoading set, message 3)
    and endPresetLoad (message 4, presetsApplied raised, presetLoading cleared). A
    preset chosen while audio runs is handed to the audio callback (selectionPending):
    it fades out and, once silent, calls loadPendingPreset, which only sets flags and
    posts; the message thread then announces the load and reads the file on the pool
    ("Pool", job "Sample Loader"). When the callback stops before it takes the
    choice, the next choice replaces it and loads at once: the last click wins.
    Presets are applied in the order "PARAMS", "CONNS", "FXSLOTS", "MACROS", "SYNTH",
    under loadLock, while the audio callback renders nothing (tryBeginRender). A preset that cannot be read is refused: the current
    sound stays and the load ends at once.

    A host state (restoreState) is applied before the call returns, on the caller's
    thread. It takes over whatever load waits or runs: a choice waiting for the fade
    is dropped, a begun load ends at once with its message 4 and its preset is never
    applied, so the newest state wins and every begun load ends exactly once.

    Threads: the library and the selection calls run on the message thread;
    loadPendingPreset, tryBeginRender and endRender on the audio thread (allocation-
    and lock-free); restoreState, createPresetFromCurrentState, getCurrentPreset and
    getCurrentPresetName also on the host's thread; the atomics on any thread;
    parameterValueChanged on any thread (it only records the change, the file is
    written on the message thread).
*/
class PresetManager : public orv::MessageBroadcaster,
                      public orv::MessageListener,
                      public juce::ActionBroadcaster,
                      public juce::AudioProcessorParameter::Listener,
                      private juce::Timer
{
public:
    /** The engine's state owners a preset is applied to. */
    struct Engine
    {
        ParamManager* params = nullptr;
        NodeManager* nodes = nullptr;
        FXManager* effects = nullptr;
        MacroManager* macros = nullptr;
        SynthManager* synth = nullptr;
    };

    PresetManager();
    ~PresetManager() override;

    void setEngine (const Engine& engineToUse);

    /** Tells whether audio callbacks arrive; without it a choice loads at once. */
    void setAudioRunningCheck (std::function<bool()> check) { audioIsRunning = std::move (check); }

    /** Removes the temporary files that saves killed part-way left below "Presets"
        (OwnTemporaryFiles), scans the library, builds the filtered list and makes the
        first preset current (or the embedded default preset when no pack holds one),
        applied at once. The scan never lists such a file. */
    void initialise();

    //==============================================================================
    // Library (message thread)

    /** The most packs and presets a scan lists, the first by name; the rest are left
        out, with one line. No library of one instrument holds that many, and each
        costs its reading at every start. */
    static constexpr int maxListedPacks = 1000;
    static constexpr int maxListedPresets = 10000;
    /** The most folders, and the most preset files, a scan walks before it stops. */
    static constexpr int maxWalkedEntries = 4 * maxListedPresets;
    /** What the scan keeps to; lowered by tests. */
    int packBound = maxListedPacks;
    int presetBound = maxListedPresets;

    /** Lists the packs below the presets folder and their presets (a nested pack's also
        belong to the packs around it), each file read once. */
    void scanPresetFolder();
    void updateFilteredList();
    bool isPackSelected (const juce::String& packName) const;
    void deselectPack (const juce::String& packName);
    std::shared_ptr<Preset> findPresetByUuid (const juce::String& uuid) const;
    void updateCurrentPack();
    void updateCurrentFilteredPack();

    /** The file of a preset name in a pack folder below "Presets": both names made safe,
        ".rumx" added unless present. An empty file when either name is unusable. */
    static juce::File getPresetFile (const juce::String& presetName, const juce::String& packName);
    static juce::String getPresetName (const Preset* preset);
    static juce::String getPresetPackName (const Preset& preset);

    //==============================================================================
    // Selecting and loading
    void selectPreset (int packIndex, int presetIndex, bool deferred);
    void stepPreset (bool forward);
    bool beginPresetLoad();
    void endPresetLoad();

    /** Reads a file into the current preset (inside a load begun by the caller) and
        posts message 22, after which it is applied. A file that does not read as a
        preset is refused: the current preset stays and the load ends. */
    bool loadPresetFile (const juce::File& file);
    static std::unique_ptr<Preset> readPresetFile (const juce::File& file);

    /** Makes the embedded default preset current ("New Preset", Shift N). False when a
        load is already running. */
    bool loadDefaultPreset();

    /** Audio thread, output silent: begins the chosen load. No allocation, no lock. */
    void loadPendingPreset() noexcept;

    /** Reads the file on the pool; the message thread applies it and ends the load. */
    void loadPresetThreadPool (const juce::File& presetFile);

    /** Hands an in-memory "PRESET" tree to the audio callback, like a browser choice. */
    void requestPresetLoad (const juce::ValueTree& preset);

    /** A host state becomes the current preset and is applied before this returns,
        on the calling thread (message 3 before, message 4 after; message 21 is still
        posted for listeners). A load that waits or runs is ended first and its preset
        dropped. A tree that cannot be applied changes nothing (false). */
    bool restoreState (const juce::ValueTree& preset);

    /** Audio thread, before it touches the graph: false while a preset loads (nothing
        may be rendered then). Always pair with endRender. */
    bool tryBeginRender() noexcept;
    void endRender() noexcept { audioRendering.store (false); }

    //==============================================================================
    // Editing (message thread)
    /** Stars or unstars a library preset in its file, and the current preset with it.
        When the file cannot be written the flags stay as the file has them and the
        failure is reported in one line. */
    juce::Result setPresetFavorited (Preset* preset, bool favourite);
    /** Renames a library preset and its file; the current preset follows. */
    juce::Result renamePreset (Preset& preset, const juce::String& newName);
    /** Renames a pack and moves its folder, whole or not at all: when the manifest
        cannot be written the folder is moved back and the pack keeps its name (the
        failure is reported in one line, as is a folder that cannot be moved). Refused
        when that folder name is taken. */
    juce::Result renamePack (std::shared_ptr<PresetPack> pack, const juce::String& newName);
    /** Writes the engine's state as the preset name in the pack folder packName (made
        when missing) and makes it the current preset. Refused when another preset has
        that file, unless replaceExisting; a file made meanwhile by another instance
        counts too, since the check and the write are one step. */
    juce::Result savePreset (const juce::String& name, const juce::String& packName, bool replaceExisting);

    /** Like savePreset, into the folder of the given library pack: the pack's own
        folder, whatever its manifest calls it. Refused unless that folder lies inside
        "Presets"; a failed write, or a pack renamed or removed since it was listed, is
        reported and leaves the current preset as it was. */
    juce::Result savePresetInPack (const juce::String& name, const PresetPack& pack, bool replaceExisting);

    /** Makes the pack folder of a typed name below "Presets" with its manifest ("name"
        the folder's name); an existing pack there is left as it is. Refused for a name
        that gives no safe folder name. Rescans, refilters and announces
        "PresetManager::createNewPack". */
    juce::Result createPack (const juce::String& name);

    /** Takes a pack off the selection and moves its folder to the trash (deleted when
        there is no trash). Only a real folder strictly inside "Presets" is touched,
        never through a link. Rescans and refilters in any case; announces
        "PresetManager::deletedPack" only when the folder is gone. */
    juce::Result deletePack (const std::shared_ptr<PresetPack>& pack);

    /** Deletes a preset's ".rumx" file (a regular file strictly inside "Presets",
        never a folder), then rescans and refilters. The current preset is kept. */
    juce::Result deletePreset (const Preset& preset);

    /** Copies a picture into the pack folder as "pack_square.png" and
        "pack_rectangle.png" (other variants of those two are removed), reloads the
        pack's pictures and stores the square picture's colour at (width - 1, 1) as
        the pack's "color". Nothing changes when the picture does not decode or a copy
        fails. Rescans and refilters. */
    juce::Result setPackImage (const std::shared_ptr<PresetPack>& pack, const juce::File& picture);

    /** Opens the stream each preset it saves and each pack manifest it writes goes
        through; the file's own when empty (tests give one that fails as a full disk
        does, or that lets another instance save meanwhile). */
    CompleteFileWriter::StreamOpener openStream;

    /** Moves a pack folder out of the library; the default tries the user's trash. */
    std::function<bool (const juce::File&)> moveFolderToTrash = [] (const juce::File& f) { return f.moveToTrash(); };

    juce::ValueTree getCurrentPackBlobConfig() const;
    bool saveBlobConfigToPack (const juce::String& packName, const juce::ValueTree& blobConfig);
    static void replacePackBlobConfig (PresetPack& pack, const juce::ValueTree& blobConfig);

    //==============================================================================
    // Applying and capturing
    void applyPreset (Preset& preset);
    /** A new preset holding the engine's state; it keeps the current preset's "uuid"
        and favourite flag when name and pack are the current preset's. */
    std::unique_ptr<Preset> createPresetFromCurrentState (const juce::String& name, const juce::String& pack) const;
    /** The engine's state as a "PRESET" tree under the current preset's name and pack;
        waits for a load being applied on another thread. */
    juce::ValueTree createPresetFromCurrentState() const;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void handleMessage (const orv::Message& message) override;
    using orv::MessageBroadcaster::handleMessage;

    bool isLoading() const noexcept { return presetLoading.load(); }
    std::shared_ptr<Preset> getCurrentPreset() const;
    juce::String getCurrentPresetName() const;

    //==============================================================================
    std::atomic<bool> selectionPending { false };
    std::atomic<bool> presetLoading { false };
    std::atomic<int> presetsApplied { 0 };
    std::atomic<juce::int64> pendingPackIndex { 0 }, pendingPresetIndex { 0 };
    std::atomic<juce::int64> currentPackIndex { 0 }, currentPresetIndex { 0 };

    std::vector<std::shared_ptr<PresetPack>> allPacks;
    std::vector<std::shared_ptr<PresetPack>> filteredPacks;
    std::shared_ptr<PresetPack> currentPack;
    std::vector<juce::String> selectedPackNames;
    bool showFavouritesOnly = false;
    juce::String searchText;

private:
    void timerCallback() override;
    void setCurrentPreset (std::shared_ptr<Preset> preset);
    void adoptLibraryFileAndFlag (Preset& preset);
    /** After a scan: the current preset's favourite flag as its file has it. */
    void adoptFavouriteFromFile();
    void announceLoadStart (bool post);
    void takeOverLoading();
    void postForActiveLoad (int messageId);
    bool isForActiveLoad (const orv::Message& message) const;
    void startDeferredLoad (bool announce);
    void makeDefaultPresetCurrent();
    void finishLoad (std::unique_ptr<Preset> loaded);
    void applyCurrentAndEnd();
    void refuseLoad (const juce::String& why);
    void waitForRenderToEnd();
    void listenToTectraParameters (bool listen);
    void writeTectraChanges();
    /** Reports a failed save in one line and returns it as the failure. */
    static juce::Result saveFailed (const juce::String& why);
    /** Writes the engine's state as the preset file (the folder is a pack's) under the
        name typed for it. */
    juce::Result writeCurrentState (const juce::File& file, const juce::String& typedName, bool replaceExisting);
    void reportOnce (const juce::File& file, const juce::String& what, const juce::String& why);

    Engine engine;
    std::function<bool()> audioIsRunning;
    std::shared_ptr<Preset> currentPreset;
    // The preset whose "PARAMS" child is the parameter tree's state; guarded by loadLock.
    std::shared_ptr<Preset> paramsTreeOwner;
    juce::ValueTree pendingTree;
    juce::File pendingFile;
    std::unique_ptr<Preset> loadedPreset;
    std::atomic<bool> deferredLoadBegun { false };
    std::atomic<bool> audioRendering { false };
    // The load that runs (0: none), numbered so that the posted steps and the pool
    // job of a load that was taken over can tell. Guarded by loadLock.
    int activeLoad = 0;
    int loadCount = 0;

    std::array<juce::RangedAudioParameter*, 2> tectraParameters {};
    std::array<std::atomic<float>, 2> tectraValues {};
    std::array<std::atomic<bool>, 2> tectraChanged {};
    bool listeningToTectra = false;
    bool firstLoadDone = false;
    std::set<juce::String> reportedFiles;

    // Held while a load changes its bookkeeping or replaces and applies the current
    // preset; the pointer itself has its own short lock, so readers never wait for
    // an apply.
    mutable juce::CriticalSection loadLock;
    mutable juce::CriticalSection currentPresetLock;
    // Loads run one at a time (a newer one takes over from an older one), so one
    // thread does: every processor made and destroyed starts and stops no more.
    juce::ThreadPool loadPool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
