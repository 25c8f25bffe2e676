/*
 * Drives an AudioRecorder through whole takes and compares the messages it posts, the WAV files it
 * leaves and its armed and recording states. A test arms the recorder on the message thread, then
 * plays a note on a separate thread that feeds blocks through the synth manager's recorderCallback
 * and brackets them with note messages. The recorder's messages arrive when the test runs the
 * dispatch loop, so tests pump until an expected number is logged before they look at files or
 * names. Failures are produced by spoiling the recordings folder or by installing another stream
 * opener, and each must give one reason, one line on stderr and a disarmed recorder.
 */
#include "engine/processor/AudioRecorder.h"
#include "engine/graph/AudioBuffer.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/ParamTestProcessor.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/SynthManager.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 256;
// The two channels differ in level, so swapped or duplicated channels show up when the file is
// read back.
constexpr float amplitudes[] = {0.5f, 0.25f};

float testSignal (int channel, juce::int64 index)
{
    // The + 1 makes the first sample nonzero, about 0.005 on channel 0. Neighbouring samples near
    // there differ by about as much, so a take shifted by a single sample misses the 1.0e-5 limit
    // used below.
    return amplitudes[channel] * std::sin (0.01f * static_cast<float> (index + 1));
}

/** Keeps what the recorder posts, on the message thread. */
struct PostedLog : orv::MessageListener
{
    void handleMessage (const orv::Message& message) override
    {
        codes.push_back (message.id);
        // Logged for each message, also when it is empty: the tests expect text here when the
        // message reports a failure and an empty string otherwise.
        failures.add (message.values[1].toString());
        if (message.id == MessageId::recordingFinished)
            paths.add (message.values[0].toString());
    }

    std::vector<int> codes;
    juce::StringArray failures; // value [1] of each message, in order
    // Gets an entry for finished recordings alone, so its indices do not match those of codes:
    // paths[1] is the second finished take.
    juce::StringArray paths;
};

/** The synth manager as the processor builds it and a recorder hooked to it. The
    test's "audio thread" drives the recorder the way the audio callback does: note
    and envelope messages through the synth manager's direct set, output blocks
    through its recorderCallback. */
class AudioRecorderTest : public ::testing::Test
{
protected:
    AudioRecorderTest()
    {
        // The folder is shared by the tests, so files left by an earlier run would spoil their
        // counts.
        recordings.deleteRecursively();
        nodes.createNodes();
        synth = std::make_unique<SynthManager> (processor.paramManager, nodes);
        // The name is read through the member when the recorder asks for it, so a test can change
        // presetName between two takes.
        recorder = std::make_unique<AudioRecorder> (*synth, [this] { return presetName; });
        recorder->addListener (&log, true);
    }

    // The recorder has to go in the body: log is declared after it and would otherwise be
    // destroyed first, while still registered. Destroying the recorder also finishes an open take,
    // so the folder is deleted after that.
    ~AudioRecorderTest() override
    {
        // One test destroys the recorder itself and has removed the listener by then.
        if (recorder != nullptr)
            recorder->removeListener (&log);
        recorder.reset();
        recordings.deleteRecursively();
    }

    struct Note
    {
        // 36 gives the prefix "C2-" that the tests expect in finished file names.
        int number = 36;
        // 40 blocks of 256 samples make a take of 10240 samples.
        int blocks = 40;
        int channels = 2;        // channel count the callback reports while the note plays
        int channelsBefore = -1; // reported by the block before the note; -1: the same
        bool ends = true;        // message 19 after the last block
        int extraNoteAt = -1;    // a second note-on before this block
    };

