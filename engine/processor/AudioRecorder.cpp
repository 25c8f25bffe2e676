#include "AudioRecorder.h"

#include "FileManager.h"
#include "Message.h"
#include "MessageId.h"
#include "SynthManager.h"
#include "TakeOutputStream.h"
#include "engine/graph/AudioBuffer.h"
#include "shared/files/GuardedXmlReader.h"

namespace
{
const juce::String noPresetName{"no preset loaded"};
const juce::String noAudioReason{"no audio device is running; choose one in Options > Audio & Midi Settings"};

/** Lower case, spaces as "-", reduced to one legal file name: no separators or
    control characters and no leading dots, so it can never leave its folder. */
juce::String fileNameBase (const juce::String& presetName)
{
    auto name = presetName.toLowerCase().replace (" ", "-");

    juce::String printable;
    for (auto character : name)
        if (character >= 0x20 && character != 0x7f)
            printable << juce::String::charToString (character);

    return juce::File::createLegalFileName (printable).trimCharactersAtStart (".");
}
} // namespace

AudioRecorder::AudioRecorder (SynthManager& synthManagerToUse, std::function<juce::String()> presetNameSourceToUse)
    : synthManager (synthManagerToUse), presetNameSource (std::move (presetNameSourceToUse))
{
    synthManager.addListener (this, false);
    synthManager.recorderCallback = [this] (orv::AudioBuffer* buffer, int channelCount)
    { recordBlock (buffer, channelCount); };

    backgroundThread.addTimeSliceClient (this);
    backgroundThread.startThread (juce::Thread::Priority::normal);
}

AudioRecorder::~AudioRecorder()
{
    synthManager.removeListener (this);
    synthManager.recorderCallback = nullptr;

    backgroundThread.removeTimeSliceClient (this);
    backgroundThread.stopThread (4000);

    // An open take is finished under its prepared name.
    const juce::ScopedLock sl (fileLock);
    if (takeBegun)
        consume (takeStart.load(), samplesWritten.load(), true);
    if (const auto failure = closeTake(); failure.isNotEmpty())
        removeFailedTake (failure);
}

//==============================================================================
void AudioRecorder::recordBlock (orv::AudioBuffer* buffer, int channelCount) noexcept
{
    numChannels.store (channelCount, std::memory_order_relaxed);

    if (buffer == nullptr || state.load (std::memory_order_acquire) != recording)
        return;

    const int numSamples = buffer->getNumSamples();
    const int sourceChannels = buffer->getNumChannels();
    if (numSamples <= 0 || sourceChannels <= 0)
        return;

    // Whole blocks or nothing; the recorder thread only ever frees space.
    if (fifo.getFreeSpace() < numSamples)
    {
        droppedSamples.fetch_add (numSamples, std::memory_order_relaxed);
        return;
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    // A buffer with fewer channels than the file repeats its last channel.
    const int fileChannels = takeChannels.load (std::memory_order_relaxed);
    for (int channel = 0; channel < fileChannels; ++channel)
    {
        const auto* source = buffer->getReadPointer (juce::jmin (channel, sourceChannels - 1));
        if (size1 > 0)
            juce::FloatVectorOperations::copy (fifoBuffer.getWritePointer (channel, start1), source, size1);
        if (size2 > 0)
            juce::FloatVectorOperations::copy (fifoBuffer.getWritePointer (channel, start2), source + size1, size2);
    }

    fifo.finishedWrite (size1 + size2);
    samplesWritten.fetch_add (size1 + size2, std::memory_order_release);
}

void AudioRecorder::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::noteStarted)
    {
        if (state.load (std::memory_order_acquire) != waiting)
            return;

        // The take's layout is fixed by the channel count known when its note starts.
        takeChannels.store (numChannels.load (std::memory_order_relaxed) == 2 ? 2 : 1);
        recordedNote.store (static_cast<int> (message.values[0]));
        takeStart.store (samplesWritten.load (std::memory_order_relaxed));

        int expected = waiting;
        state.compare_exchange_strong (expected, recording, std::memory_order_acq_rel);
    }
    else if (message.id == MessageId::amplitudeEnvelopeEnded)
    {
        int expected = recording;
        state.compare_exchange_strong (expected, finishing, std::memory_order_acq_rel);
    }
}

