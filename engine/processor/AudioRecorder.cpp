#include "AudioRecorder.h"

#include "FileManager.h"
#include "Message.h"
#include "MessageId.h"
#include "SynthManager.h"
#include "engine/graph/AudioBuffer.h"
#include "shared/files/GuardedXmlReader.h"

namespace
{
const juce::String noPresetName{"no preset loaded"};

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

        if (takeBegun || beginTake())
            consume (start, end, true);

        if (const auto failure = closeTake(); failure.isNotEmpty())
        {
            removeFailedTake (failure);
            post (MessageId::recorderArmed, {}, failure);
        }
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
    if (!takeBegun && !beginTake())
    {
        // Stays armed: the next note tries again, and this note's end is ignored.
        consume (written, written, false);
        endTake();

        int current = state.load (std::memory_order_acquire);
        while ((current == recording || current == finishing) &&
               !state.compare_exchange_weak (current, waiting, std::memory_order_acq_rel))
        {
        }
        return;
    }

    consume (takeStart.load(), written, true);

    if (currentState == finishing)
        finishTake();
}

bool AudioRecorder::beginTake()
{
    takeBegun = true;
    takeFrames = 0;
    recordingFile.deleteFile();

    auto stream = openStream != nullptr ? openStream (recordingFile) : nullptr;
    juce::String failure;

    if (stream == nullptr || !stream->openedOk())
    {
        failure = stream != nullptr && stream->getStatus().failed() ? stream->getStatus().getErrorMessage()
                                                                    : juce::String ("the file cannot be made");
    }
    else
    {
        const auto layout = takeChannels.load() == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::WavAudioFormat wav;
        auto* opened = stream.get();

        if (auto* created = wav.createWriterFor (opened, sampleRate.load(), layout, 24, {}, 0))
        {
            stream.release(); // now owned by the writer
            writer.reset (created);
            takeStream = opened;
        }
        else
        {
            failure = "no WAV writer for this rate and layout";
            stream.reset();
            recordingFile.deleteFile();
        }
    }

    if (failure.isNotEmpty())
        GuardedXmlReader::report ("cannot record to " + recordingFile.getFullPathName(), failure);

    post (MessageId::recordingStarted, {}, failure);
    return writer != nullptr;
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
    writer->writeFromFloatArrays (channels, static_cast<int> (writer->getNumChannels()), numSamples);
    takeFrames += numSamples;
}

void AudioRecorder::endTake()
{
    writer.reset(); // flushes and completes the WAV header
    takeStream = nullptr;
    takeBegun = false;
}

juce::String AudioRecorder::closeTake()
{
    if (writer == nullptr)
    {
        endTake();
        return {};
    }

    // A full disk fails the writes without a word from the writer: the stream's status
    // and the size of the closed file tell.
    juce::String failure;
    takeStream->flush();
    if (takeStream->getStatus().failed())
        failure = takeStream->getStatus().getErrorMessage();

    const auto dataBytes = takeFrames * static_cast<juce::int64> (writer->getNumChannels()) * 3;
    endTake();

    constexpr juce::int64 smallestHeader = 44;
    const auto size = recordingFile.getSize();
    if (failure.isEmpty() && size < dataBytes + smallestHeader)
        failure = "only " + juce::String (size) + " of " + juce::String (dataBytes + smallestHeader) +
                  " bytes reached the disk";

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
        // Armed again: the next note starts a new take under the prepared name.
        removeFailedTake (failure);
        int expected = finishing;
        state.compare_exchange_strong (expected, waiting, std::memory_order_acq_rel);
        post (MessageId::recorderArmed, {}, failure);
        return;
    }

    lastRecording = recordingFile.getParentDirectory().getChildFile (getNoteName (recordedNote.load()) + "-" +
                                                                     recordingFile.getFileName());
    const bool moved = recordingFile.moveFileTo (lastRecording);

    int expected = finishing;
    state.compare_exchange_strong (expected, idle, std::memory_order_acq_rel);

    if (moved)
        post (MessageId::recordingFinished, lastRecording.getFullPathName());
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