    /** Plays on a separate thread; returns the allocations made there. */
    std::size_t play (const Note& note)
    {
        // Created before the thread starts, so that its allocation is not counted against the
        // audio thread.
        orv::AudioBuffer buffer (2, blockSize);
        std::size_t allocations = 0;

        std::thread audioThread (
            [&]
            {
                const AllocationCounter::ScopedArm arm;
                auto& callback = synth->recorderCallback;

                // One silent block passes before the note. The recorder may learn the channel
                // count from it, but its samples must not reach the file.
                buffer.clear();
                callback (&buffer, note.channelsBefore < 0 ? note.channels : note.channelsBefore);

                orv::Message started (MessageId::noteStarted);
                started.values[0] = note.number;
                synth->sendDirect (started);

                for (int block = 0; block < note.blocks; ++block)
                {
                    if (block == note.extraNoteAt)
                    {
                        orv::Message another (MessageId::noteStarted);
                        another.values[0] = note.number + 12;
                        synth->sendDirect (another);
                    }

                    // Sample indices run on across blocks, so a lost, repeated or reordered block
                    // shows as a mismatch with testSignal. Both channels are filled even when the
                    // callback reports one.
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (channel, i, testSignal (channel, block * blockSize + i));

                    callback (&buffer, note.channels);
                }

                // Without the end message the take stays open after play returns, which lets a
                // test disarm, stop, abort or destroy the recorder in the middle of it.
                if (note.ends)
                    synth->sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded));

                // Read while the counter is still armed, as the last step of the thread.
                allocations = arm.count();
            });
        // Joining makes the count readable here without a race and means that every block has been
        // delivered when play returns. Writing to disk may still be going on.
        audioThread.join();
        return allocations;
    }

    void endNote() { synth->sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded)); }

    template <typename Condition> bool pumpUntil (Condition condition)
    {
        // Up to 500 rounds of 10 ms, so a condition that is not met gives up after about 5
        // seconds. The dispatch loop has to run because the recorder's messages are delivered by
        // it.
        for (int i = 0; i < 500 && !condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    // For checks that nothing more happens: there is no condition to wait for, so the loop runs
    // for a fixed 100 ms.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); }

    bool pumpUntilCodes (std::size_t count)
    {
        // The count is the total since the log was last cleared, not the number of new messages: a
        // second complete take waits for 6, not 3.
        return pumpUntil ([&] { return log.codes.size() >= count; });
    }

    juce::Array<juce::File> wavFiles() const
    {
        return recordings.findChildFiles (juce::File::findFiles, false, "*.wav");
    }

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the stream, and with true the stream is also deleted when the file
        // is not a readable WAV. The result is null in that case, so callers check it first.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (file), true));
    }

    const juce::File recordings{FileManager::getInstance()->dataFolder.getChildFile ("Recordings")};
    juce::String presetName{"Deep Sub"};
    ParamTestProcessor processor;
    NodeManager nodes;
    std::unique_ptr<SynthManager> synth;
    std::unique_ptr<AudioRecorder> recorder;
    PostedLog log;
};

bool isPreparedName (const juce::String& fileName, const std::string& base)
{
    const std::regex pattern (R"(.* \(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\)\.wav)");
    const auto name = fileName.toStdString();
    // The first test is a "starts with". Including " (" in it keeps a longer base such as
    // "deep-sub-2" from passing for "deep-sub", and the pattern then has to match the whole name
    // with its time stamp.
    return name.rfind (base + " (", 0) == 0 && std::regex_match (name, pattern);
}

//==============================================================================
struct LayoutCase
{
    // The count reported by the silent block before the note, which can differ from the one
    // reported during it. The third case below shows that the earlier one decides the file's
    // layout.
    int channelsBefore;
    int channels;
    int fileChannels;
    double sampleRate; // 0: never set
};

class AudioRecorderLayoutTest : public AudioRecorderTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (AudioRecorderLayoutTest, ConcurrentArmedNoteWritesOneWavOfItsSamplesNamedAfterTheNote)
{
    const auto layout = GetParam();
    if (layout.sampleRate > 0.0)
        recorder->setSampleRate (layout.sampleRate);

    recorder->toggleArmed();
    const auto prepared = recorder->getRecordingFile();
    EXPECT_TRUE (isPreparedName (prepared.getFileName(), "deep-sub"));
    EXPECT_EQ (prepared.getParentDirectory(), recordings);
    EXPECT_TRUE (recordings.isDirectory());

    Note note;
    note.channelsBefore = layout.channelsBefore;
    note.channels = layout.channels;
    // The audio thread must not allocate while a take starts, runs and ends.
    EXPECT_EQ (play (note), 0u);

    ASSERT_TRUE (pumpUntilCodes (3));
    EXPECT_EQ (log.codes,
               (std::vector<int>{MessageId::recorderArmed, MessageId::recordingStarted, MessageId::recordingFinished}));

