/*
 * Starts the real processor on a data folder holding damaged or odd files, or hands it damaged
 * saved states, and checks that it neither crashes nor hangs, changes nothing and writes one line
 * per problem to std::cerr. HostileDataFolder points the process at a temporary folder, a
 * HostileCase fills it and names what must be reported, and snapshots from before and after are
 * compared. In the start-up tests the capture encloses the processor's whole life, so lines
 * written during its destruction count too. A Watchdog ends the run if the work gets stuck.
 */
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PersistentStore.h"
#include "library/PresetManager.h"
#include "shared/files/SafePaths.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>

#include <string>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using rumblix::test::repeat;

// The result is well formed, so only its depth is out of the ordinary: at the default depth it has
// 100000 levels in 700000 characters.
juce::String deepNesting (int depth = 100000)
{
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

/** Ends the test run, failing, when the guarded work does not finish in time: a hang
    must fail the test, not stall it. */
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      // With a predicate, wait_for returns false only if the time is up and
                      // finished is still unset. A spurious wake-up, or a flag set before the wait
                      // began, is therefore no timeout.
                      if (! done.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
                      {
                          // This goes to the C stream, not through std::cerr, so a StderrCapture
                          // alive at that moment does not swallow it.
                          std::fprintf (stderr, "hostile-file test: no result after %d s, giving up\n", seconds);
                          // _Exit runs no destructors or exit handlers, which could themselves
                          // wait for the stuck work. The non-zero code makes the run fail.
                          std::_Exit (3);
                      }
                  })
    {
    }

    ~Watchdog()
    {
        {
            // Setting the flag under the lock keeps it from slipping in between the waiting
            // thread's test of the flag and its going to sleep, where the notification would be
            // lost and the join would last until the timeout.
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    // The thread must stay the last member: it starts during construction and uses the mutex, the
    // condition and the flag at once, so they have to exist already.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

/** Collects what is written to std::cerr while it lives. */
class StderrCapture
{
public:
    // Setting the new buffer returns the old one, which is kept to be put back. The stream has to
    // be declared before the pointer, because the pointer's initialiser already uses it.
    StderrCapture() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~StderrCapture() { std::cerr.rdbuf (previous); }

    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addLines (juce::String (captured.str()));
        // Blank lines are dropped, so the tests count only lines that carry text.
        result.removeEmptyStrings();
        return result;
    }

private:
    std::stringstream captured;
    std::streambuf* previous;
};

/** A data folder of its own, filled by a case before the processor starts, with the
    process-wide owners of the data folder and the database made anew for it. */
class HostileDataFolder
{
public:
    HostileDataFolder()
    {
        previous = juce::SystemStats::getEnvironmentVariable ("RUMBLIX_DATA_DIR", {});
        ::setenv ("RUMBLIX_DATA_DIR", root.getFullPathName().toRawUTF8(), 1);
        // The instances are dropped after the variable is set, so the next use builds them for the
        // new folder and not for one an earlier test used.
        PersistentStore::deleteInstance();
        FileManager::deleteInstance();
        root.getChildFile ("Presets").createDirectory();
        root.getChildFile ("Samples").createDirectory();
    }

    ~HostileDataFolder()
    {
        // Both owners go before the folder they work in is deleted.
        PersistentStore::deleteInstance();
        FileManager::deleteInstance();
        ::setenv ("RUMBLIX_DATA_DIR", previous.toRawUTF8(), 1);
        // With false, symbolic links are not followed. One of the cases plants links that lead
        // back up the tree.
        root.deleteRecursively (false);
    }

    juce::File plant (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        planted.push_back (file);
        return file;
    }

    juce::File link (const juce::String& relativePath, const juce::String& target)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // The target is stored as given, so a relative one counts from the link's own folder: ".."
        // at Presets/Loop/up leads to Presets.
        EXPECT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
        planted.push_back (file);
        return file;
    }

    /** The bytes (or link target) of every planted file, by path. */
    std::map<juce::String, juce::String> snapshot() const
    {
        std::map<juce::String, juce::String> result;
        for (const auto& file : planted)
        {
            juce::MemoryBlock data;
            // The order of the checks matters. A link is noted by its target before anything
            // follows it, and a pipe is sorted out before loadFileAsData, which would block on it.
            if (file.isSymbolicLink())
                result[file.getFullPathName()] = "link to " + file.getLinkedTarget().getFullPathName();
            else if (! SafePaths::isRegularFile (file))
                result[file.getFullPathName()] = file.exists() ? "special file" : "gone";
            else
                result[file.getFullPathName()] = file.loadFileAsData (data) ? data.toBase64Encoding() : juce::String ("unreadable");
        }
        return result;
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("rumblix-hostile", {}, false);
    std::vector<juce::File> planted;

private:
    juce::String previous;
};

juce::String aPreset (const juce::String& uuid)
{
    return "<PRESET name=\"x\" uuid=\"" + uuid + "\"><PARAMS/></PRESET>";
}

struct HostileCase
{
    const char* name;
    /** Plants the files; returns the texts of which exactly one report line each must
        name one (a path, mostly). */
    std::function<juce::StringArray (HostileDataFolder&)> plant;
};

const HostileCase hostileCases[] = {
    { "PresetWithDeepNestingHiddenBehindAComment",
      [] (HostileDataFolder& d)
      {
          d.plant ("Presets/Pack/pack.xml", "<PACK name=\"Pack\"/>");
          // This intact preset is not in the returned list, so a report about it would make the
          // line count too high.
          d.plant ("Presets/Pack/Good.rumx", aPreset ("g1"));
          // The closing tags inside the comment are not markup. A depth count that took them for
          // real would stand 2000 levels too low where the true nesting begins.
          return juce::StringArray { d.plant ("Presets/Pack/Hidden.rumx",
                                              "<PRESET><!--" + repeat ("</a>", 2000) + "-->" + deepNesting() + "</PRESET>")
                                         .getFullPathName() };
      } },
    { "PresetsWithEntityBombs",
      [] (HostileDataFolder& d)
      {
          d.plant ("Presets/Pack/pack.xml", "<PACK name=\"Pack\"/>");
          // Each entity repeats the one before it ten times, so the name grows from 10 characters
          // in a to 100, 1000 and finally 10000 in d.
          const auto laughs = d.plant ("Presets/Pack/Laughs.rumx",
                                       "<!DOCTYPE PRESET [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                       "<PRESET name=\"&d;\"><PARAMS/></PRESET>");
          // The 3000 nested elements stand inside an entity's value, so they appear only once the
          // reference is expanded.
          const auto elements = d.plant ("Presets/Pack/Elements.rumx",
                                         "<!DOCTYPE PRESET [<!ENTITY e \"" + repeat ("<a>", 3000)
                                             + "\">]><PRESET>&e;</PRESET>");
          return juce::StringArray { laughs.getFullPathName(), elements.getFullPathName() };
      } },
    { "PresetsFarBeyondARealOneInElementsOrBytes",
      [] (HostileDataFolder& d)
      {
          d.plant ("Presets/Pack/pack.xml", "<PACK name=\"Pack\"/>");
          d.plant ("Presets/Pack/Good.rumx", aPreset ("g1"));
          // 120000 elements of 8 characters make about 960 KB. The size check below shows the file
          // is under the byte limit, so only its number of elements can rule it out.
          const auto elements = d.plant ("Presets/Pack/Elements.rumx",
                                         "<PRESET><PARAMS>" + repeat ("<PARAM/>", 120000) + "</PARAMS></PRESET>");
          // The name alone fills the byte limit, and the tags around it push the file over.
          const auto bytes = d.plant ("Presets/Pack/Bytes.rumx",
                                      "<PRESET name=\"" + repeat ("x", (int) Preset::maxFileBytes) + "\"><PARAMS/></PRESET>");
          EXPECT_LT (elements.getSize(), Preset::maxFileBytes);
          return juce::StringArray { elements.getFullPathName(), bytes.getFullPathName() };
      } },
    { "DeepPackManifest",
      [] (HostileDataFolder& d)
      {
          d.plant ("Presets/Deep/Lead.rumx", aPreset ("l1"));
          return juce::StringArray { d.plant ("Presets/Deep/pack.xml", "<PACK>" + deepNesting() + "</PACK>").getFullPathName() };
      } },
    { "DeepSettings",
      [] (HostileDataFolder& d)
      {
          return juce::StringArray {
              d.plant ("settings.xml", "<GlobalSettings octaveOffset=\"3\">" + deepNesting() + "</GlobalSettings>").getFullPathName()
          };
      } },
    { "SettingsThatDoNotParse",
      [] (HostileDataFolder& d)
      {
          // The tag is cut off before its closing bracket, although both attributes can still be
          // read by eye.
          return juce::StringArray {
              d.plant ("settings.xml", "<GlobalSettings octaveOffset=\"3\" interfaceZoom=\"1.5\"").getFullPathName()
          };
      } },
    { "PresetsFolderWithTwoLinksBackToItsParent",
      [] (HostileDataFolder& d)
      {
          d.plant ("Presets/Loop/pack.xml", "<PACK name=\"Loop\"/>");
          d.plant ("Presets/Loop/Bass.rumx", aPreset ("b1"));
          return juce::StringArray { d.link ("Presets/Loop/up", "..").getFullPathName(),
                                     d.link ("Presets/Loop/again", "..").getFullPathName() };
      } },
    { "DatabaseRowNamingADevice",
      [] (HostileDataFolder& d)
      {
          orv::SampleDescriptor row;
          row.uuid = "zero";
          row.name = "zero.wav";
          row.local_path = "/dev/zero";
          row.primaryTag = "Imported";
          EXPECT_TRUE (PersistentStore::getInstance()->addSample (row));
          // Dropping the store here makes the processor open the database afresh and find the row
          // there.
          PersistentStore::deleteInstance();
          // The database was not made by plant(), so it is listed by hand for the snapshot to
          // cover its bytes.
          d.planted.push_back (d.root.getChildFile (PersistentStore::fileName));
          return juce::StringArray { "/dev/zero" };
      } },
    { "ImpulseThatIsAPipe",
      [] (HostileDataFolder& d)
      {
          const auto pipe = d.root.getChildFile ("Impulses/Cabinet.wav");
          pipe.getParentDirectory().createDirectory();
          // Opening a pipe for reading waits until somebody opens it for writing. Nobody does
          // here, so a plain open would hang until the watchdog steps in.
          EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
          d.planted.push_back (pipe);
          return juce::StringArray { pipe.getFullPathName() };
      } },
    { "DatabaseThatIsNotADatabase",
      [] (HostileDataFolder& d)
      {
          return juce::StringArray {
              d.plant (PersistentStore::fileName, repeat ("not a database ", 400)).getFullPathName()
          };
      } },
};

class RumblixAudioProcessorHostileFiles : public ::testing::TestWithParam<HostileCase>
{
};
} // namespace

