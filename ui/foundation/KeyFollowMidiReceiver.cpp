#include "KeyFollowMidiReceiver.h"

#include "engine/voice/KeyFollow.h"

KeyFollowMidiReceiver::KeyFollowMidiReceiver (const orv::KeyFollow* keyFollowModule) : keyFollow (keyFollowModule)
{
    if (keyFollow != nullptr)
        startTimer (pollIntervalMs);
}

KeyFollowMidiReceiver::~KeyFollowMidiReceiver()
{
    stopTimer();
}

void KeyFollowMidiReceiver::poll()
{
    if (keyFollow == nullptr)
    {
        stopTimer();
        return;
    }

    // Two separate loads: a poll may pair a fresh gate with the previous note; the
    // next poll corrects it.
    const int note = keyFollow->getPlayingNote();
    if (note == currentNote)
        return;

    previousNote = currentNote;
    currentNote = note;
    // A listener removed by an earlier one during this round is skipped.
    const auto snapshot = listeners.getListeners();
    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            listener->keyFollowNoteChanged (previousNote, currentNote);
}