    const juce::File finished (log.paths[0]);
    // The take is written under the name prepared at arming and gets its note prefix at the end,
    // when the note is known. The listing below then holds one file, so it was renamed and not
    // copied.
    EXPECT_EQ (finished, recordings.getChildFile ("C2-" + prepared.getFileName()));
    EXPECT_EQ (recorder->getLastRecording(), finished);
    EXPECT_EQ (wavFiles(), juce::Array<juce::File>{finished});
    EXPECT_FALSE (recorder->isArmed());
    EXPECT_EQ (recorder->getDroppedSampleCount(), 0);

    auto reader = openWav (finished);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((int)reader->numChannels, layout.fileChannels);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, layout.sampleRate > 0.0 ? layout.sampleRate : 44100.0);
    // Exactly 40 * 256 = 10240 samples: the silent block before the note is not part of the take.
    ASSERT_EQ (reader->lengthInSamples, note.blocks * blockSize);

    juce::AudioBuffer<float> samples ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        // 10240 samples at 0.01 radians each cover about 16 periods, so the peak comes close to
        // the channel's amplitude.
        EXPECT_NEAR (samples.getMagnitude (channel, 0, samples.getNumSamples()), amplitudes[channel], 0.01f);
        float worst = 0.0f;
        for (int i = 0; i < samples.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (samples.getSample (channel, i) - testSignal (channel, i)));
        // One step of a 24-bit sample is about 1.2e-7, so rounding in the file stays far below
        // this limit.
        EXPECT_LT (worst, 1.0e-5f) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (AudioRecorder, AudioRecorderLayoutTest,
                          ::testing::Values (LayoutCase{1, 1, 1, 0.0},       // mono at the default rate
                                             LayoutCase{2, 2, 2, 48000.0},   // stereo
                                             LayoutCase{1, 2, 1, 96000.0})); // stereo came after the note: mono

//==============================================================================
TEST_F (AudioRecorderTest, ArmingThenDisarmingWithoutANoteSends10Then11AndLeavesNoFile)
{
    recorder->toggleArmed();
    EXPECT_TRUE (recorder->isArmed());
    recorder->toggleArmed();
    EXPECT_FALSE (recorder->isArmed());

    ASSERT_TRUE (pumpUntilCodes (2));
    // No note came, so there is no start and no finish message between arming and disarming.
    EXPECT_EQ (log.codes, (std::vector<int>{MessageId::recorderArmed, MessageId::recorderDisarmed}));
    EXPECT_TRUE (wavFiles().isEmpty());
}

TEST_F (AudioRecorderTest, ConcurrentOnlyTheFirstNoteIsRecordedAndTheNextTakeNeedsArmingAgain)
{
    recorder->toggleArmed();
    Note first;
    first.extraNoteAt = 10; // a legato note while recording changes nothing
    EXPECT_EQ (play (first), 0u);
    ASSERT_TRUE (pumpUntilCodes (3));
    EXPECT_EQ (recorder->getRecordedNote(), 36);

    // Not armed: a whole note passes unrecorded.
    Note unarmed;
    unarmed.number = 40;
    play (unarmed);
    settle(); // lets anything wrongly posted arrive
    // Still the three messages of the first take: the recorder disarmed itself when that take
    // finished.
    EXPECT_EQ (log.codes.size(), 3u);
    ASSERT_EQ (wavFiles().size(), 1);
    EXPECT_TRUE (wavFiles()[0].getFileName().startsWith ("C2-deep-sub ("));

    recorder->toggleArmed();
    Note second;
    second.number = 61;
    play (second);
    ASSERT_TRUE (pumpUntilCodes (6));
    // 10 is armed, 11 disarmed, 12 recording started and 13 recording finished. Each take brings
    // its own 10, 12, 13.
    EXPECT_EQ (log.codes, (std::vector<int>{10, 12, 13, 10, 12, 13}));
    // 61 = 5 * 12 + 1, so the name is C# and the octave is 5 - 1 = 4.
    EXPECT_TRUE (juce::File (log.paths[1]).getFileName().startsWith ("C#4-deep-sub ("));
    EXPECT_EQ (wavFiles().size(), 2);
}

