/*
 * Runs the offline render tool as a child process and checks what a command line user sees: the
 * exit code, the printed lines and the files left on disk. Refused arguments give exit code 2, a
 * failure over the output or state file gives 1, and a finished take gives 0. Two tests call
 * OfflineRender directly instead, to compare its whole and streamed ways of writing and to hand
 * both a stream that runs full. The fixture gives a test its own temporary folder, so listing that
 * folder reveals stray files.
 */
#include "OfflineRender.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/DamagedImages.h"
#include "library/Preset.h"
#include "support/RepeatedText.h"
#include "support/ShortFileStream.h"
#include "support/StateBlock.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace
{
// A tool that could not be started, or hung, keeps exit code -1, which matches none of the codes
// the tests expect.
struct Outcome
{
    int exitCode = -1;
    juce::StringArray lines; // standard output and error together
};

/** The render tool, found from this test executable's folder. */
juce::String renderToolPath()
{
    // The tool's path is resolved against the folder of the running test executable, so the
    // working directory does not matter.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (RUMBLIX_RENDER_TOOL)
        .getFullPathName();
}

/** Runs the render tool with these arguments in its own folder, with a time limit. */
Outcome runTool (const juce::StringArray& arguments)
{
    // The command is a list, not one string to be split, so an argument with a space in it, such
    // as " 100" or a folder name, stays one argument.
    juce::StringArray command { renderToolPath() };
    command.addArray (arguments);
    juce::ChildProcess tool;
    Outcome outcome;
    if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << command[0];
        return outcome;
    }
    // The output is read to its end before the wait: a tool that filled the pipe with nobody
    // reading would block and could not finish.
    const auto text = tool.readAllProcessOutput();
    if (! tool.waitForProcessToFinish (60000))
    {
        tool.kill();
        ADD_FAILURE() << "the tool hung: " << arguments.joinIntoString (" ");
        return outcome;
    }
    outcome.exitCode = (int) tool.getExitCode();
    // Blank lines are dropped, so a size of 1 means exactly one line with text, however many
    // newlines surround it.
    outcome.lines.addLines (text.trimEnd());
    outcome.lines.removeEmptyStrings();
    return outcome;
}

/** A fresh folder per test, removed afterwards. */
struct RenderToolFixture : ::testing::Test
{
    // The folder member already has its random name here, since default member initialisers run
    // before the constructor body.
    RenderToolFixture() { folder.createDirectory(); }
    ~RenderToolFixture() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    /** The file names in the folder, hidden ones included. */
    juce::StringArray contents() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Directory order is up to the file system; sorting lets a test compare the names with a
        // fixed list.
        names.sort (false);
        return names;
    }

    // The random 64-bit suffix keeps tests that run at the same time out of one another's folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("render-tool-" + juce::String::toHexString (juce::Random().nextInt64()));
};

// One command line to refuse: the name only labels a failure, the arguments go after a valid
// --out.
struct BadArguments
{
    const char* name;
    juce::StringArray arguments;
};
} // namespace

