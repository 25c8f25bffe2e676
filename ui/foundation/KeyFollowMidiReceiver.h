#pragma once

#include <juce_events/juce_events.h>

namespace orv
{
class KeyFollow;
}

/** Tells the keyboard displays which key the voice is playing.

    Polls the key-follow module of voice 0 every 50 ms on the message thread and
    reports a change of the playing note (-1 when no key is held) to its listeners.
    The module writes its gate and note atomically on the audio thread; this only
    reads them, so nothing crosses threads. Without a module the timer never runs.
*/
class KeyFollowMidiReceiver : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The playing note changed; either note may be -1 (no key held). */
        virtual void keyFollowNoteChanged (int previousNote, int newNote) = 0;
    };

    /** keyFollowModule may be null (a graph without voice 0's key follow). */
    explicit KeyFollowMidiReceiver (const orv::KeyFollow* keyFollowModule);
    ~KeyFollowMidiReceiver() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    int getCurrentNote() const noexcept { return currentNote; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    /** One poll, as the timer runs it. */
    void poll();

    static constexpr int pollIntervalMs = 50;

private:
    void timerCallback() override { poll(); }

    int currentNote = -1;
    int previousNote = -1;
    const orv::KeyFollow* keyFollow = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyFollowMidiReceiver)
};