TEST_F (AudioRecorderTest, ConcurrentDisarmingDuringATakeDropsItAndIgnoresItsEnd)
{
    recorder->toggleArmed();
    Note note;
    note.ends = false;
    play (note);
    ASSERT_TRUE (pumpUntilCodes (2)); // recording started

    // A toggle while a take is running disarms and drops it. The end of the note follows
    // afterwards and must not bring a finished message for a take that no longer exists.
    recorder->toggleArmed();
    endNote();
    settle();

    EXPECT_EQ (log.codes,
               (std::vector<int>{MessageId::recorderArmed, MessageId::recordingStarted, MessageId::recorderDisarmed}));
    EXPECT_FALSE (recorder->isArmed());
    EXPECT_TRUE (wavFiles().isEmpty());
}

TEST_F (AudioRecorderTest, ConcurrentStopWritingKeepsTheTakeArmedAndDiscardDeletesItWithTheLastRecording)
{
    recorder->toggleArmed();
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (3));
    const juce::File finished (log.paths[0]);

    // The record button's cancel: stop, discard, arm again.
    recorder->toggleArmed();
    Note note;
    note.ends = false;
    play (note);
    ASSERT_TRUE (pumpUntilCodes (5));

    // Closes the file with all its samples but neither renames it nor disarms, which is why it is
    // found under the prepared name below.
    recorder->stopWriting();
    const auto prepared = recorder->getRecordingFile();
    EXPECT_TRUE (recorder->isArmed());
    EXPECT_FALSE (recorder->isRecording());
    {
        // The reader lives in its own scope so that the file is closed again before
        // discardRecording deletes it.
        auto reader = openWav (prepared);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, note.blocks * blockSize);
    }

    // Deletes the stopped take and also the last finished recording, and disarms. abortTake in the
    // next test leaves the finished one alone.
    recorder->discardRecording();
    endNote(); // the cancelled note's end changes nothing
    EXPECT_FALSE (prepared.exists());
    EXPECT_FALSE (finished.exists());
    EXPECT_FALSE (recorder->isArmed());

    recorder->toggleArmed();
    ASSERT_TRUE (pumpUntilCodes (7));
    // The second take has a 12 but no 13: the 11 comes from the discard and the last 10 from
    // arming again.
    EXPECT_EQ (log.codes, (std::vector<int>{10, 12, 13, 10, 12, 11, 10}));
    EXPECT_TRUE (wavFiles().isEmpty());
}

TEST_F (AudioRecorderTest, ConcurrentAbortTakeDeletesOnlyTheTakeAndArmingAgainRecordsTheNextNote)
{
    recorder->toggleArmed();
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (3));
    const juce::File finished (log.paths[0]);

    recorder->toggleArmed();
    Note note;
    note.ends = false;
    play (note);
    ASSERT_TRUE (pumpUntilCodes (5));
    // The start message does not prove that the file is there yet. Waiting for it makes the later
    // check show that abortTake deleted it.
    ASSERT_TRUE (pumpUntil ([&] { return recorder->getRecordingFile().existsAsFile(); }));
    const auto aborted = recorder->getRecordingFile();

    recorder->abortTake();
    EXPECT_FALSE (recorder->isArmed());
    EXPECT_FALSE (recorder->isRecording());
    EXPECT_FALSE (aborted.exists());
    EXPECT_TRUE (finished.existsAsFile()); // the earlier recording stays offered

    // Armed again before the aborted note has ended, so its late end message meets a recorder that
    // waits for a new note. It must neither finish a take nor disarm.
    recorder->toggleArmed();
    endNote(); // the aborted note's end finishes nothing
    settle();
    EXPECT_TRUE (recorder->isArmed());
    EXPECT_FALSE (recorder->isRecording());

    Note next;
    next.number = 48; // another name than the first take's, even within the same second
    play (next);
    ASSERT_TRUE (pumpUntilCodes (9));
    EXPECT_EQ (log.codes, (std::vector<int>{10, 12, 13, 10, 12, 11, 10, 12, 13}));
    EXPECT_TRUE (juce::File (log.paths[1]).existsAsFile());
    EXPECT_EQ (wavFiles().size(), 2);
}

