#pragma once

#include "engine/processor/MessageBroadcaster.h"
#include "engine/processor/MessageListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class FXManager;
class MacroManager;
class NodeManager;
class ParamManager;
class SynthManager;

/** The preset side of the engine: the current preset ("PRESET"), the load protocol
    (load-requested and loading flags, the applied-preset counter, code 3 when a load
    begins and code 4 when a preset has been applied) and applying a preset to the
    engine in the order "PARAMS", "CONNS", "FXSLOTS", "MACROS", "SYNTH".

    A load handed to the audio callback (requestPresetLoad) is begun by the audio
    thread once the output is silent: it only sets the loading flag and posts; code 3
    reaches the listeners and the preset is applied on the message thread. The flags
    and the counter are atomics the audio thread reads; everything else runs on the
    message thread.
*/
class PresetManager : public orv::MessageBroadcaster, public orv::MessageListener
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

    void setEngine (const Engine& engineToUse) { engine = engineToUse; }

    /** Starts a load on this thread: sets the loading flag and announces code 3 to the
        direct listeners. False (and nothing sent) when a load is already running. */
    bool beginPresetLoad();
    /** Ends a load: announces code 4 (posted and direct), then counts the applied
        preset and clears the loading flag. */
    void endPresetLoad();

    /** Audio thread, output silent: begins the requested load without allocating;
        code 3 and the apply follow on the message thread. */
    void beginDeferredLoad() noexcept;

    /** Hands a preset to the audio callback: it fades out, loads, and fades in. */
    void requestPresetLoad (const juce::ValueTree& preset);

    /** A state from the host becomes the current preset and is applied (code 21). A tree
        that is not a "PRESET" is refused and changes nothing. */
    bool restoreState (const juce::ValueTree& preset);

    /** Applies a "PRESET" tree to the engine, part by part. */
    void applyPreset (const juce::ValueTree& preset);

    /** The engine's current state as a "PRESET" tree with the current preset's name,
        uuid, pack and favourite flag. */
    juce::ValueTree createPresetFromCurrentState() const;

    bool isLoading() const noexcept { return loading.load(); }
    const juce::ValueTree& getCurrentPreset() const noexcept { return currentPreset; }

    void handleMessage (const orv::Message& message) override;
    using orv::MessageBroadcaster::handleMessage;

    std::atomic<bool> loadRequested { false };
    std::atomic<bool> loading { false };
    std::atomic<int> appliedPresetCounter { 0 };

private:
    Engine engine;
    juce::ValueTree currentPreset { "PRESET" };
    juce::ValueTree pendingPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
