/*
 * Checks how FileManager works out its data folder from the environment, which folders it creates
 * there and how it reports the ones it cannot create. Each test starts without an instance, so the
 * first getInstance() call inside it builds one from the variables set at that moment. For that
 * reason a scoped guard sets RUMBLIX_DATA_DIR before the call and puts the old state back
 * afterwards. The fixture deletes the instance again before it removes the folder that the test
 * worked in.
 */
#include "engine/processor/FileManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
/** Sets an environment variable for one scope and restores it afterwards. */
class ScopedEnvironmentVariable
{
public:
    // Keeps the name as a bare pointer, so the text must outlive the guard; the callers pass
    // string literals. A null value means that the variable is unset for the scope.
    ScopedEnvironmentVariable (const char* nameToUse, const char* value) : name (nameToUse)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            // Copied into a juce::String because the pointer from getenv may no longer hold the
            // old text once setenv or unsetenv has run.
            previous = old;
        }

        if (value == nullptr)
            ::unsetenv (name);
        else
            ::setenv (name, value, 1);
    }

    ~ScopedEnvironmentVariable()
    {
        // The flag tells a variable that was unset from one that was set to empty text, which the
        // string alone could not do.
        if (hadValue)
            ::setenv (name, previous.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    bool hadValue = false;
    juce::String previous;
};

/** Each test gets its own folder and a FileManager created anew; afterwards the
    instance is dropped so later tests create one in the run's data folder again. */
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only picks a name that is not taken yet; the folder itself is made by
        // createDirectory() on the next line.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("rumblix-file-manager", {}, false);
        ASSERT_TRUE (root.createDirectory().wasOk());
        // An instance left over from earlier would be returned by getInstance() with its old
        // folders, and the test's variable would have no effect.
        FileManager::deleteInstance();
    }

    void TearDown() override
    {
        FileManager::deleteInstance();
        root.deleteRecursively();
    }

    FileManager* createFor (const juce::File& dataFolder)
    {
        // The guard lives until the return expression has been evaluated, so getInstance() sees
        // the variable and the caller gets the old environment back. The argument counts only for
        // the first call in a test, since a later one returns the existing instance.
        const ScopedEnvironmentVariable variable ("RUMBLIX_DATA_DIR", dataFolder.getFullPathName().toRawUTF8());
        return FileManager::getInstance();
    }

    juce::File root;
};

TEST_F (FileManagerTest, FirstRunCreatesDataFolderPresetsSamplesAndImported)
{
    // None of the three levels exists yet, so the missing parents have to be created as well.
    const auto data = root.getChildFile ("missing/parents/Rumblix");
    auto* manager = createFor (data);

    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->dataFolder.getFullPathName(), data.getFullPathName());
    EXPECT_EQ (manager->presetsFolder.getFullPathName(), data.getChildFile ("Presets").getFullPathName());
    EXPECT_EQ (manager->samplesFolder.getFullPathName(), data.getChildFile ("Samples").getFullPathName());

    for (const auto* name : {"", "Presets", "Samples", "Samples/Imported"})
        EXPECT_TRUE (data.getChildFile (name).isDirectory()) << name;

    // The other folders belong to their users.
    for (const auto* name : {"Temp", "Recordings", "Blobs", "Models"})
        EXPECT_FALSE (data.getChildFile (name).exists()) << name;
}

TEST_F (FileManagerTest, ExistingSamplesFolderDoesNotGetImported)
{
    // Only Samples is made beforehand. Imported is expected solely when Samples itself is new,
    // while Presets is still added.
    const auto data = root.getChildFile ("Rumblix");
    ASSERT_TRUE (data.getChildFile ("Samples").createDirectory().wasOk());

    createFor (data);

    EXPECT_TRUE (data.getChildFile ("Presets").isDirectory());
    EXPECT_FALSE (data.getChildFile ("Samples/Imported").exists());
}

TEST_F (FileManagerTest, UncreatableDataFolderIsReportedOnceAndLocationsAreStillGiven)
{
    // A regular file as the parent makes folder creation fail whatever rights the user has.
    const auto blocker = root.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto data = blocker.getChildFile ("Rumblix");

    ::testing::internal::CaptureStderr();
    auto* manager = createFor (data);
    const juce::String errors (::testing::internal::GetCapturedStderr());

    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->presetsFolder.getFullPathName(), data.getChildFile ("Presets").getFullPathName());
    EXPECT_FALSE (data.exists());
    EXPECT_TRUE (errors.startsWith ("Rumblix: cannot create folder " + data.getFullPathName())) << errors;
    // Presets and Samples cannot be made below the missing data folder either, yet one line is all
    // that may appear. trimEnd() drops the final newline so that it cannot count as a further
    // line.
    EXPECT_EQ (juce::StringArray::fromLines (errors.trimEnd()).size(), 1) << errors;
}