TEST_F (AudioRecorderTest, ConcurrentAFileThatCannotBeOpenedIsReportedOnceAndDisarmsUntilArmedAgain)
{
    recorder->toggleArmed();
    // Arming creates the folder, so it is spoiled afterwards. A plain file in its place blocks
    // even a user who may write anywhere.
    ASSERT_TRUE (recordings.deleteRecursively());
    ASSERT_TRUE (recordings.replaceWithText ("not a folder")); // no file can be made inside

    // The note that finds the folder unwritable, then more notes (a held key that
    // repeats, a phrase played on): only the first tries.
    ::testing::internal::CaptureStderr();
    // The open is tried when the note plays and not at arming, so the armed message still comes
    // first and the disarmed one carries the reason.
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (2));
    for (int more = 0; more < 3; ++more)
    {
        Note again;
        again.blocks = 4;
        play (again);
        settle();
    }
    const auto printed = juce::String (::testing::internal::GetCapturedStderr());

    EXPECT_EQ (log.codes, (std::vector<int>{MessageId::recorderArmed, MessageId::recorderDisarmed}));
    EXPECT_TRUE (log.failures[1].isNotEmpty());
    // Four notes were played but one line is printed, because the first failure disarmed the
    // recorder and the other three met it unarmed.
    EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
    EXPECT_TRUE (printed.startsWith ("Rumblix: cannot record to ")) << printed;
    EXPECT_FALSE (recorder->isArmed());
    EXPECT_FALSE (recorder->isRecording());

    // Mended and armed again, the next note records.
    ASSERT_TRUE (recordings.deleteFile());
    ASSERT_TRUE (recordings.createDirectory().wasOk());
    recorder->toggleArmed();
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (5));
    EXPECT_EQ (log.codes, (std::vector<int>{10, 11, 10, 12, 13}));
    EXPECT_TRUE (juce::File (log.paths[0]).existsAsFile());
}

namespace
{
/** A disk that keeps the bytes below its capacity and drops the rest without an error,
    as a nearly full disk takes part of the last block it is given. */
struct NearlyFullDisk : juce::FileOutputStream
{
    NearlyFullDisk (const juce::File& file, juce::int64 bytesItKeeps) : juce::FileOutputStream (file), capacity (bytesItKeeps) {}

    bool write (const void* data, size_t numBytes) override
    {
        // Keeps what still fits: with a capacity of 100 and 90 bytes written, 10 of the next 20
        // are kept. The room is reckoned from the position and not from a running total, so a
        // header rewritten at the start of the file still fits.
        const auto kept = juce::jlimit<juce::int64> (0, (juce::int64)numBytes, capacity - getPosition());
        // Reports success even when bytes were dropped, so the recorder cannot learn of the loss
        // from the write calls and has to notice it in some other way.
        return kept == 0 || juce::FileOutputStream::write (data, (size_t)kept);
    }

    const juce::int64 capacity;
};
} // namespace

