#pragma once

#include "engine/processor/MessageBroadcaster.h"

#include <atomic>

/** The preset library's load protocol as the engine sees it: the load-requested and
    loading flags, the applied-preset counter, and the announcements that a load
    begins (code 3) and that a preset has been applied (code 4).

    The engine managers listen to its broadcaster (direct set). beginPresetLoad and
    endPresetLoad run on the message thread or a preset-loading thread; the flags and
    the counter are atomics the audio thread reads.
*/
class PresetManager : public orv::MessageBroadcaster
{
public:
    PresetManager();
    ~PresetManager() override;

    /** Starts a load: sets the loading flag and announces code 3 to the direct
        listeners. False (and nothing sent) when a load is already running. */
    bool beginPresetLoad();
    /** Ends a load: announces code 4 (posted and direct), then counts the applied
        preset and clears the loading flag. */
    void endPresetLoad();

    bool isLoading() const noexcept { return loading.load(); }

    std::atomic<bool> loadRequested { false };
    std::atomic<bool> loading { false };
    std::atomic<int> appliedPresetCounter { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