//==============================================================================
void AudioRecorder::toggleArmed()
{
    const juce::ScopedLock sl (fileLock);

    // A take whose note has ended is completed first, so its message 13 comes before ours.
    if (state.load (std::memory_order_acquire) == finishing)
        serviceTake (finishing, samplesWritten.load (std::memory_order_acquire));

    if (state.load (std::memory_order_acquire) != idle)
    {
        // Disarming drops a take in progress along with its file.
        state.store (idle, std::memory_order_release);
        endTake();
        recordingFile.deleteFile();
        post (MessageId::recorderDisarmed);
        return;
    }

    // Without audio callbacks no note can start or end: waiting would never end.
    if (audioIsRunning != nullptr && ! audioIsRunning())
    {
        GuardedXmlReader::report ("cannot record", noAudioReason);
        post (MessageId::recorderDisarmed, {}, noAudioReason);
        return;
    }

    recordingFile = prepareRecordingFile();
    state.store (waiting, std::memory_order_release);
    post (MessageId::recorderArmed);
}

void AudioRecorder::stopWriting()
{
    const juce::ScopedLock sl (fileLock);

    int current = state.load (std::memory_order_acquire);
    const auto start = takeStart.load();

    if (current == recording && state.compare_exchange_strong (current, waiting, std::memory_order_acq_rel))
    {
        // Only samples of this take: a note arriving meanwhile begins a new one.
        auto end = samplesWritten.load (std::memory_order_acquire);
        const auto nextStart = takeStart.load();
        if (nextStart != start)
            end = juce::jmin (end, nextStart);

        juce::String failure;
        if (takeBegun || beginTake (failure))
            consume (start, end, true);

        if (failure.isNotEmpty())
            endTake(); // never opened: reported, nothing to remove
        else if (failure = closeTake(); failure.isNotEmpty())
            removeFailedTake (failure);

        if (failure.isNotEmpty())
            disarmAfterFailure (failure);
        return;
    }

    if (current == finishing)
        serviceTake (finishing, samplesWritten.load (std::memory_order_acquire));
}

void AudioRecorder::discardRecording()
{
    const juce::ScopedLock sl (fileLock);

    state.store (idle, std::memory_order_release);
    endTake();
    lastRecording.deleteFile();
    recordingFile.deleteFile();
    post (MessageId::recorderDisarmed);
}

void AudioRecorder::abortTake()
{
    const juce::ScopedLock sl (fileLock);

    // The audio thread never touches the writer: it only fills the FIFO while the state
    // says recording. Once idle is stored the writer and the file belong to this lock.
    state.store (idle, std::memory_order_release);
    endTake();
    recordingFile.deleteFile();
    post (MessageId::recorderDisarmed);
}

void AudioRecorder::setStreamOpener (StreamOpener opener)
{
    const juce::ScopedLock sl (fileLock);
    openStream = std::move (opener);
}

void AudioRecorder::setAudioRunningCheck (std::function<bool()> check)
{
    const juce::ScopedLock sl (fileLock);
    audioIsRunning = std::move (check);
}

std::unique_ptr<juce::FileOutputStream> AudioRecorder::openRecordingFile (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferSize);
    if (stream->openedOk() && !(stream->setPosition (0) && stream->truncate().wasOk()))
    {
        stream.reset();
        file.deleteFile();
    }
    return stream;
}

void AudioRecorder::setSampleRate (double newRate) noexcept
{
    if (newRate > 0.0)
        sampleRate.store (static_cast<float> (newRate));
}