TEST_F (FileManagerTest, AFolderThatCannotBeMadeIsReportedOncePerFolder)
{
    const auto data = root.getChildFile ("Rumblix");
    // Must come before the blockers are written, because it creates the data folder that they are
    // placed in.
    createFor (data);
    // Regular files where the folders should be: creation fails even for root.
    const auto impulses = data.getChildFile ("Impulses");
    const auto recordings = data.getChildFile ("Recordings");
    for (const auto& blocker : { impulses, recordings })
        ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    ::testing::internal::CaptureStderr();
    for (int slot = 0; slot < 4; ++slot) // every pedal slot asks for its impulse folder
        EXPECT_EQ (FileManager::getImpulsesFolder(), impulses);
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE (FileManager::createFolder (recordings));
    const auto lines = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()).trimEnd());

    // Seven failed requests, four for Impulses and three for Recordings, give two lines, in the
    // order in which each folder first failed.
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("Rumblix: cannot create folder " + impulses.getFullPathName())) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("Rumblix: cannot create folder " + recordings.getFullPathName())) << lines[1];
    EXPECT_TRUE (impulses.existsAsFile()) << "the file in the way is left alone";
}

TEST_F (FileManagerTest, ConcurrentFirstCallsShareOneInstance)
{
    // Set once before the threads start and held until they are joined, because changing the
    // environment while another thread reads it is a data race.
    const ScopedEnvironmentVariable variable ("RUMBLIX_DATA_DIR",
                                              root.getChildFile ("Rumblix").getFullPathName().toRawUTF8());
    constexpr int numThreads = 8;
    // Holds the threads in their loops until all have been started, so that their first calls
    // overlap as much as possible.
    std::atomic<bool> go{false};
    std::vector<FileManager*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back (
            [&, i]
            {
                while (!go.load())
                    std::this_thread::yield();
                // Each thread writes its own element of a vector that is already full size, so no
                // lock is needed; the joins make the results visible to the checks.
                seen[(size_t)i] = FileManager::getInstance();
            });

    go = true;
    for (auto& t : threads)
        t.join();

    ASSERT_NE (seen[0], nullptr);
    for (auto* instance : seen)
        EXPECT_EQ (instance, seen[0]);
}

TEST_F (FileManagerTest, DataFolderComesFromTheEnvironment)
{
    const auto home = root.getChildFile ("home");
    const auto working = root.getChildFile ("work");
    ASSERT_TRUE (working.createDirectory().wasOk());
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end of the test.
    const auto previousWorking = juce::File::getCurrentWorkingDirectory();
    working.setAsCurrentWorkingDirectory();

    struct Case
    {
        const char* override;
        const char* dataHome;
        juce::File expected;
    };

    // An absolute override wins over XDG_DATA_HOME, and a relative one is resolved against the
    // working directory. Without an override, an absolute XDG_DATA_HOME is used, but a relative
    // one such as "relative/xdg" is passed over for the folder below HOME.
    const Case cases[] = {
        {"/srv/library", "/xdg", juce::File ("/srv/library")},
        {"library", nullptr, juce::File::getCurrentWorkingDirectory().getChildFile ("library")},
        {nullptr, "/xdg", juce::File ("/xdg/ORV/Rumblix")},
        {nullptr, "relative/xdg", home.getChildFile (".local/share/ORV/Rumblix")},
        {nullptr, nullptr, home.getChildFile (".local/share/ORV/Rumblix")},
        {"", "", home.getChildFile (".local/share/ORV/Rumblix")},
    };

    const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toRawUTF8());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.override == nullptr ? "(unset)" : c.override) + " / " +
                      (c.dataHome == nullptr ? "(unset)" : c.dataHome));
        const ScopedEnvironmentVariable overrideVariable ("RUMBLIX_DATA_DIR", c.override);
        const ScopedEnvironmentVariable dataHomeVariable ("XDG_DATA_HOME", c.dataHome);
        // Asks the static function directly, so each case is worked out anew rather than read from
        // an instance built for an earlier one.
        EXPECT_EQ (FileManager::findDataFolder().getFullPathName(), c.expected.getFullPathName());
    }

    previousWorking.setAsCurrentWorkingDirectory();
}
} // namespace