TEST_F (AudioRecorderTest, ConcurrentATakeThatDoesNotReachTheDiskWholeIsReportedRemovedAndDisarms)
{
    const juce::File fullDisk ("/dev/full");

    // The size a whole take of this note has.
    recorder->toggleArmed();
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (3));
    const auto whole = juce::File (log.paths[0]).getSize();
    // The samples alone take 40 * 256 * 2 channels * 3 bytes = 61440 bytes, and the header adds to
    // that. The exact size is measured here because the cases below cut it to the byte.
    ASSERT_GT (whole, Note{}.blocks * blockSize * 2 * 3);
    juce::File (log.paths[0]).deleteFile();

    const auto keeping = [this] (juce::int64 bytes)
    {
        // Returns a function that installs the opener, so a case can hold it in the table and
        // break the disk after arming.
        return [this, bytes] { recorder->setStreamOpener ([bytes] (const juce::File& file) {
                                   // FileOutputStream continues at the end of an existing file, so
                                   // an old file has to go before the capacity is counted from 0.
                                   file.deleteFile();
                                   return std::make_unique<NearlyFullDisk> (file, bytes);
                               }); };
    };
    struct Case
    {
        const char* name;
        std::function<void()> breakDisk;
        std::vector<int> codes; // after arming; the last one carries the failure
        const char* line;
        // Set for the case that writes to /dev/full, which is skipped where that device does not
        // exist.
        bool needsDevFull = false;
    };
    const Case cases[] = {
        {"a folder that cannot hold files (even for root)",
         [this]
         {
             recordings.deleteRecursively();
             recordings.replaceWithText ("not a folder");
         },
         {MessageId::recorderDisarmed},
         "Rumblix: cannot record to "},
        {"a full disk: the file is made, no byte reaches it",
         [this, fullDisk]
         {
             recorder->setStreamOpener (
                 [fullDisk] (const juce::File& file)
                 {
                     // The file is made at the prepared path while the bytes go to the device, so
                     // there is an empty file that the recorder has to remove.
                     file.create();
                     return std::make_unique<juce::FileOutputStream> (fullDisk);
                 });
         },
         {MessageId::recordingStarted, MessageId::recorderDisarmed},
         "Rumblix: recording not saved, ",
         true},
        {"half the take reaches the disk", keeping (whole / 2), {12, 11}, "Rumblix: recording not saved, "},
        {"the last 20 bytes are lost", keeping (whole - 20), {12, 11}, "Rumblix: recording not saved, "},
        {"the last byte is lost", keeping (whole - 1), {12, 11}, "Rumblix: recording not saved, "},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.needsDevFull && !fullDisk.exists())
            continue;
        log.codes.clear();
        log.failures.clear();
        log.paths.clear();
        // Arming has to come before the disk is broken, since it prepares the file name and the
        // folder.
        recorder->toggleArmed();
        const auto prepared = recorder->getRecordingFile();
        c.breakDisk();

        ::testing::internal::CaptureStderr();
        play (Note{});
        // One more than the case lists, for the armed message. The result is kept and asserted
        // later, so that the captured stderr is fetched first even when the wait fails.
        const bool reported = pumpUntil ([&] { return log.codes.size() >= c.codes.size() + 1; });
        settle(); // anything more would arrive now
        const auto printed = juce::String (::testing::internal::GetCapturedStderr());
        ASSERT_TRUE (reported);

        auto expected = c.codes;
        expected.insert (expected.begin(), MessageId::recorderArmed);
        EXPECT_EQ (log.codes, expected) << "no recording is offered";
        EXPECT_TRUE (log.failures[log.failures.size() - 1].isNotEmpty());
        // The messages before the last carry no reason, so a failure is reported once.
        for (int i = 0; i + 1 < (int)expected.size(); ++i)
            EXPECT_TRUE (log.failures[i].isEmpty()) << i;
        EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
        EXPECT_TRUE (printed.startsWith (c.line)) << printed;
        EXPECT_TRUE (printed.contains (prepared.getFullPathName())) << printed;
        EXPECT_TRUE (wavFiles().isEmpty()) << "nothing is left";
        EXPECT_FALSE (recorder->isArmed());
        EXPECT_FALSE (recorder->isRecording());

        // Mended and armed again, the next note records as usual.
        recorder->setStreamOpener (AudioRecorder::openRecordingFile);
        // Removes the plain file that the first case put in the folder's place; the folder is then
        // made again.
        recordings.deleteFile();
        ASSERT_TRUE (recordings.createDirectory().wasOk());
        recorder->toggleArmed();
        play (Note{});
        // The log was not cleared, so the new take's three messages are added to those of the
        // failed one, for example 3 + 3 = 6.
        ASSERT_TRUE (pumpUntilCodes (expected.size() + 3));
        EXPECT_EQ (log.codes.back(), MessageId::recordingFinished);
        EXPECT_TRUE (log.failures[log.failures.size() - 1].isEmpty());
        // The failed take logged no path, so the first entry belongs to this take. Its size must
        // match the one measured at the start.
        EXPECT_EQ (juce::File (log.paths[0]).getSize(), whole);
        juce::File (log.paths[0]).deleteFile();
    }

    // A disk with just the room for the take keeps it.
    log.codes.clear();
    log.paths.clear();
    // The other side of the limit: one byte less made the take fail above, while exactly this many
    // bytes must be enough.
    keeping (whole)();
    recorder->toggleArmed();
    play (Note{});
    ASSERT_TRUE (pumpUntilCodes (3));
    EXPECT_EQ (log.codes.back(), MessageId::recordingFinished);
    EXPECT_EQ (juce::File (log.paths[0]).getSize(), whole);
}