juce::String AudioRecorder::getNoteName (int note)
{
    static const char* const letters[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

    const juce::String letter = note >= 0 ? juce::String (letters[note % 12]).toUpperCase() : juce::String();
    return letter + juce::String (juce::jmax (note / 12, 1) - 1);
}

bool AudioRecorder::isArmed() const noexcept
{
    const int current = state.load();
    return current == waiting || current == recording;
}

bool AudioRecorder::isRecording() const noexcept
{
    const int current = state.load();
    return current == recording || current == finishing;
}

juce::File AudioRecorder::getRecordingFile() const
{
    const juce::ScopedLock sl (fileLock);
    return recordingFile;
}

juce::File AudioRecorder::getLastRecording() const
{
    const juce::ScopedLock sl (fileLock);
    return lastRecording;
}

//==============================================================================
int AudioRecorder::useTimeSlice()
{
    const juce::ScopedLock sl (fileLock);

    // Only the audio thread changes the state while the lock is held, and only from
    // waiting to recording and from recording to finishing. Samples counted before
    // a state of idle or waiting was seen belong to no take; samples counted after
    // finishing was seen are the whole rest of the take.
    const int before = state.load (std::memory_order_acquire);
    const auto written = samplesWritten.load (std::memory_order_acquire);
    const int after = state.load (std::memory_order_acquire);

    if (after == idle || after == waiting)
    {
        consume (written, written, false);
        return idleIntervalMs;
    }

    serviceTake (before == finishing ? finishing : recording, written);
    return recordingIntervalMs;
}

void AudioRecorder::serviceTake (int currentState, juce::int64 written)
{
    if (juce::String failure; !takeBegun && !beginTake (failure))
    {
        // Disarmed: this note's end is ignored, and no later note tries again (and
        // reports again) until the recorder is armed anew.
        consume (written, written, false);
        endTake();
        disarmAfterFailure (failure);
        return;
    }

    consume (takeStart.load(), written, true);

    if (currentState == finishing)
        finishTake();
}

bool AudioRecorder::beginTake (juce::String& failure)
{
    takeBegun = true;
    takeExtent = 0;
    takeWriteFailed = false;
    recordingFile.deleteFile();

    auto stream = openStream != nullptr ? openStream (recordingFile) : nullptr;

    if (stream == nullptr || !stream->openedOk())
    {
        failure = stream != nullptr && stream->getStatus().failed() ? stream->getStatus().getErrorMessage()
                                                                    : juce::String ("the file cannot be made");
    }
    else
    {
        const auto layout = takeChannels.load() == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::WavAudioFormat wav;
        auto counted = std::make_unique<TakeOutputStream> (*stream, takeExtent);

        if (auto* created = wav.createWriterFor (counted.get(), sampleRate.load(), layout, 24, {}, 0))
        {
            counted.release(); // now owned by the writer
            takeFile = std::move (stream);
            writer.reset (created);
        }
        else
        {
            failure = "no WAV writer for this rate and layout";
            counted.reset();
            stream.reset();
            recordingFile.deleteFile();
        }
    }

    if (failure.isNotEmpty())
    {
        GuardedXmlReader::report ("cannot record to " + recordingFile.getFullPathName(), failure);
        return false;
    }

    post (MessageId::recordingStarted);
    return true;
}

void AudioRecorder::consume (juce::int64 start, juce::int64 end, bool toWriter)
{
    auto ready = static_cast<juce::int64> (fifo.getNumReady());

    while (ready > 0 && samplesRead < end)
    {
        // Samples from before the take are skipped, the take's own are written.
        const bool beforeStart = samplesRead < start;
        const auto limit = beforeStart ? juce::jmin (start, end) : end;
        const int count = static_cast<int> (juce::jmin (ready, limit - samplesRead));

        const auto scope = fifo.read (count);
        if (toWriter && !beforeStart && writer != nullptr)
        {
            writeRegion (scope.startIndex1, scope.blockSize1);
            writeRegion (scope.startIndex2, scope.blockSize2);
        }

        samplesRead += count;
        ready -= count;
    }
}

void AudioRecorder::writeRegion (int startIndex, int numSamples)
{
    if (numSamples <= 0)
        return;

    const float* channels[] = {fifoBuffer.getReadPointer (0, startIndex), fifoBuffer.getReadPointer (1, startIndex)};
    if (!writer->writeFromFloatArrays (channels, static_cast<int> (writer->getNumChannels()), numSamples))
        takeWriteFailed = true;
}

void AudioRecorder::endTake()
{
    writer.reset(); // completes the WAV header, through the stream that counts
    takeFile.reset();
    takeBegun = false;
}

juce::String AudioRecorder::closeTake()
{
    if (writer == nullptr)
    {
        endTake();
        return {};
    }

    // The writer completes the header when it goes; then every byte it was handed must
    // be in the closed file. A full disk can take part of the last block without an
    // error from the stream or the writer: only the size of the file tells.
    writer.reset();
    auto status = takeFile->getStatus(); // the first error says most ("No space left...")
    takeFile->flush();
    if (status.wasOk())
        status = takeFile->getStatus();
    juce::String failure = status.failed() ? status.getErrorMessage() : juce::String();
    const auto handed = takeExtent;
    endTake(); // the file is closed

    if (const auto onDisk = recordingFile.getSize(); failure.isEmpty() && onDisk != handed)
        failure = "only " + juce::String (onDisk) + " of " + juce::String (handed) +
                  " bytes reached the disk (is it full?)";
    if (failure.isEmpty() && takeWriteFailed)
        failure = "part of the recording could not be written";

    return failure;
}

void AudioRecorder::removeFailedTake (const juce::String& reason)
{
    recordingFile.deleteFile();
    GuardedXmlReader::report ("recording not saved, " + recordingFile.getFullPathName() + " could not be written",
                              reason + "; the file was removed");
}

void AudioRecorder::finishTake()
{
    if (const auto failure = closeTake(); failure.isNotEmpty())
    {
        removeFailedTake (failure);
        disarmAfterFailure (failure);
        return;
    }

    lastRecording = recordingFile.getParentDirectory().getChildFile (getNoteName (recordedNote.load()) + "-" +
                                                                     recordingFile.getFileName());
    if (!recordingFile.moveFileTo (lastRecording))
    {
        // The take is whole: it stays under its prepared name, and the button says so
        // instead of showing a take that never ends.
        const auto reason = "it could not be renamed to " + lastRecording.getFileName() + " and was kept as " +
                            recordingFile.getFileName();
        GuardedXmlReader::report ("recording not offered, " + recordingFile.getFullPathName(), reason);
        disarmAfterFailure (reason);
        return;
    }

    int expected = finishing;
    state.compare_exchange_strong (expected, idle, std::memory_order_acq_rel);
    post (MessageId::recordingFinished, lastRecording.getFullPathName());
}

void AudioRecorder::disarmAfterFailure (const juce::String& reason)
{
    // The audio thread only moves on from waiting or recording: after idle it leaves
    // the state alone, and the samples it counted before are skipped.
    state.store (idle, std::memory_order_release);
    post (MessageId::recorderDisarmed, {}, reason);
}

juce::File AudioRecorder::prepareRecordingFile() const
{
    const auto folder = FileManager::getInstance()->dataFolder.getChildFile ("Recordings");
    FileManager::createFolder (folder);

    auto base = fileNameBase (presetNameSource != nullptr ? presetNameSource() : noPresetName);
    if (base.isEmpty())
        base = fileNameBase (noPresetName);

    const auto time = " (" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S") + ").wav";
    const auto file = folder.getChildFile (base + time);

    if (file.getParentDirectory() != folder)
        return folder.getChildFile (fileNameBase (noPresetName) + time);

    return file;
}

void AudioRecorder::post (int messageId, const juce::var& value, const juce::String& failure)
{
    auto* message = new orv::Message (messageId);
    message->values[0] = value;
    if (failure.isNotEmpty())
        message->values[1] = failure;
    sendMessage (message, posted);
}