TEST_F (RenderToolFixture, ValuesItCannotUseAreRefusedWithTheUsageLine)
{
    const auto out = path ("note.wav");
    // Some cases are about form, others about range. "1e400" is well-formed but above the largest
    // double, about 1.8e308, and the twenty nines exceed even an unsigned 64-bit integer, about
    // 1.8e19. Note 128 is one past the last MIDI note, 127, and MIDI reads a note-on with velocity
    // 0 as a note-off.
    const BadArguments cases[] = {
        { "NaN seconds", { "--seconds", "nan" } },
        { "NaN rate", { "--rate", "NaN" } },
        { "infinite rate", { "--rate", "inf" } },
        { "negative infinite hold", { "--hold", "-inf" } },
        { "rate beyond double", { "--rate", "1e400" } },
        { "text note", { "--note", "abc" } },
        { "trailing garbage", { "--note", "36x" } },
        { "fraction for a whole number", { "--block", "64.5" } },
        { "leading space", { "--velocity", " 100" } },
        { "empty value", { "--note", "" } },
        { "note too high", { "--note", "128" } },
        { "note negative", { "--note", "-1" } },
        { "velocity zero", { "--velocity", "0" } },
        { "seconds zero", { "--seconds", "0" } },
        { "seconds too long", { "--seconds", "601" } },
        { "negative hold", { "--hold", "-0.5" } },
        { "rate too low", { "--rate", "7999" } },
        { "rate too high", { "--rate", "384001" } },
        { "block zero", { "--block", "0" } },
        { "block too big", { "--block", "8193" } },
        { "whole number overflow", { "--block", "99999999999999999999" } },
        { "empty state name", { "--state", "" } },
        { "unknown option", { "--loud", "1" } },
        { "option without value", { "--note" } },
    };
    for (const auto& c : cases)
    {
        // The output goes first, so a value missing at the end is seen as missing.
        juce::StringArray arguments { "--out", out };
        arguments.addArray (c.arguments);
        const auto outcome = runTool (arguments);
        EXPECT_EQ (outcome.exitCode, 2) << c.name;
        ASSERT_EQ (outcome.lines.size(), 1) << c.name << ": " << outcome.lines.joinIntoString ("|");
        EXPECT_TRUE (outcome.lines[0].startsWith ("usage: rumblix-render")) << c.name;
        // No file has this name before the run, so one found here would mean the tool began
        // writing before it had checked its arguments.
        EXPECT_FALSE (juce::File (out).exists()) << c.name;
    }

    // The note is valid, so the missing --out is the only thing wrong, and it counts as a usage
    // error too.
    const auto noOut = runTool ({ "--note", "40" });
    EXPECT_EQ (noOut.exitCode, 2);
}