TEST_P (RumblixAudioProcessorHostileFiles, StartsWithoutCrashOrHangKeepsTheFilesAndReportsEachOnce)
{
    HostileDataFolder folder;
    const auto named = GetParam().plant (folder);
    const auto before = folder.snapshot();

    juce::StringArray lines;
    {
        const Watchdog watchdog (120);
        const StderrCapture capture;
        {
            // The inner scope destroys the processor while the capture is still alive, and only
            // then are the lines read.
            RumblixAudioProcessor processor;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            EXPECT_FALSE (processor.getPresetManager().isLoading());
        }
        lines = capture.lines();
    }

    EXPECT_EQ (folder.snapshot(), before);
    for (const auto& text : named)
    {
        int count = 0;
        for (const auto& line : lines)
            count += line.contains (text) ? 1 : 0;
        EXPECT_EQ (count, 1) << text << "\n" << lines.joinIntoString ("\n");
    }
    // Together with the count of one per text, the equal totals rule out further lines about
    // anything else.
    EXPECT_EQ (lines.size(), named.size()) << lines.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Cases, RumblixAudioProcessorHostileFiles, ::testing::ValuesIn (hostileCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (RumblixAudioProcessorHostileState, RefusedStatesAreReportedInOneLineAndChangeNothing)
{
    HostileDataFolder folder;
    const Watchdog watchdog (120);
    RumblixAudioProcessor processor;

    juce::MemoryBlock before, after;
    processor.getStateInformation (before);

    // Builds the framing of a saved state: a marker, the text's length without its final zero, the
    // text, then the zero. With that in order, a refusal has to come from the text itself.
    auto block = [] (const juce::String& text) {
        juce::MemoryOutputStream state;
        state.writeInt (0x21324356); // the host wrapper's "VC2!"
        state.writeInt ((int) text.getNumBytesAsUTF8());
        state << text;
        state.writeByte (0);
        return state.getMemoryBlock();
    };
    const std::pair<const char*, juce::MemoryBlock> states[] = {
        { "deep", block ("<PRESET name=\"deep\">" + deepNesting (200000) + "</PRESET>") },
        { "far too many elements", block ("<PRESET><PARAMS>" + repeat ("<PARAM/>", 120000) + "</PARAMS></PRESET>") },
        { "larger than a preset file",
          block ("<PRESET name=\"" + repeat ("x", (int) Preset::maxFileBytes) + "\"><PARAMS/></PRESET>") },
        { "another tree", block ("<SOMETHING><PARAMS/></SOMETHING>") },
        { "not a state", juce::MemoryBlock ("random bytes, no header", 23) },
    };

    // Each state gets its own capture, so its one line cannot be mistaken for another's. They all
    // go to the same processor, which must still match the first snapshot after the last of them.
    for (const auto& [name, state] : states)
    {
        juce::StringArray lines;
        {
            const StderrCapture capture;
            processor.setStateInformation (state.getData(), (int) state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            lines = capture.lines();
        }

        processor.getStateInformation (after);
        EXPECT_EQ (after, before) << name;
        ASSERT_EQ (lines.size(), 1) << name << ": " << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains ("saved state")) << lines[0];
    }
}

TEST (RumblixAudioProcessorHostileState, ADataFolderThatCannotBeMadeIsReportedInOneLine)
{
    HostileDataFolder folder;
    // A plain file stands where a parent folder is needed, so creating the folder below it fails
    // whatever the user's permissions are.
    const auto blocker = folder.root.getChildFile ("a file");
    blocker.replaceWithText ("in the way");
    ::setenv ("RUMBLIX_DATA_DIR", blocker.getChildFile ("Rumblix").getFullPathName().toRawUTF8(), 1);
    // The data folder has changed once more, so its owner is dropped again. The fixture's
    // destructor puts back the value from before the test, which also undoes this second change.
    FileManager::deleteInstance();

    juce::StringArray lines;
    {
        const Watchdog watchdog (120);
        const StderrCapture capture;
        {
            RumblixAudioProcessor processor;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
        lines = capture.lines();
    }

    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains (blocker.getFullPathName())) << lines[0];
}