TEST_F (AudioRecorderTest, ConcurrentATakeThatCannotTakeItsFinalNameIsKeptAndSaysSo)
{
    recorder->toggleArmed();
    const auto prepared = recorder->getRecordingFile();
    const auto finalName = recordings.getChildFile ("C2-" + prepared.getFileName());
    // A folder now holds the name that the finished take will want. The file put inside keeps it
    // from being removed as an empty folder could be.
    ASSERT_TRUE (finalName.createDirectory().wasOk());
    ASSERT_TRUE (finalName.getChildFile ("in the way").replaceWithText ("a folder holds the name"));

    ::testing::internal::CaptureStderr();
    play (Note{});
    const bool reported = pumpUntilCodes (3);
    settle();
    const auto printed = juce::String (::testing::internal::GetCapturedStderr());
    // Asserted after the captured text is fetched, so that a failed wait does not leave stderr
    // captured.
    ASSERT_TRUE (reported);

    EXPECT_EQ (log.codes, (std::vector<int>{MessageId::recorderArmed, MessageId::recordingStarted, MessageId::recorderDisarmed}));
    // Unlike a take cut short by the disk, this one is complete and stays. The reason names the
    // file, since no finished message gives its path.
    EXPECT_TRUE (log.failures[2].contains (prepared.getFileName())) << log.failures[2];
    EXPECT_EQ (juce::StringArray::fromLines (printed.trimEnd()).size(), 1) << printed;
    EXPECT_FALSE (recorder->isArmed());
    auto reader = openWav (prepared);
    ASSERT_NE (reader, nullptr) << "the whole take is kept";
    EXPECT_EQ (reader->lengthInSamples, Note{}.blocks * blockSize);
    finalName.deleteRecursively();
}

TEST_F (AudioRecorderTest, WithoutAudioArmingIsRefusedWithItsReason)
{
    bool audioRuns = false;
    // The lambda refers to the local flag, so changing audioRuns below changes the answer without
    // installing a new check.
    recorder->setAudioRunningCheck ([&audioRuns] { return audioRuns; });

    ::testing::internal::CaptureStderr();
    recorder->toggleArmed();
    const auto printed = juce::String (::testing::internal::GetCapturedStderr());
    EXPECT_FALSE (recorder->isArmed());
    ASSERT_TRUE (pumpUntilCodes (1));
    // A refused arming sends the disarmed message alone, with no armed message before it.
    EXPECT_EQ (log.codes, (std::vector<int>{MessageId::recorderDisarmed}));
    EXPECT_TRUE (log.failures[0].startsWith ("no audio device is running")) << log.failures[0];
    // The reason in the message and the one on stderr are the same text, so neither may be changed
    // alone.
    EXPECT_EQ (printed, "Rumblix: cannot record: " + log.failures[0] + "\n");

    audioRuns = true;
    recorder->toggleArmed();
    EXPECT_TRUE (recorder->isArmed());
    ASSERT_TRUE (pumpUntilCodes (2));
    EXPECT_TRUE (log.failures[1].isEmpty());

    // Disarming does not ask.
    audioRuns = false;
    recorder->toggleArmed();
    EXPECT_FALSE (recorder->isArmed());
    ASSERT_TRUE (pumpUntilCodes (3));
    EXPECT_EQ (log.codes.back(), MessageId::recorderDisarmed);
    EXPECT_TRUE (log.failures[2].isEmpty());
}

