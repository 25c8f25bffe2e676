#pragma once

#include "MessageBroadcaster.h"
#include "MessageListener.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

class SynthManager;

namespace orv
{
class AudioBuffer;
}

/** Records one played note to a 24-bit WAV file in the "Recordings" folder of the
    data folder.

    Armed with toggleArmed, the next note-on (message 14 from the synth manager)
    starts a take; when the note's amplitude envelope ends (message 19) the take is
    finished and moved to "<note name>-<prepared name>", the recorder disarms itself
    and posts message 13 with the file's path. Messages 10 to 13 are posted (they
    reach the posted listeners on the message thread).

    A take that fails is never offered: when its file cannot be opened, or cannot be
    written completely (a full disk: the closed file must hold every byte the writer
    was handed), its file is removed, the failure is one line on standard error, and
    the recorder disarms itself with message 11 carrying the reason in value [1]; no
    later note tries again until it is armed anew. A whole take that cannot take its
    final name is kept under its prepared name and reported the same way. Without
    audio callbacks (no audio device) it does not arm: message 11 with the reason, and
    one line.

    Threads:
    - Audio thread: recordBlock and handleMessage (codes 14 and 19). They only flip
      atomic state and copy samples into a preallocated lock-free FIFO; a full FIFO
      drops the block and counts the dropped samples. No allocation, lock, I/O or wait.
    - "AudioRecorder_thread": opens the file when a take starts (message 12),
      drains the FIFO into the writer, finishes and renames the take (message 13).
    - Message thread: construction, toggleArmed, stopWriting, discardRecording, abortTake,
      setSampleRate (the processor's prepare step), setStreamOpener,
      setAudioRunningCheck, the getters and destruction.
      They share one lock with the recorder thread, never with the audio thread.
*/
class AudioRecorder : public orv::MessageBroadcaster, public orv::MessageListener, private juce::TimeSliceClient
{
public:
    /** Opens the stream a take is written to, or gives null (or a stream that did not
        open) when the file cannot be written. */
    using StreamOpener = std::function<std::unique_ptr<juce::FileOutputStream> (const juce::File&)>;

    /** Registers with the synth manager's direct listeners, installs recordBlock as its
        recorderCallback and starts "AudioRecorder_thread". The name source gives the
        current preset's name ("no preset loaded" without one) when arming. */
    AudioRecorder (SynthManager& synthManager, std::function<juce::String()> presetNameSource);
    ~AudioRecorder() override;

    /** Audio thread: the output block just rendered and its channel count. */
    void recordBlock (orv::AudioBuffer* buffer, int channelCount) noexcept;

    /** Arms (prepares the file name, posts 10) or disarms (drops any take in progress,
        deletes the prepared file, posts 11). Arming without audio callbacks is refused:
        11 with the reason. */
    void toggleArmed();

    /** Ends the take in progress under its prepared name; the recorder stays armed and
        waits for the next note. A take whose envelope already ended is finished
        normally (moved, message 13). */
    void stopWriting();

    /** Disarms, drops any take in progress, deletes the prepared and the last finished
        file and posts 11. */
    void discardRecording();

    /** Cancels the take in progress: disarms, closes and deletes the take's file (a
        take whose note already ended is dropped too) and posts 11; the last finished
        recording stays. Arming again (toggleArmed) waits for the next note. */
    void abortTake();

    /** Codes 14 (start a take when waiting) and 19 (finish the take); others ignored. */
    void handleMessage (const orv::Message& message) override;
    using orv::MessageBroadcaster::handleMessage;

    /** The rate written into the files; 44100 until set. Not while a take is open. */
    void setSampleRate (double newRate) noexcept;

    /** Replaces how take files are opened (tests give a full disk). Message thread;
        not while a take is open. */
    void setStreamOpener (StreamOpener opener);

    /** Tells whether audio callbacks arrive; arming is refused while they do not.
        Without one the recorder always arms. Message thread. */
    void setAudioRunningCheck (std::function<bool()> check);

    /** The default opener: the file, emptied, with a streamBufferSize buffer. */
    static std::unique_ptr<juce::FileOutputStream> openRecordingFile (const juce::File& file);

    /** "C2" for note 36: upper-case letter, octave max(note / 12, 1) - 1; "0" for a
        negative note. */
    static juce::String getNoteName (int note);

    /** Waiting for a note or recording one. */
    bool isArmed() const noexcept;
    /** A note has started a take that is not finished yet. */
    bool isRecording() const noexcept;

    juce::File getRecordingFile() const;
    juce::File getLastRecording() const;
    int getRecordedNote() const noexcept { return recordedNote.load(); }

    /** Samples the audio thread dropped because the FIFO was full. */
    juce::int64 getDroppedSampleCount() const noexcept { return droppedSamples.load(); }

    static constexpr int fifoSize = 1 << 18; // samples per channel, about 6 s at 44.1 kHz
    static constexpr int streamBufferSize = 32768;
    static constexpr int recordingIntervalMs = 5;
    static constexpr int idleIntervalMs = 100; // not recording: the FIFO holds seconds

private:
    enum State : int
    {
        idle,      // not armed
        waiting,   // armed, no note yet
        recording, // a note started a take; the audio thread fills the FIFO
        finishing  // the envelope ended; the recorder thread finishes the take
    };

    int useTimeSlice() override;

    // All of these run with fileLock held, on the recorder or the message thread.
    void serviceTake (int currentState, juce::int64 written);
    /** Opens the take's file and writer and posts 12; false with the reason (reported)
        when it cannot. */
    bool beginTake (juce::String& failure);
    void consume (juce::int64 start, juce::int64 end, bool toWriter);
    void writeRegion (int startIndex, int numSamples);
    void endTake();
    /** Ends the take; why its file is incomplete, or empty when it is whole. */
    juce::String closeTake();
    void removeFailedTake (const juce::String& reason);
    /** Idle after a failed take or arming, and message 11 with the reason. */
    void disarmAfterFailure (const juce::String& reason);
    void finishTake();
    juce::File prepareRecordingFile() const;
    /** A failure goes in value [1]. */
    void post (int messageId, const juce::var& value = {}, const juce::String& failure = {});

    SynthManager& synthManager;
    std::function<juce::String()> presetNameSource;
    juce::TimeSliceThread backgroundThread{"AudioRecorder_thread"};

    // Shared with the audio thread.
    std::atomic<int> state{idle};
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<int> numChannels{1};
    std::atomic<int> takeChannels{1};
    std::atomic<int> recordedNote{-1};
    std::atomic<juce::int64> samplesWritten{0}; // total pushed into the FIFO
    std::atomic<juce::int64> takeStart{0};      // samplesWritten when the take began
    std::atomic<juce::int64> droppedSamples{0};
    juce::AbstractFifo fifo{fifoSize};
    juce::AudioBuffer<float> fifoBuffer{2, fifoSize};

    // Guarded by fileLock (recorder and message threads only).
    juce::CriticalSection fileLock;
    std::unique_ptr<juce::FileOutputStream> takeFile;   // the take's file; before writer, which writes to it
    std::unique_ptr<juce::AudioFormatWriter> writer;    // owns the TakeOutputStream into takeFile
    juce::int64 takeExtent = 0;                         // how far the bytes handed to the file reach
    bool takeWriteFailed = false;
    StreamOpener openStream{openRecordingFile};
    std::function<bool()> audioIsRunning;
    bool takeBegun = false;
    juce::int64 samplesRead = 0; // total taken out of the FIFO
    juce::File recordingFile;
    juce::File lastRecording;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};
