/*
 * Checks that a write either puts the complete content in place or leaves the target as it was. A
 * body callback produces the bytes and an optional opener supplies the stream, which lets
 * ShortFileStream play a disk that fills up. The outcome carries success, a problem text and
 * whether the name was already taken. After most writes the folder is also searched for leftover
 * temporary files.
 */
#include "shared/files/CompleteFileWriter.h"
#include "support/ScratchFolder.h"
#include "support/ShortFileStream.h"
#include "support/TemporaryFilesIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using rumblix::test::ShortFileStream;
using rumblix::test::temporaryFilesIn;

// The division drops any remainder, so ask for multiples of 16. All characters are ASCII, which
// makes the length in bytes equal to the length in characters.
juce::String text (int bytes)
{
    return juce::String::repeatedString ("0123456789abcdef", bytes / 16);
}
} // namespace

TEST (CompleteFileWriter, TheTargetHoldsEitherTheWholeNewContentOrItsEarlierBytes)
{
    const ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("settings.xml");
    const auto earlier = text (32 * 1024);
    ASSERT_TRUE (target.replaceWithText (earlier));

    struct Case
    {
        const char* what;
        juce::int64 room; // bytes the disk takes; -1 for all
        // When false, the body still writes its text but returns false, which alone must stop the
        // replacement.
        bool bodySucceeds;
        bool replaced;
    };
    const Case cases[] = {
        { "a disk with room for it all", -1, true, true },
        { "a disk that takes 16 KB of 40 and reports no error", 16 * 1024, true, false },
        { "a disk that takes all but the last byte", 40 * 1024 - 1, true, false },
        { "a writer that gives up part-way", -1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restores the old bytes for each case, since the successful one leaves new content
        // behind.
        ASSERT_TRUE (target.replaceWithText (earlier));
        const auto content = text (40 * 1024);

        const auto outcome = CompleteFileWriter::write (
            target,
            [&] (juce::OutputStream& out) { return out.writeText (content, false, false, nullptr) && c.bodySucceeds; },
            CompleteFileWriter::Mode::replace,
            [&] (const juce::File& file) -> std::unique_ptr<juce::OutputStream> {
                // Negative room takes the writer's ordinary stream, so the body that gives up is
                // tested without any disk shortage.
                if (c.room < 0)
                    return CompleteFileWriter::openFileStream (file);
                return std::make_unique<ShortFileStream> (file, c.room);
            });

        EXPECT_EQ (outcome.ok(), c.replaced) << outcome.problem;
        // Both texts repeat one pattern, so the length tells them apart: 40960 bytes or 32768. A
        // file cut at 16384 would equal neither.
        EXPECT_EQ (target.loadFileAsString(), c.replaced ? content : earlier);
        EXPECT_TRUE (temporaryFilesIn (scratch.folder).isEmpty()) << temporaryFilesIn (scratch.folder).joinIntoString (" ");
    }
}

TEST (CompleteFileWriter, AShortWriteSaysHowMuchReachedTheDisk)
{
    const ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("Deep.rumx");
    const auto outcome = CompleteFileWriter::write (
        target, [] (juce::OutputStream& out) { return out.writeText (text (1024), false, false, nullptr); },
        CompleteFileWriter::Mode::replace,
        [] (const juce::File& file) { return std::make_unique<ShortFileStream> (file, 100); });

    // The message needs both counts, the 1024 bytes the body wrote and the 100 that arrived.
    EXPECT_EQ (outcome.problem, "only 100 of 1024 bytes reached the disk (is it full?)");
    // With no earlier file to keep, a failed write must not leave a partial one under the target
    // name.
    EXPECT_FALSE (target.exists());
}

TEST (CompleteFileWriter, ABlockTheDiskTookOnlyPartOfIsSaidToBeCutShortToo)
{
    const ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("Rumblix.settings");
    ASSERT_TRUE (target.replaceWithText ("earlier"));

    // A block larger than a file stream's buffer goes to the disk at once: the write
    // says it failed and the stream counts only what the disk took.
    const auto content = text (40 * 1024);
    // Here the body's own write fails as well, yet the problem must still give the shortfall:
    // 20480 of the 40960 bytes asked for.
    const auto outcome = CompleteFileWriter::writeText (target, content, CompleteFileWriter::Mode::replace,
                                                        ShortFileStream::opener (20480, true));
    EXPECT_EQ (outcome.problem, "only 20480 of 40960 bytes reached the disk (is it full?)");
    EXPECT_EQ (target.loadFileAsString(), "earlier");
    EXPECT_TRUE (temporaryFilesIn (scratch.folder).isEmpty());
}

TEST (CompleteFileWriter, ANewFileNeverReplacesOneOfTheSameName)
{
    const ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("Bass.rumx");

    EXPECT_TRUE (CompleteFileWriter::writeText (target, "first", CompleteFileWriter::Mode::createNew));
    const auto second = CompleteFileWriter::writeText (target, "second", CompleteFileWriter::Mode::createNew);
    EXPECT_FALSE (second.ok());
    // Lets a caller tell a taken name from any other failure.
    EXPECT_TRUE (second.alreadyExists);
    EXPECT_EQ (target.loadFileAsString(), "first");

    // Many writers racing for one name: exactly one wins, and the file is its own.
    const auto raced = scratch.folder.getChildFile ("Raced.rumx");
    std::atomic<int> winners { 0 }, told { 0 };
    std::vector<std::thread> writers;
    // Each thread captures i by value because the loop goes on changing it; everything else is
    // shared by reference and has to outlive the joins below.
    for (int i = 0; i < 8; ++i)
        writers.emplace_back ([&, i] {
            const auto outcome = CompleteFileWriter::writeText (raced, "writer " + juce::String (i),
                                                                CompleteFileWriter::Mode::createNew);
            // Picks one of the two atomics and increments it, so the eight threads add up to 1 and
            // 7 without a lock.
            ++(outcome.ok() ? winners : told);
            EXPECT_TRUE (outcome.ok() || outcome.alreadyExists) << outcome.problem;
        });
    // The counts and the file are final only once every writer has finished.
    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (winners.load(), 1);
    EXPECT_EQ (told.load(), 7);
    // Which thread wins is not fixed, so only the common start of the text can be checked.
    EXPECT_TRUE (raced.loadFileAsString().startsWith ("writer "));
    EXPECT_TRUE (temporaryFilesIn (scratch.folder).isEmpty());
}

TEST (CompleteFileWriter, TargetsThatCannotBeWrittenAreRefusedWithTheReason)
{
    const ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Pack");
    ASSERT_TRUE (folder.createDirectory());

    // Each target fails for a different reason: the name belongs to a folder, the parent is
    // absent, or the file object is empty. The exact wording is part of the check.
    const std::pair<juce::File, juce::String> cases[] = {
        { folder, "a folder has that name" },
        { scratch.folder.getChildFile ("Missing/pack.xml"),
          "the folder " + scratch.folder.getChildFile ("Missing").getFullPathName() + " does not exist" },
        { juce::File(), "no file was named" },
    };
    for (const auto& [target, problem] : cases)
        EXPECT_EQ (CompleteFileWriter::writeText (target, "x").problem, problem);

    // No data is still a valid write: a null pointer with size 0 succeeds and creates an empty
    // file.
    EXPECT_TRUE (CompleteFileWriter::writeData (folder.getChildFile ("empty.bin"), nullptr, 0));
    EXPECT_EQ (folder.getChildFile ("empty.bin").getSize(), 0);
}