TEST_F (RenderToolFixture, WritesTheNoteAndReplacesAnOldFileWholeWithNothingLeftBeside)
{
    const auto out = folder.getChildFile ("note.wav");
    // The old content is plain text, so if it were still there the WAV format would give no reader
    // below.
    out.replaceWithText ("an older take");

    const auto outcome = runTool ({ "--note", "40", "--seconds", "0.1", "--hold", "0.05", "--rate", "22050",
                                    "--block", "100", "--out", out.getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("|");

    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true makes the format delete it as well when
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 22050.0);
    // 0.1 s at 22050 Hz is 2205 frames, that is 22 blocks of 100 and 5 frames over. The exact
    // length shows that the last part block is neither dropped nor padded to 2300.
    EXPECT_EQ (reader->lengthInSamples, 2205);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (contents(), juce::StringArray { "note.wav" }); // no temporary file stays
}

TEST_F (RenderToolFixture, OutIsNeverAFolderALinkOrASpecialFile)
{
    const auto inner = folder.getChildFile ("takes");
    inner.createDirectory();
    inner.getChildFile ("keep.txt").replaceWithText ("keep me");
    const auto linkTarget = folder.getChildFile ("target.wav");
    linkTarget.replaceWithText ("linked");
    const auto link = folder.getChildFile ("link.wav");
    // Called on the target, with the link to create as the argument.
    ASSERT_TRUE (linkTarget.createSymbolicLink (link, true));
    const auto fifo = folder.getChildFile ("pipe.wav");
    // A plain open of a pipe for writing blocks until some process reads from it, so the tool has
    // to look at the kind of file before it opens one.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::pair<const char*, juce::String> targets[] = {
        { "a folder with content", inner.getFullPathName() },
        { "a symbolic link", link.getFullPathName() },
        { "a named pipe", fifo.getFullPathName() },
        { "a device", "/dev/null" },
        { "a missing folder", folder.getChildFile ("missing/note.wav").getFullPathName() },
    };
    for (const auto& [name, target] : targets)
    {
        // These command lines are well-formed, so the expected code is 1 for a failed run and not
        // 2 for wrong usage.
        const auto outcome = runTool ({ "--seconds", "0.05", "--out", target });
        EXPECT_EQ (outcome.exitCode, 1) << name;
        EXPECT_EQ (outcome.lines.size(), 1) << name << ": " << outcome.lines.joinIntoString ("|");
    }

    EXPECT_TRUE (inner.isDirectory());
    EXPECT_EQ (inner.getChildFile ("keep.txt").loadFileAsString(), "keep me");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (linkTarget.loadFileAsString(), "linked");
    // lstat describes the entry itself and does not follow a link, so a pipe replaced by a link to
    // something else would be noticed.
    struct stat info {};
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::stat ("/dev/null", &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
    // The complete listing also shows that the folder "missing" was not created and that no
    // temporary file was left.
    EXPECT_EQ (contents(), (juce::StringArray { "link.wav", "pipe.wav", "takes", "target.wav" }));
}

TEST_F (RenderToolFixture, AStateThatDoesNotLoadIsAnErrorAndAGoodOneIsPlayed)
{
    const auto out = folder.getChildFile ("note.wav");
    const auto garbage = folder.getChildFile ("garbage.state");
    garbage.replaceWithText ("not a state at all");
    const auto wrongTree = folder.getChildFile ("wrong.state");
    {
        juce::MemoryBlock data;
        // The data is properly wrapped XML with a foreign root tag, so it gets past the binary
        // format and has to be refused for its content.
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING"), data);
        wrongTree.replaceWithData (data.getData(), data.getSize());
    }

    // Far beyond any preset: in elements (under the byte cap), and in bytes.
    const auto manyElements = folder.getChildFile ("elements.state"), manyBytes = folder.getChildFile ("bytes.state");
    // "<PARAM/>" is 8 bytes, so 120000 of them are 960000 bytes: many elements in little space.
    const auto params = rumblix::test::repeat ("<PARAM/>", 120000);
    // The name alone is as long as the byte cap, so the markup around it takes the file over.
    const auto name = juce::String::repeatedString ("x", (int) Preset::maxFileBytes);
    for (const auto& [file, text] : { std::pair (manyElements, "<PRESET><PARAMS>" + params + "</PARAMS></PRESET>"),
                                      std::pair (manyBytes, "<PRESET name=\"" + name + "\"><PARAMS/></PRESET>") })
    {
        const auto block = rumblix::test::stateBlock (text);
        file.replaceWithData (block.getData(), block.getSize());
    }
    // These two checks keep the cases apart: if the cap changed so that both files fell on the
    // same side of it, one of the two limits would no longer be tested.
    ASSERT_LT (manyElements.getSize(), Preset::maxFileBytes);
    ASSERT_GT (manyBytes.getSize(), Preset::maxFileBytes);

    // The device among these delivers zeros without end, so a tool that read it to the end before
    // judging it would not return.
    const std::pair<const char*, juce::String> states[] = {
        { "missing", folder.getChildFile ("missing.state").getFullPathName() },
        { "a folder", folder.getFullPathName() },
        { "a device", "/dev/zero" },
        { "not a state", garbage.getFullPathName() },
        { "another tree", wrongTree.getFullPathName() },
        { "far too many elements", manyElements.getFullPathName() },
        { "larger than a preset file", manyBytes.getFullPathName() },
    };
    for (const auto& [name, state] : states)
    {
        const auto outcome = runTool ({ "--seconds", "0.05", "--state", state, "--out", out.getFullPathName() });
        EXPECT_EQ (outcome.exitCode, 1) << name;
        EXPECT_EQ (outcome.lines.size(), 1) << name << ": " << outcome.lines.joinIntoString ("|");
        // Checked in every round, since a file left by one bad state would still lie there in the
        // next.
        EXPECT_FALSE (out.exists()) << name;
    }

    const auto good = folder.getChildFile ("good.state");
    {
        // The state is saved by the engine in this process and loaded by the tool in another, so
        // both must agree on the format.
        RumblixAudioProcessor processor;
        juce::MemoryBlock data;
        processor.getStateInformation (data);
        good.replaceWithData (data.getData(), data.getSize());
    }
    const auto outcome = runTool ({ "--seconds", "0.05", "--state", good.getFullPathName(), "--out",
                                    out.getFullPathName() });
    EXPECT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("|");
    EXPECT_TRUE (out.existsAsFile());
}

TEST_F (RenderToolFixture, AStreamedTakeIsTheSameFileAsTheWholeTakeWrittenAtOnce)
{
    struct Take
    {
        const char* name;
        int blockSize;
        double seconds;
        double hold;
    };
    // Chunks of the stream fill exactly, end part-way, and are outgrown by a host block.
    const Take takes[] = {
        { "blocks of 64, chunks filled exactly", 64, 8192.0 / 48000.0, 0.05 },
        { "blocks of 100, a part block and a part chunk at the end", 100, 0.3, 0.1 },
        { "one block larger than a chunk", 5000, 0.25, 0.2 },
    };
    // At 48 kHz the first take is 8192 frames, or 128 blocks of 64. The last is 12000 frames, two
    // blocks of 5000 with 2000 frames over.
    for (const auto& take : takes)
    {
        OfflineRender::NoteRequest request;
        request.note = 33;
        request.blockSize = take.blockSize;
        request.totalSeconds = take.seconds;
        request.holdSeconds = take.hold;
        request.sampleRate = 48000.0;

        const auto whole = folder.getChildFile ("whole.wav");
        const auto streamed = folder.getChildFile ("streamed.wav");
        {
            // Both ways start with a new processor; one that had already played could carry voices
            // or effect tails into the second render and make the files differ.
            RumblixAudioProcessor processor;
            ASSERT_TRUE (OfflineRender::writeWav (OfflineRender::renderNote (processor, request), request.sampleRate, whole)) << take.name;
        }
        {
            RumblixAudioProcessor processor;
            ASSERT_TRUE (OfflineRender::renderNoteToWav (processor, request, streamed)) << take.name;
        }
        juce::MemoryBlock a, b;
        ASSERT_TRUE (whole.loadFileAsData (a) && streamed.loadFileAsData (b)) << take.name;
        // Equal files prove little if both are cut short. At six bytes a frame the 0.25 s take
        // needs 72000 bytes for its samples alone, and the header must come on top.
        EXPECT_GT (a.getSize(), (size_t) juce::roundToInt (take.seconds * 48000.0) * 6) << take.name;
        // Comparing bytes covers the header as well, so the streamed file must end with the same
        // lengths in it as the one written at once.
        EXPECT_TRUE (a == b) << take.name << ": " << a.getSize() << " and " << b.getSize() << " bytes";
    }
}

TEST_F (RenderToolFixture, ATakeCutShortByAFullDiskKeepsTheEarlierFileAndSaysHowMuchWasWritten)
{
    OfflineRender::NoteRequest request;
    request.totalSeconds = 0.2;
    request.holdSeconds = 0.1;
    request.sampleRate = 22050.0;
    const auto out = folder.getChildFile ("note.wav");
    const auto earlier = juce::String ("an older take");

    using Writer = std::function<CompleteFileWriter::Outcome (const CompleteFileWriter::StreamOpener&)>;
    // Both ways of writing get the same request and target and differ only in how samples reach
    // the stream. The opener decides what that stream is, which lets the test put a small disk
    // under either.
    const std::pair<const char*, Writer> writers[] = {
        { "the whole take",
          [&] (const CompleteFileWriter::StreamOpener& opener) {
              RumblixAudioProcessor processor;
              return OfflineRender::writeWav (OfflineRender::renderNote (processor, request), request.sampleRate, out, opener);
          } },
        { "the streamed take",
          [&] (const CompleteFileWriter::StreamOpener& opener) {
              RumblixAudioProcessor processor;
              return OfflineRender::renderNoteToWav (processor, request, out, opener);
          } },
    };
    // Room for part of the header, for half the take, for all but its last byte; and
    // half the take on a disk that says the block it cut failed.
    ASSERT_TRUE (writers[0].second ({}));
    // The complete size comes from a normal write and sets the room below, so the cases follow the
    // file if its format changes.
    const auto size = out.getSize();
    const std::pair<juce::int64, bool> disks[] = { { 20, false }, { size / 2, false }, { size - 1, false }, { size / 2, true } };
    for (const auto& [what, write] : writers)
        for (const auto& [room, failsCutWrites] : disks)
        {
            SCOPED_TRACE (juce::String (what) + ", room " + juce::String (room) + (failsCutWrites ? ", the write fails" : ""));
            // Set up again in each round, so a round that destroyed the earlier take cannot spoil
            // the next one.
            ASSERT_TRUE (out.replaceWithText (earlier));
            const auto written = write (rumblix::test::ShortFileStream::opener (room, failsCutWrites));
            EXPECT_FALSE (written.ok());
            // The message must name the bytes that really arrived: with room for 20 it starts with
            // "only 20 ", also when the failing write itself was the cut one.
            EXPECT_TRUE (written.problem.startsWith ("only " + juce::String (room) + " ")) << written.problem;
            EXPECT_TRUE (written.problem.endsWith ("reached the disk (is it full?)")) << written.problem;
            EXPECT_EQ (out.loadFileAsString(), earlier);
            EXPECT_EQ (contents(), juce::StringArray { "note.wav" });
        }
}

TEST_F (RenderToolFixture, DamagedOrOversizedPackPicturesInTheDataFolderAreReportedAndTheNoteIsStillRendered)
{
    const auto data = folder.getChildFile ("data");
    const auto presets = data.getChildFile ("Presets");
    // 100000 by 100000 pixels would take 40 GB at four bytes each, so the claimed size has to be
    // judged before memory is taken for the picture.
    const std::tuple<const char*, const char*, juce::MemoryBlock> pictures[] = {
        { "Hurt", "pack_square.png", DamagedImages::truncatedPng() },
        { "Hurt", "pack_rectangle.png", DamagedImages::pngClaiming (100000, 100000) },
        { "Huge", "pack_square.jpg", DamagedImages::jpegClaiming (65000, 65000) },
    };
    for (const auto& [pack, name, bytes] : pictures)
    {
        // "Hurt" comes up twice: creating a folder that exists succeeds, and its pack.xml is just
        // written again.
        const auto packFolder = presets.getChildFile (pack);
        ASSERT_TRUE (packFolder.createDirectory().wasOk());
        packFolder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + juce::String (pack) + "\"/>");
        DamagedImages::write (packFolder.getChildFile (name), bytes);
    }

    // The tool takes its data folder from the environment it inherits.
    const auto* previous = std::getenv ("RUMBLIX_DATA_DIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = previous != nullptr ? std::optional<std::string> (previous) : std::nullopt;
    ::setenv ("RUMBLIX_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);
    const auto out = folder.getChildFile ("note.wav");
    const auto outcome = runTool ({ "--seconds", "0.1", "--out", out.getFullPathName() });
    // Restored before the first check on the outcome, and removed if it was not set before, so
    // later tests in this process see the environment they expect.
    if (saved)
        ::setenv ("RUMBLIX_DATA_DIR", saved->c_str(), 1);
    else
        ::unsetenv ("RUMBLIX_DATA_DIR");

    EXPECT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("|");
    EXPECT_TRUE (out.existsAsFile());
    for (const auto& [pack, name, bytes] : pictures)
    {
        const auto line = "Rumblix: picture " + presets.getChildFile (pack).getChildFile (name).getFullPathName() + ": ";
        int count = 0;
        for (const auto& printed : outcome.lines)
            count += printed.startsWith (line) ? 1 : 0;
        // Exactly one line for each picture: silence would hide the damage, and a second line
        // would mean it was reported twice.
        EXPECT_EQ (count, 1) << line << "\n" << outcome.lines.joinIntoString ("\n");
    }
}