TEST_F (AudioRecorderTest, ConcurrentPresetNamesBecomeOneLegalFileNameInsideRecordings)
{
    // Letters become lower case, spaces become dashes, and slashes, line breaks and tabs are
    // dropped. "../../Escape" loses its slashes and leading dots and gives "escape", while ".."
    // has nothing left and falls back to the name used when no preset is loaded.
    const std::pair<const char*, const char*> cases[] = {
        {"Deep Sub", "deep-sub"},     {"../../Escape", "escape"},
        {"/etc/passwd", "etcpasswd"}, {"a\\b/c", "abc"},
        {"..", "no-preset-loaded"},   {".hidden", "hidden"},
        {"", "no-preset-loaded"},     {"no preset loaded", "no-preset-loaded"},
        {"Sub: Bass?", "sub-bass"},   {"Line\nBreak\t", "linebreak"},
    };

    std::size_t expectedCodes = 0;
    for (const auto& [name, base] : cases)
    {
        SCOPED_TRACE (name);
        presetName = name;
        recorder->toggleArmed();
        const auto prepared = recorder->getRecordingFile();
        EXPECT_EQ (prepared.getParentDirectory(), recordings);
        EXPECT_TRUE (isPreparedName (prepared.getFileName(), base)) << prepared.getFileName();

        Note note;
        // Two blocks are enough here, since the names are tested and not the sound.
        note.blocks = 2;
        play (note);
        // The log runs on through the loop, so the awaited total grows by one armed, one started
        // and one finished message for each name.
        expectedCodes += 3;
        ASSERT_TRUE (pumpUntilCodes (expectedCodes));
        const juce::File finished (log.paths[log.paths.size() - 1]);
        EXPECT_EQ (finished.getParentDirectory(), recordings);
        EXPECT_TRUE (finished.existsAsFile());
    }
}

TEST_F (AudioRecorderTest, ConcurrentAFullFifoDropsWholeBlocksAndCountsEverySample)
{
    recorder->toggleArmed();

    // Far more than the FIFO holds, pushed faster than the disk thread drains it.
    Note flood;
    // With 256 samples in a block, this comes to three times fifoSize samples in all.
    flood.blocks = 3 * AudioRecorder::fifoSize / blockSize;
    // A full FIFO must not make the audio thread allocate either; blocks are dropped instead.
    EXPECT_EQ (play (flood), 0u);
    ASSERT_TRUE (pumpUntilCodes (3));

    auto reader = openWav (juce::File (log.paths[0]));
    ASSERT_NE (reader, nullptr);
    const auto dropped = recorder->getDroppedSampleCount();
    // A block that does not fit is dropped as a whole, so the count is a multiple of 256.
    EXPECT_EQ (dropped % blockSize, 0);
    // Samples written and samples dropped must add up to all that were played. This holds however
    // fast the disk thread runs, even if nothing was dropped.
    EXPECT_EQ (reader->lengthInSamples + dropped, (juce::int64)flood.blocks * blockSize);
}

TEST_F (AudioRecorderTest, DestructionFinishesAnOpenTakeAndUnhooksFromTheSynthManager)
{
    recorder->toggleArmed();
    Note note;
    note.ends = false;
    play (note);
    ASSERT_TRUE (pumpUntilCodes (2));
    // Has to be read now, as the recorder that knows the path is destroyed below.
    const auto prepared = recorder->getRecordingFile();

    recorder->removeListener (&log);
    recorder.reset();

    // The callback captures the recorder's side of the connection, so it must be empty once the
    // recorder is gone or the next block would call into a destroyed object.
    EXPECT_FALSE (synth->recorderCallback);
    endNote(); // reaches nobody
    auto reader = openWav (prepared);
    ASSERT_NE (reader, nullptr);
    // All blocks were written before the file was closed. It keeps the prepared name without a
    // note prefix, because the note did not end.
    EXPECT_EQ (reader->lengthInSamples, note.blocks * blockSize);
}

TEST (AudioRecorderNoteNameTest, NamesTheNoteWithOctavesCountedFromC0)
{
    // The remainder of note / 12 picks the name and the quotient less 1 the octave: 46 = 3 * 12 +
    // 10 gives A#2. The octave does not go below 0, so notes 0 and 12 are both "C0", and -1, which
    // is no note, gives "0".
    const std::pair<int, const char*> cases[] = {
        {36, "C2"}, {60, "C4"}, {61, "C#4"}, {0, "C0"},   {12, "C0"},
        {23, "B0"}, {24, "C1"}, {127, "G9"}, {46, "A#2"}, {-1, "0"},
    };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (AudioRecorder::getNoteName (note), juce::String (name)) << note;
}
} // namespace
