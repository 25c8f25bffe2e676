#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Turns SIGTERM and SIGINT into a quit request on the message thread. The signal
    handler only sets an atomic flag (async-signal-safe); a 100 ms timer sees it and
    calls the callback once. A second signal after the first ends the process the
    default way, so a stuck program can still be stopped.

    Construct and destroy on the message thread; one instance at a time.
*/
class QuitSignalWatcher : private juce::Timer
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitRequested);
    ~QuitSignalWatcher() override;

    /** True once a quit signal arrived (tests). */
    static bool hasQuitSignalArrived() noexcept;

private:
    void timerCallback() override;

    std::function<void()> onQuit;
    bool delivered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitSignalWatcher)
};
